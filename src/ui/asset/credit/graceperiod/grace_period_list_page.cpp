/*
 * Lists the cards with a grace period and lets the user hide single cards or switch the whole
 * feature off. The page state is _settings, _featureOn and _list; each change to it is followed by
 * _fill(), which rebuilds the rows and shows the controls that fit the mode.
 * GracePeriodRowDelegate paints the rows from the roles set there. Taps and keys go through
 * toggleRow(), which edits _list in memory, and _saveConfigs() hands that list to the presenter.
 * Switching off goes through _closeConfirm() and waits for the presenter's answer.
 */
#include "ui/asset/credit/graceperiod/grace_period_list_page.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <memory>

#include "asset/grace_period_presenter_impl.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"
#include "utils/clock.h"
#include "utils/platform_utils.h"

namespace {

// _fill() writes these roles and the delegate reads them. UserRole + 9 is taken as well: it holds
// the asset id that toggleRow() looks up.
constexpr int kGraceRowSubRole = Qt::UserRole + 1;
constexpr int kGraceRowTrailRole = Qt::UserRole + 2;
constexpr int kGraceRowIconRole = Qt::UserRole + 3;

// A card: its icon, name and statement line; the days (or, in settings
// mode, the check box) at the end.
class GracePeriodRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The height is the same for each row; 360 stands in while the option has no width yet.
        return {option.rect.width() > 0 ? option.rect.width() : 360, 58};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = base::theme();
        const QRect row = option.rect;
        // The view paints its rows with a shared painter, so the pen, brush and font set here must
        // be undone by restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            painter->fillRect(row, base::withOpacity(theme.colorScheme.secondary, 0.08));
        // left and right bound the space still free for the text. Each part that is painted moves
        // its edge inwards, so the order of the steps matters.
        int left = row.left() + 16;
        const AppIcons::Resolved icon = AppIcons::resolve(index.data(kGraceRowIconRole).toString());
        if (icon.isPicture()) {
            AppIcons::paint(*painter, QRectF(left, row.center().y() - 14, 28, 28), icon, std::nullopt,
                            theme.colorScheme.secondary, {});
            // 28 for the icon and 12 for the gap. A card without a picture starts its text at the
            // margin instead.
            left += 40;
        }
        int right = row.right() - 16;
        const QVariant check = index.data(Qt::CheckStateRole);
        QFont font(option.font);
        font.setPixelSize(theme.bodyLarge.size);
        QFont small(option.font);
        small.setPixelSize(theme.bodySmall.size);
        // _fill() sets a check state in settings mode only, so its presence tells the delegate
        // which of the two row ends to paint.
        if (check.isValid()) {
            const bool on = check.toInt() == Qt::Checked;
            const bool enabled = index.flags() & Qt::ItemIsEnabled;
            const QRectF box(right - 20, row.center().y() - 10, 20, 20);
            painter->setPen(on ? Qt::NoPen : QPen(theme.hintColor, 1.6));
            painter->setBrush(on ? (enabled ? theme.colorScheme.secondary : theme.disabledColor) : QColor(Qt::transparent));
            painter->drawRoundedRect(box, 3, 3);
            if (on) {
                painter->setPen(QPen(Qt::white, 2));
                painter->drawPolyline(QPolygonF({box.topLeft() + QPointF(4.5, 10.5), box.topLeft() + QPointF(8.5, 14.5),
                                                 box.topLeft() + QPointF(15.5, 6)}));
            }
            // 20 for the box and 12 for the gap to the name.
            right -= 32;
        } else {
            const QString trail = index.data(kGraceRowTrailRole).toString();
            painter->setFont(font);
            painter->setPen(theme.colorScheme.secondary);
            // The days text takes its measured width, so a longer text leaves less room for the
            // name.
            const int w = QFontMetrics(font).horizontalAdvance(trail);
            painter->drawText(QRect(right - w, row.top(), w, row.height()), Qt::AlignVCenter | Qt::AlignRight, trail);
            right -= w + 12;
        }
        const QFontMetrics metrics(font);
        const QFontMetrics smallMetrics(small);
        // Centres both lines and the 2 pixels between them as one block. With line heights of 20
        // and 16 in a row of 58 the block starts (58 - 20 - 16 - 2) / 2 = 10 below the top.
        const int top = row.top() + (row.height() - metrics.height() - smallMetrics.height() - 2) / 2;
        painter->setFont(font);
        painter->setPen(theme.textMain);
        painter->drawText(QRect(left, top, right - left, metrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - left));
        painter->setFont(small);
        painter->setPen(theme.textCaption);
        painter->drawText(QRect(left, top + metrics.height() + 2, right - left, smallMetrics.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, index.data(kGraceRowSubRole).toString());
        painter->restore();
    }
};

QPushButton* gracePeriodLink(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    return link;
}

}  // namespace

void GracePeriodListPage::show(QWidget* context) {
    SheetOptions options;
    options.showAsDialog = !Responsive::isMobile(context);
    openSheet(context, [](QWidget*) { return new GracePeriodListPage(); }, options);
}

QString GracePeriodListPage::getStateDate(const CreditInfo& credit) {
    // Today comes from zelto::clock, so the statement line follows that clock and not a separate
    // reading of the system date.
    return GracePeriodPresenterImpl::getStateDate(credit, QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date());
}

GracePeriodListPage::GracePeriodListPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GracePeriodListPage"));
    setMinimumSize(380, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    auto* group = new QLabel(S::current().grace_period_group());
    SheetTitleOptions titleOptions;
    ActionItem groupText;
    // The label is built beforehand and only handed out here, because the theme callback further
    // down needs the same pointer to style it.
    groupText.customView = [group]() -> QWidget* { return group; };
    titleOptions.actions = {groupText};
    column->addWidget(new SheetTitleWidget(S::current().grace_period(), titleOptions, this));

    _switchRow = new QWidget(this);
    auto* switchLine = new QHBoxLayout(_switchRow);
    switchLine->setContentsMargins(16, 8, 16, 8);
    auto* switchText = new QLabel(S::current().grace_period_switch(), _switchRow);
    _switch = new QCheckBox(_switchRow);
    _switch->setObjectName(QStringLiteral("GracePeriodSwitch"));
    // Checked before toggled is connected: the handler would call _fill(), which uses the view,
    // model and buttons that are created only later in this constructor.
    _switch->setChecked(true);
    switchLine->addWidget(switchText, 1);
    switchLine->addWidget(_switch);
    column->addWidget(_switchRow);
    QPointer<GracePeriodListPage> self(this);
    // Switching off only asks, and _featureOn stays true until the user confirms. Switching on
    // takes effect on the page at once and redraws the rows from the list already held.
    connect(_switch, &QCheckBox::toggled, this, [self](bool on) {
        if (!self) return;
        if (!on && self->_featureOn) {
            self->_closeConfirm();
        } else if (on) {
            self->_featureOn = true;
            self->_fill();
        }
    });

    _view = new QListView(this);
    _view->setObjectName(QStringLiteral("GracePeriodList"));
    _model = new QStandardItemModel(_view);
    _view->setModel(_model);
    _view->setItemDelegate(new GracePeriodRowDelegate(_view));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _view->setMouseTracking(true);
    _view->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _view->viewport()->setAutoFillBackground(false);
    // Mouse and keyboard share toggleRow(), which ignores the call outside settings mode.
    connect(_view, &QListView::clicked, this, [this](const QModelIndex& index) { toggleRow(index.row()); });
    installRowActivationKeys(_view, [this](int row) { toggleRow(row); });
    column->addWidget(_view, 1);

    _links = new QWidget(this);
    auto* linkLine = new QHBoxLayout(_links);
    linkLine->addStretch(1);
    QPushButton* more = gracePeriodLink(S::current().common_see_more(), _links);
    more->setObjectName(QStringLiteral("GracePeriodMore"));
    QPushButton* setting = gracePeriodLink(S::current().grace_period_setting(), _links);
    setting->setObjectName(QStringLiteral("GracePeriodSettings"));
    linkLine->addWidget(more);
    linkLine->addSpacing(24);
    linkLine->addWidget(setting);
    linkLine->addStretch(1);
    connect(more, &QPushButton::clicked, this, [this] { showGuide(); });
    connect(setting, &QPushButton::clicked, this, [this] { setSettingsMode(true); });
    column->addWidget(_links);
    _confirm = new QPushButton(S::current().common_confirm(), this);
    _confirm->setObjectName(QStringLiteral("GracePeriodConfirm"));
    _confirm->setMinimumHeight(40);
    connect(_confirm, &QPushButton::clicked, this, [this] { _saveConfigs(); });
    column->addWidget(_confirm);
    // The labels and links get their colours here, while the row delegate reads the theme each
    // time it paints, so for the list a repaint of the viewport is enough.
    base::followTheme(this, [this, group, switchText, more, setting] {
        const ThemeData& theme = base::theme();
        base::styleLabel(group, theme.bodySmall.size, 0, theme.textCaption);
        base::styleLabel(switchText, theme.bodyLarge.size, 0, theme.textMain);
        for (QPushButton* link : {more, setting})
            link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 4px 2px; }")
                                     .arg(theme.hintColor.name()));
        _confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; margin: 0 16px; }")
                                    .arg(theme.colorScheme.secondary.name()));
        _view->viewport()->update();
    });
    _loadList();
}

void GracePeriodListPage::_loadList() {
    _featureOn = UserApiConfigs::isGracePeriodEnabled();
    // With the feature off nothing is loaded, and a load without a result also becomes an empty
    // list. From here on _list therefore holds a value.
    _list = _featureOn ? GracePeriodPresenterImpl::load().value_or(QList<GracePeriod>()) : QList<GracePeriod>();
    _fill();
}

void GracePeriodListPage::setSettingsMode(bool on) {
    // The mode changes only what is drawn. Flags already toggled live in _list and survive the
    // rebuild.
    _settings = on;
    _fill();
}

// Rebuilds the whole view from the page state, so callers change the fields first and then call
// this.
void GracePeriodListPage::_fill() {
    _switchRow->setVisible(_settings);
    {
        // Without the blocker, setChecked(true) on an unchecked switch would emit toggled, and its
        // handler would run a second _fill() inside this one.
        const QSignalBlocker block(_switch);
        _switch->setChecked(_featureOn);
    }
    _links->setVisible(!_settings);
    _confirm->setVisible(_settings);
    // Clearing the model also drops the view's current row; toggleRow() sets it again afterwards.
    _model->clear();
    if (!_list) return;
    for (const GracePeriod& row : *_list) {
        // Hidden cards are left out of the plain list but stay in settings mode, where they can be
        // ticked again. A model row can thus differ from the index in _list.
        if (!_settings && !row.show) continue;
        auto* item = new QStandardItem(row.asset.name);
        item->setData(row.asset.creditInfo ? getStateDate(*row.asset.creditInfo) : QString(), kGraceRowSubRole);
        item->setData(GracePeriodPresenterImpl::daysText(row), kGraceRowTrailRole);
        item->setData(row.asset.icon.value_or(QString()), kGraceRowIconRole);
        if (_settings) {
            // While the feature is off the boxes show unticked, but row.show is not touched, so
            // the earlier choices come back when the switch is turned on again.
            item->setData(_featureOn && row.show ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            if (!_featureOn) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
        // The id ties the item to its entry in _list, whatever row it ends up in.
        item->setData(QVariant::fromValue(row.asset.assetId), Qt::UserRole + 9);
        _model->appendRow(item);
    }
}

void GracePeriodListPage::toggleRow(int row) {
    // _featureOn is checked here too, so no key or call can change a flag while the rows are
    // disabled.
    if (!_settings || !_featureOn || !_list || row < 0 || row >= _model->rowCount()) return;
    const qint64 id = _model->item(row)->data(Qt::UserRole + 9).toLongLong();
    // Changes only the copy in memory; _saveConfigs() passes it on when the user confirms.
    for (GracePeriod& period : *_list)
        if (period.asset.assetId == id) period.show = !period.show;
    _fill();
    // Puts the current row back after the rebuild, so that keyboard users can go on from the same
    // card. The number still fits because settings mode lists each card.
    _view->setCurrentIndex(_model->index(row, 0));
}

bool GracePeriodListPage::_saveConfigs() {
    if (!_list) return false;
    // On failure the page stays in settings mode with the edits kept, so the user can try again.
    // Only a successful save returns to the plain list.
    if (!GracePeriodPresenterImpl::saveConfigs(*_list)) {
        functions::toastError(S::current().common_error_failed());
        return false;
    }
    setSettingsMode(false);
    return true;
}

// Called when the switch already looks off while _featureOn is still true. Cancelling runs
// _fill(), which ticks the switch again.
void GracePeriodListPage::_closeConfirm() {
    QPointer<GracePeriodListPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().grace_period_close_hint();
    options.themeColor = base::theme().colorScheme.error;
    options.cancelCallback = [self] {
        if (!self) return;
        self->_featureOn = true;
        self->_fill();
    };
    options.confirmCallback = [self] {
        if (!self) return;
        // The page shows the feature as off before the answer is in; a refusal below turns it back
        // on.
        self->_featureOn = false;
        self->_fill();
        // self is passed as a parameter and not captured: parameters are copied into the
        // coroutine's frame, while captures would vanish with this temporary lambda at the first
        // suspension.
        [](QPointer<GracePeriodListPage> self) -> QCoro::Task<> {
            const bool off = co_await GracePeriodPresenterImpl::switchOff();
            // The page may have been closed during the wait.
            if (!self) co_return;
            if (off) {
                OverlayRoute::closeRouteOf(self);
                co_return;
            }
            // The server kept the feature on: so does the page.
            self->_featureOn = true;
            self->_fill();
        }(self);
    };
    platform_utils::showDialogReact(std::move(options));
}

void GracePeriodListPage::showGuide() {
    const S& s = S::current();
    // Titles and hints are matched by position. The fourth entry has an empty hint and is the one
    // that the index 3 check below reacts to, so a new order must change all three places.
    const QStringList titles = {s.grace_period_guide_1(), s.grace_period_guide_2(), s.grace_period_guide_4(),
                                s.grace_period_guide_3()};
    SimpleOptionListOptions extra;
    extra.hints = {s.grace_period_guide_1_content(), s.grace_period_guide_2_content(), s.grace_period_guide_4_content(),
                   QString()};
    QPointer<GracePeriodListPage> self(this);
    // The row callback needs the route, but openSheet() returns it only after it has been given
    // the builder. The shared slot is filled by that assignment, and its QPointer turns null once
    // the route is gone.
    auto guide = std::make_shared<QPointer<OverlayRoute>>();
    *guide = openSheet(this, [titles, extra, self, guide](QWidget*) -> QWidget* {
        return new SimpleOptionListSheet(
            titles,
            [self, guide](int index, const QString&) {
                if (index != 3) return;
                if (*guide) (*guide)->close();
                // The guide is closing by now, so the documentation opens from the list page, and
                // only if that still exists.
                QWidget* context = self ? self.data() : nullptr;
                if (!context) return;
                GotoHandler::openGoto(context, GotoHandler::buildGotoUrl(
                                                   ClientSettings::current().docsSiteBaseUrl + QStringLiteral("/assets/credit/grace_period.html"),
                                                   S::current().grace_period()));
            },
            ListSheetOptions{S::current().grace_period(), std::nullopt, true, std::nullopt}, extra);
    });
}
