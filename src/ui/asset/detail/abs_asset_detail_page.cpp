/*
 * Shows one asset as a header card, its bills and a row of buttons. A concrete page's constructor
 * calls start, which builds the frame through virtual methods and queues the first doRefresh. That
 * load and the later bus events take the same path: the presenter reloads, then title, header and
 * rows are rebuilt from its state. Header and bottom space are widgets laid over the list's first
 * and last rows. The debt page replaces the header, actions and buttons, and runs finishing as a
 * coroutine. Callbacks that could outlive a page hold a guarded pointer to it.
 */
#include "ui/asset/detail/abs_asset_detail_page.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>

#include "asset/asset_detail_texts.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_names.h"
#include "currency/currency_helper.h"
#include "ui/asset/detail/asset_info_sheet.h"
#include "ui/asset/detail/bill_group_in_out_widget.h"
#include "ui/assetrecord/assetline/asset_line_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/decoration_widgets.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/asset_helper.h"
#include "ui/asset/credit/sharelimit/shared_limit_asset_list_sheet.h"
#include "ui/asset/debtloan/append/append_debt_page.h"
#include "ui/asset/debtloan/pay/pay_debt_page.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/base/navigation.h"
#include "responsive/responsive.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/list_row_widgets.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/clock.h"
#include "utils/platform_utils.h"
#include "ui/widget/date_picker_widget.h"
#include "bean/stat/stat_set.h"

namespace {

// The style is set inside followTheme so that a theme change colours the label anew; the choice
// between hint and main colour is captured, not the colour itself.
QLabel* assetDetailLabel(const QString& text, QWidget* parent, int size, int weight, bool hint = false) {
    auto* label = new QLabel(text, parent);
    base::followTheme(label, [label, size, weight, hint] {
        base::styleLabel(label, size, weight, hint ? base::theme().hintColor : base::theme().textMain);
    });
    return label;
}

// Takes a replaced part of the page out at once and deletes it once the
// event that replaced it is over.
void assetDetailDrop(QWidget* widget) {
    widget->hide();
    // Losing the parent at once matters as well: entryButtonNames searches the header's children
    // and would otherwise still find the buttons of the old card.
    widget->setParent(nullptr);
    widget->deleteLater();
}

void paintAssetDetailCard(QWidget* card) {
    QPainter p(card);
    p.setRenderHint(QPainter::Antialiasing);
    base::CardBgOptions options;
    options.bgColor = base::theme().cardColor;
    base::paintCardBg(p, QRectF(card->rect()), options);
}

// The frame of the header card, on the card colour with rounded corners.
class AssetDetailCard : public QWidget {
public:
    explicit AssetDetailCard(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("AssetDetailCard")); }

protected:
    void paintEvent(QPaintEvent*) override { paintAssetDetailCard(this); }
};

// One cell of a card's header: a small title above its value.
QWidget* assetDetailHeaderItem(const AssetDetailHeaderCell& cell, QWidget* parent, std::function<void()> onTap) {
    auto* box = new QToolButton(parent);
    box->setObjectName(QStringLiteral("AssetDetailCell"));
    box->setAutoRaise(true);
    // A cell without an action takes no focus, so the Tab key passes over it. This has to be read
    // before onTap is moved into the connection below.
    box->setFocusPolicy(onTap ? Qt::StrongFocus : Qt::NoFocus);
    box->setEnabled(true);
    box->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto* title = assetDetailLabel(cell.title, box, 12, 0, true);
    title->setAlignment(Qt::AlignCenter);
    // A value that is not set is shown like a hint, small and pale, so that it does not read as a
    // figure.
    auto* value = assetDetailLabel(cell.value, box, cell.isSet ? 16 : 12, cell.isSet ? QFont::DemiBold : 0, !cell.isSet);
    value->setObjectName(QStringLiteral("AssetDetailCellValue"));
    value->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addWidget(value);
    // A tool button's size hint knows nothing of the labels laid out inside it, so the height is
    // given by hand.
    box->setMinimumHeight(52);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button has no text of its own, so a screen reader is given the title and the value
    // together.
    box->setAccessibleName(cell.title + QLatin1Char(' ') + cell.value);
    if (onTap) {
        box->setCursor(Qt::PointingHandCursor);
        QObject::connect(box, &QToolButton::clicked, box, std::move(onTap));
    }
    return box;
}

QFrame* assetDetailDivider(QWidget* parent, bool vertical) {
    auto* line = new QFrame(parent);
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    base::followTheme(line, [line] {
        line->setStyleSheet(QStringLiteral("color: %1;").arg(base::theme().dividerColor.name(QColor::HexArgb)));
    });
    return line;
}

}  // namespace

AssetDetailEntryButton2::AssetDetailEntryButton2(const QString& text, Icon icon, std::function<void()> onTap, QWidget* parent)
    : QToolButton(parent) {
    setText(text);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));
    setMinimumSize(32, 46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // The icon is a painted pixmap with its colour fixed in it, so a theme change must draw it
    // again and not merely swap the style sheet.
    base::followTheme(this, [this, icon] {
        setIcon(QIcon(iconPixmap(icon, base::theme().colorScheme.onSurface)));
        setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; font-size: 13px; padding: 0 4px; }"
                                     "QToolButton:hover, QToolButton:focus { background: %2; }")
                          .arg(base::theme().colorScheme.onSurface.name(), base::withOpacity(base::theme().textMain, 0.05).name(QColor::HexArgb)));
    });
    // An empty function may be passed; the button then simply does nothing.
    connect(this, &QToolButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

QPixmap AssetDetailEntryButton2::iconPixmap(Icon icon, const QColor& color) {
    // The picture has 36 by 36 pixels but is drawn in coordinates of 18 by 18, which keeps the
    // lines sharp on dense screens.
    const qreal dpr = 2;
    QPixmap pixmap(QSize(18, 18) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case Icon::Trend:
        p.drawPolyline(QPolygonF({QPointF(2, 14), QPointF(7, 8), QPointF(11, 11), QPointF(16, 4)}));
        p.drawLine(QPointF(2, 16.5), QPointF(16, 16.5));
        break;
    case Icon::Statistics:
        p.drawEllipse(QRectF(2, 2, 14, 14));
        p.drawLine(QPointF(9, 9), QPointF(9, 2));
        p.drawLine(QPointF(9, 9), QPointF(15, 12));
        break;
    case Icon::Edit:
        p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(4, 11), QPointF(12, 3), QPointF(15, 6), QPointF(7, 14)}));
        p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 7.5));
        break;
    }
    return pixmap;
}

// Only the presenter is made here. The widgets wait for start, because a virtual call from this
// constructor would reach this class's buildHeader and buildBottom and not those of the concrete
// page.
AbsAssetDetailPage::AbsAssetDetailPage(const Asset& asset, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<AbsAssetDetailState>(asset, this)) {}

void AbsAssetDetailPage::showSharedLimitList(const Asset& card, const QString& title) {
    SharedLimitAssetListSheet::show(this, card, title);
}

AbsAssetDetailPage::~AbsAssetDetailPage() { dispose(); }

// To be called once, from the constructor of the concrete page, when its overrides are already in
// effect. The order inside matters: the list exists before the app bar that scrolls it, and header
// and bottom layouts exist before anything fills them.
void AbsAssetDetailPage::start() {
    setObjectName(metaObject()->className());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _list = new BillListView(this);
    _list->setObjectName(QStringLiteral("AssetDetailBills"));
    // Each bill row carries its date (the debt page the full date, as its
    // bills span years) and the book it belongs to, as rows of an asset do.
    const bool fullDate = _presenter->kind() == AbsAssetDetailState::Kind::Debt;
    _list->billModel()->setRowOptionsFor([fullDate](int, const Bill&) {
        BillItemRowOptions o;
        o.asset = true;
        o.showDate = true;
        o.fullDate = fullDate;
        return o;
    });
    ZTAppBarOptions bar;
    _title = new QLabel(asset().name);
    // An asset's name is free text, and a label left to guess the format could take a name with
    // tags in it for rich text.
    _title->setTextFormat(Qt::PlainText);
    bar.titleWidget = _title;
    bar.actions = buildActions();
    // A tap on the bar takes the list back to its top.
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    base::followTheme(_title, [this] { base::styleLabel(_title, base::theme().titleMedium); });

    // The header card is the list's first row and a space of 64 its last,
    // so the last bill scrolls clear of the bottom buttons.
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("AssetDetailHeader"));
    // The layout belongs to the header widget and stays for the page's life; rebuildHeader fetches
    // it from there and exchanges just its content.
    new QVBoxLayout(_header);
    _bottomSpace = new QWidget(this);
    _bottomSpace->setObjectName(QStringLiteral("AssetDetailBottomSpace"));
    _bottomSpace->setFixedHeight(64);
    _rowWidgets = new ListRowWidgets(_list);
    // Comes before the next line because it installs another delegate. Set the other way round,
    // the widget rows would be known to the delegate that was replaced.
    if (_presenter->kind() != AbsAssetDetailState::Kind::Debt) useInOutGroups();
    if (auto* delegate = qobject_cast<BillItemDelegate*>(_list->itemDelegate())) delegate->setWidgetRows(_rowWidgets);
    column->addWidget(_list, 1);
    _bottom = new QHBoxLayout;
    _bottom->setContentsMargins(12, 8, 12, 12);
    _bottom->setSpacing(12);
    buildBottom(_bottom);
    column->addLayout(_bottom);

    initState();
    // Fills the header from the asset passed in, so the page shows something before the first
    // load.
    rebuildHeader();
    QPointer<AbsAssetDetailPage> self(this);
    // The first load waits for the event loop, when the constructors are through and the page is
    // complete.
    QTimer::singleShot(0, this, [self] {
        if (self) self->doRefresh();
    });
}

// One handler serves the six events. The presenter decides from the name and the argument whether
// the event concerns this asset, and a refresh follows only if it does.
std::optional<BaseState::EventMap> AbsAssetDetailPage::initEventBus() {
    QPointer<AbsAssetDetailPage> self(this);
    EventMap events;
    for (const QLatin1String name : {EventNames::assetSubmit, EventNames::assetDetailChangeSingle, EventNames::billOnSyncSuccess,
                                     EventNames::billAdd, EventNames::billEdit, EventNames::billDelete}) {
        const QString event = name;
        events.emplace_back(event, handler([self, event](const QVariant& argument) {
            if (self && self->_presenter->onEvent(event, argument)) self->doRefresh();
        }));
    }
    return events;
}

// The presenter goes first, as the title, the header and the rows are all read from its state
// afterwards.
void AbsAssetDetailPage::doRefresh() {
    _presenter->doRefresh();
    ++_refreshes;
    _title->setText(asset().name);
    rebuildHeader();
    showRows();
}

void AbsAssetDetailPage::showRows() {
    // The header, the bill list's rows, the space.
    QList<BillListRow> rows;
    // Two more than the bill rows, for the empty rows that make room for the header and the bottom
    // space.
    rows.reserve(_presenter->billList().items.size() + 2);
    rows.append(BillListRow{});
    rows.append(_presenter->billList().items);
    rows.append(BillListRow{});
    // The widgets are put aside before the rows are exchanged and placed again afterwards. With 10
    // rows from the bill list the model holds 12, so the header goes to row 0 and the space to row
    // 11.
    _rowWidgets->stash();
    _list->billModel()->setRows(std::move(rows));
    _rowWidgets->place({{0, _header}, {int(_list->billModel()->rowCount()) - 1, _bottomSpace}});
}

// Throws away the content and has the virtual buildHeader make it anew, so that method always
// starts from an empty layout.
void AbsAssetDetailPage::rebuildHeader() {
    auto* layout = static_cast<QVBoxLayout*>(_header->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) assetDetailDrop(widget);
        // Taking an item out hands it to the caller, and deleting it does not delete its widget,
        // so both are dealt with separately.
        delete item;
    }
    // Set on each rebuild because some versions of buildHeader choose other margins.
    layout->setContentsMargins(16, 12, 16, 12);
    buildHeader(layout);
}

QList<QWidget*> AbsAssetDetailPage::buildActions() {
    auto* settings = new QToolButton;
    settings->setObjectName(QStringLiteral("AssetDetailSettings"));
    settings->setText(S::current().common_setting());
    settings->setToolTip(S::current().common_setting());
    settings->setIcon(QIcon(base::glyphPicture(base::Glyph::More, 20, base::theme().textMain)));
    settings->setAutoRaise(true);
    QPointer<AbsAssetDetailPage> self(this);
    connect(settings, &QToolButton::clicked, this, [self] {
        if (self) self->_onSetting();
    });
    return {settings};
}

// Renews the header and the bottom buttons without loading the bills again, for changes that
// concern just the state shown there, such as the spinner while a debt is being finished.
void AbsAssetDetailPage::rebuildChrome() {
    rebuildHeader();
    while (QLayoutItem* item = _bottom->takeAt(0)) {
        // Stretches in the row are items without a widget, hence the test.
        if (QWidget* widget = item->widget()) assetDetailDrop(widget);
        delete item;
    }
    buildBottom(_bottom);
}

// Switches the list to group headers with income and expense totals. The flag set here is what
// permits the casts to BillGroupInOutDelegate elsewhere, so the delegate must not be replaced
// while it is true.
void AbsAssetDetailPage::useInOutGroups() {
    _inOutGroups = true;
    QPointer<AbsAssetDetailPage> self(this);
    // The delegate asks the presenter's list whether a group is folded each time, so there is no
    // second copy of that state to keep in step.
    auto* delegate = new BillGroupInOutDelegate(_list, [self](const AbsBillGroup& group) {
        return self && self->_presenter->billList().isGroupCollapsed(group);
    }, _list);
    _list->setItemDelegate(delegate);
    _list->billModel()->setOnGroupClick([self](const AbsBillGroup& group) {
        if (self) self->toggleGroup(group);
    });
    // Two filters are needed because mouse events arrive at the viewport and key events at the
    // list itself.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
}

// The current row is noted before the rows are exchanged and set again by number. Folding can
// shorten the list: with row 9 current and 6 rows left, nothing is selected again.
void AbsAssetDetailPage::toggleGroup(const AbsBillGroup& group) {
    const int row = _list->currentIndex().row();
    _presenter->billList().toggleGroupCollapse(group);
    showRows();
    if (row >= 0 && row < _list->billModel()->rowCount()) _list->setCurrentIndex(_list->billModel()->index(row));
}

// Returns null when the row is no group header, which covers the -1 of a list without a current
// row. The key handling relies on this to know whether the key was used.
QMenu* AbsAssetDetailPage::openGroupDetails(int row) {
    if (!_inOutGroups || row < 0 || row >= _list->billModel()->rowCount()) return nullptr;
    const BillListRow& r = _list->billModel()->rowAt(row);
    if (!r.isGroup()) return nullptr;
    auto* delegate = static_cast<BillGroupInOutDelegate*>(_list->itemDelegate());
    // The menu is anchored to the totals inside the group's card, so the rectangle is derived from
    // the row as it currently lies on screen.
    const QRect card = delegate->groupCard(_list->visualRect(_list->billModel()->index(row)));
    const QRect face = BillGroupInOutWidget::figuresRect(card, *r.group);
    return InOutDetailsWidget::showMenu(_list->viewport(), face, r.group->statSet,
                                        CurrencyHelper::getCurrencySign(r.group->currency));
}

// Sees the list's events before the list does. Returning true keeps an event from it, and whatever
// is not handled here goes on as usual.
bool AbsAssetDetailPage::eventFilter(QObject* watched, QEvent* event) {
    if (_inOutGroups && watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // A tap on a group's totals opens its summary; elsewhere on the
        // header it folds the group (the list's own tap).
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = _list->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid() && _list->billModel()->rowAt(index.row()).isGroup()) {
            auto* delegate = static_cast<BillGroupInOutDelegate*>(_list->itemDelegate());
            const QRect card = delegate->groupCard(_list->visualRect(index));
            // The target is 6 larger on each side than the totals: figures 100 by 20 react within
            // 112 by 32, which makes them easier to hit with a finger.
            if (BillGroupInOutWidget::figuresRect(card, *_list->billModel()->rowAt(index.row()).group)
                    .adjusted(-6, -6, 6, 6)
                    .contains(mouse->position().toPoint())) {
                openGroupDetails(index.row());
                // Swallowing the release keeps the same tap from also folding the group.
                return true;
            }
        }
    }
    if (_inOutGroups && watched == _list && event->type() == QEvent::KeyPress) {
        // The menu key or Shift+F10 on a header opens its summary.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers().testFlag(Qt::ShiftModifier))) {
            // If no summary opened, the key goes on to the default handling.
            if (openGroupDetails(_list->currentIndex().row())) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The sheet's callback leads to the delete confirmation, whose own callback closes the page. The
// page is tested at both steps, as it may be gone by the time either one runs.
void AbsAssetDetailPage::_onSetting() {
    QPointer<AbsAssetDetailPage> self(this);
    AssetInfoSheet::show(this, asset(), [self] {
        if (!self) return;
        AssetHelper::showDeleteConfirmDialog(self, self->asset(), [self] {
            if (self) popRoute(self);
        });
    });
}

// Reads the names from the live header, so a button that was left out, such as the trend when
// asset records are off, is missing here too.
QStringList AbsAssetDetailPage::entryButtonNames() const {
    QStringList names;
    for (auto* button : _header->findChildren<AssetDetailEntryButton2*>()) names << button->objectName();
    return names;
}

// Builds the card shared by the ordinary and the credit page: caption and amount, an optional
// installment link, the cells, and the entry buttons under a divider. It runs again on each
// refresh, so nothing in it may count on widgets from an earlier run.
void AbsAssetDetailPage::buildAssetCard(QVBoxLayout* header) {
    const S& s = S::current();
    const Asset& a = asset();
    QPointer<AbsAssetDetailPage> self(this);
    header->setContentsMargins(12, 12, 12, 4);
    auto* card = new AssetDetailCard(_header);
    auto* column = new QVBoxLayout(card);
    // No margin at the bottom, so the entry buttons reach down to the card's edge.
    column->setContentsMargins(16, 24, 16, 0);
    column->setSpacing(4);
    const AssetDetailHeaderTexts texts = AssetDetailHeaderTexts::of(a, CurrencyHelper::getAssetSign(&a));
    auto* caption = new QLabel(texts.caption, card);
    caption->setObjectName(QStringLiteral("AssetDetailCaption"));
    // Copied out because the theme callback lives on with the label, while texts ends with this
    // method.
    const bool accent = texts.captionAccent;
    base::followTheme(caption, [caption, accent] {
        base::styleLabel(caption, accent ? 12 : 13, 0, accent ? base::theme().colorScheme.secondary : base::theme().hintColor);
    });
    column->addWidget(caption);
    auto* money = new QLabel(texts.amount, card);
    money->setObjectName(QStringLiteral("AssetDetailMoney"));
    base::followTheme(money, [money] {
        money->setStyleSheet(QStringLiteral("QLabel { font-size: 26px; font-weight: 700; color: %1; }")
                                 .arg(base::theme().textMain.name()));
    });
    // Lets the user mark and copy the amount.
    money->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(money);
    if (texts.installment) {
        auto* chip = new QPushButton(*texts.installment, card);
        chip->setObjectName(QStringLiteral("AssetDetailInstallment"));
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        base::followTheme(chip, [chip] {
            chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; text-decoration: underline;"
                                               " text-align: left; padding: 0; font-size: 13px; }")
                                    .arg(base::theme().colorScheme.secondary.name()));
        });
        connect(chip, &QPushButton::clicked, this, [self] {
            if (self) app_pages::openRepeat(self, 0);
        });
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    if (!texts.cells.isEmpty()) {
        column->addSpacing(20);
        auto* cells = new QHBoxLayout;
        cells->setSpacing(0);
        for (const AssetDetailHeaderCell& cell : texts.cells) {
            // Stays empty unless the cell opens the shared limit list, and an empty function is
            // what makes assetDetailHeaderItem build a cell that cannot be tapped.
            std::function<void()> onTap;
            if (cell.opensShared)
                onTap = [self] {
                    if (self) self->state()._showSharedLimitList();
                };
            // Equal stretch gives the cells equal shares of the width whatever their texts.
            cells->addWidget(assetDetailHeaderItem(cell, card, std::move(onTap)), 1);
        }
        column->addLayout(cells);
    }
    column->addSpacing(20);
    column->addWidget(assetDetailDivider(card, false));
    auto* entries = new QHBoxLayout;
    entries->setSpacing(0);
    // Gathered first so that dividers fall only between buttons: three buttons get two dividers,
    // and without the trend two buttons get one.
    QList<AssetDetailEntryButton2*> buttons;
    if (UserApiConfigs::isAssetRecordOpened()) {
        auto* trend = new AssetDetailEntryButton2(s.asset_line_title_short(), AssetDetailEntryButton2::Icon::Trend, [self] {
            if (self) AssetLinePage::start(self, self->asset());
        }, card);
        trend->setObjectName(QStringLiteral("AssetDetailTrend"));
        buttons << trend;
    }
    auto* stat = new AssetDetailEntryButton2(s.stat_title(), AssetDetailEntryButton2::Icon::Statistics, [self] {
        if (self) SingleStatPage::startAsset(self, self->asset());
    }, card);
    stat->setObjectName(QStringLiteral("AssetDetailStat"));
    buttons << stat;
    auto* edit = new AssetDetailEntryButton2(s.common_edit(), AssetDetailEntryButton2::Icon::Edit, [self] {
        if (self) AssetHelper::gotoEdit(self, self->asset());
    }, card);
    edit->setObjectName(QStringLiteral("AssetDetailEdit"));
    buttons << edit;
    for (int i = 0; i < buttons.size(); ++i) {
        if (i > 0) entries->addWidget(assetDetailDivider(card, true));
        entries->addWidget(buttons[i], 1);
    }
    column->addLayout(entries);
    header->addWidget(card);
}

// A plain header with caption and amount, for a page class that does not bring its own; the three
// below do.
void AbsAssetDetailPage::buildHeader(QVBoxLayout* header) {
    const S& s = S::current();
    const Asset& a = asset();
    header->addWidget(assetDetailLabel(a.type == Asset::kTypeCredit ? s.account_credit_debt() : s.account_money(), _header, 13, 0, true));
    auto* money = assetDetailLabel(date_utils::formatMoney(a.money), _header, 26, QFont::DemiBold);
    money->setObjectName(QStringLiteral("AssetDetailMoney"));
    header->addWidget(money);
}

// The new bill starts with this asset filled in. The id is read when the button is pressed, not
// when it is built.
void AbsAssetDetailPage::buildBottom(QHBoxLayout* bottom) {
    QPointer<AbsAssetDetailPage> self(this);
    auto* add = new ProcessButton(S::current().add_new_bill(), [self] {
        if (!self) return;
        SubmitBillArgs args;
        args.initAssetId = self->getAssetId();
        SubmitBillPage::open(self, args);
    }, {}, this);
    add->setObjectName(QStringLiteral("AssetDetailAddBill"));
    bottom->addWidget(add, 1);
}

// Escape closes the page; other keys keep their usual handling.
void AbsAssetDetailPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AbsAssetDetailPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), base::theme().scaffoldBackground); }

CommonAssetDetailPage::CommonAssetDetailPage(const Asset& asset, QWidget* parent) : AbsAssetDetailPage(asset, parent) {
    start();
}

void CommonAssetDetailPage::buildHeader(QVBoxLayout* header) { buildAssetCard(header); }

CreditAssetDetailPage::CreditAssetDetailPage(const Asset& asset, QWidget* parent) : AbsAssetDetailPage(asset, parent) {
    start();
}

void CreditAssetDetailPage::buildHeader(QVBoxLayout* header) { buildAssetCard(header); }

// The base call comes first, so the repay button stands to the right of the one that adds a bill.
void CreditAssetDetailPage::buildBottom(QHBoxLayout* bottom) {
    AbsAssetDetailPage::buildBottom(bottom);
    QPointer<CreditAssetDetailPage> self(this);
    auto* repay = new ZTSecondaryButton(S::current().tranfser_credit_simple(), [self] {
        if (!self) return;
        SubmitBillArgs args;
        // Repaying a card is entered as a transfer into it: this asset is set as the receiving
        // side, and the user picks where the money comes from.
        args.initType = Bill::kTypeTransfer;
        args.transferInAssetId = self->getAssetId();
        SubmitBillPage::open(self, args);
    }, this);
    repay->setObjectName(QStringLiteral("AssetDetailRepay"));
    bottom->addWidget(repay, 1);
}

DebtAssetDetailPage::DebtAssetDetailPage(const Asset& asset, QWidget* parent) : AbsAssetDetailPage(asset, parent) {
    start();
}

// Edit and delete stand directly in the bar here, in place of the settings button that opens the
// info sheet on the other pages.
QList<QWidget*> DebtAssetDetailPage::buildActions() {
    const S& s = S::current();
    QPointer<DebtAssetDetailPage> self(this);
    auto* edit = new QToolButton;
    edit->setObjectName(QStringLiteral("DebtDetailEdit"));
    edit->setText(s.common_edit());
    edit->setAutoRaise(true);
    connect(edit, &QToolButton::clicked, this, [self] {
        if (self) AssetHelper::gotoEdit(self, self->asset());
    });
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("DebtDetailDelete"));
    remove->setText(s.common_delete());
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [self] {
        if (!self) return;
        // The page closes from the callback of the confirmation, so a cancelled delete leaves it
        // open.
        AssetHelper::showDeleteConfirmDialog(self, self->asset(), [self] {
            if (self) popRoute(self);
        });
    });
    return {edit, remove};
}

// The totals come from the loaded bills, so the header is right only after the presenter has
// refreshed; doRefresh keeps that order.
void DebtAssetDetailPage::buildHeader(QVBoxLayout* header) {
    header->setContentsMargins(12, 12, 12, 4);
    header->addWidget(new DebtAssetDetailHeader(asset(), state().billList().totalStat, header->parentWidget()));
}

// An open debt or loan gets three buttons, a finished one just the last, which then undoes the
// finishing. The buttons depend on the asset's state and on _loading, so a change to either needs
// rebuildChrome to show.
void DebtAssetDetailPage::buildBottom(QHBoxLayout* bottom) {
    const S& s = S::current();
    QPointer<DebtAssetDetailPage> self(this);
    const bool debt = asset().stype == Asset::kSTypeDebt;
    bottom->addStretch(1);
    // Three buttons share a phone's width: each keeps room for its whole
    // label, with a narrower inner margin than a form's main button.
    constexpr int kSidePadding = 8;
    if (!asset().isFinished()) {
        ProcessButtonOptions plain;
        plain.sidePadding = kSidePadding;
        auto* pay = new ProcessButton(debt ? s.tranfser_credit_simple() : s.title_pay_loan(), [self] {
            if (!self) return;
            // With nothing owed there is nothing to repay, so a message takes the place of the
            // form. The amount is looked up at the press and so reflects the latest refresh.
            if (self->asset().money == 0) {
                functions::toast(S::current().debgloan_has_cleared());
                return;
            }
            PayDebtPage::show(self, self->asset());
        }, plain, this);
        pay->setObjectName(QStringLiteral("DebtDetailPay"));
        auto* append = new ProcessButton(s.title_debtloan_append(), [self] {
            if (self) AppendDebtPage::show(self, self->asset());
        }, plain, this);
        append->setObjectName(QStringLiteral("DebtDetailAppend"));
        // The two are equally wide, and never narrower than either label.
        const int labelWidth = std::max(pay->sizeHint().width(), append->sizeHint().width());
        // With hints of 90 and 110 both get a minimum of 110, and the equal stretch below shares
        // out any further width evenly.
        pay->setMinimumWidth(labelWidth);
        append->setMinimumWidth(labelWidth);
        bottom->addWidget(pay, 1);
        bottom->addWidget(append, 1);
    }
    const bool finished = asset().isFinished();
    // Grey with a white double check mark; a spinner while the server is asked.
    auto* mark = new QLabel;
    // Drawn for this screen's pixel ratio, so the mark stays sharp when scaled.
    mark->setPixmap(AppIcons::glyphPixmap(QStringLiteral("done_all"), 18, Qt::white, devicePixelRatioF()));
    ProcessButtonOptions look;
    look.fullWidth = false;
    look.icon = mark;
    look.bgColor = finished ? QColor(0x9E, 0x9E, 0x9E) : QColor(0x61, 0x61, 0x61);
    look.textColor = QColor(Qt::white);
    look.loading = _loading;
    look.sidePadding = kSidePadding;
    auto* finish = new ProcessButton(finished ? s.title_debtloan_finish_status() : s.title_debtloan_finish(), [self] {
        // Presses are ignored while a request is running, so a second one cannot start beside it.
        if (self && !self->_loading) self->_beforeFinish();
    }, look, this);
    finish->setObjectName(QStringLiteral("DebtDetailFinish"));
    // Its whole label shows, also beside the two other buttons on a phone.
    finish->setMinimumWidth(finish->sizeHint().width());
    bottom->addWidget(finish, 1);
    bottom->addStretch(1);
}

// Asks before either direction. Reopening goes straight on to _doFinish without a date, while
// finishing takes one more step to choose the day.
void DebtAssetDetailPage::_beforeFinish() {
    const S& s = S::current();
    QPointer<DebtAssetDetailPage> self(this);
    platform_utils::DialogReactOptions options;
    options.title = s.common_tips();
    if (asset().isFinished()) {
        options.message = s.debtloan_cancel_finish_msg();
        options.confirmCallback = [self] {
            // No date is what tells _doFinish to reopen.
            if (self) self->_doFinish(std::nullopt);
        };
    } else {
        options.message = s.debtloan_finish_msg();
        options.themeColor = base::theme().colorScheme.error;
        options.confirmCallback = [self] {
            if (self) self->_showFinishDatePicker();
        };
    }
    platform_utils::showDialogReact(std::move(options));
}

void DebtAssetDetailPage::_showFinishDatePicker() {
    DatePickerOptions options;
    options.title = S::current().select_debtloan_finish_date();
    // The picker opens on today, taken from the application's clock.
    options.value = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds());
    QPointer<DebtAssetDetailPage> self(this);
    DatePickerWidget::show(this, std::move(options), [self](const QDateTime& chosen) {
        // Just the day is passed on; the time of the chosen value is dropped.
        if (self) self->_doFinish(chosen.date());
    });
}

// Sets the flag and rebuilds to show the spinner, waits for the server, then clears the flag and
// rebuilds again. Both rebuilds are needed, since the button reads _loading only while it is being
// built.
QCoro::Task<> DebtAssetDetailPage::_doFinish(std::optional<QDate> date) {
    QPointer<DebtAssetDetailPage> self(this);
    _loading = true;
    rebuildChrome();
    const std::optional<Asset> done = co_await AbsAssetDetailState::_doFinish(asset(), date);
    // The page may have been closed during the wait, and its members must not be touched before
    // this test.
    if (!self) co_return;
    _loading = false;
    // Without a result the asset stays as it was, and the rebuild below merely takes the spinner
    // away. With one, the presenter must have the new asset before that rebuild, or the buttons
    // would show the old state.
    if (done) state()._onChangeAsset(*done);
    rebuildChrome();
}

// Makes one box per cell, a title row with an optional hint button above the value. The boxes are
// in no layout: layoutCells positions them by hand, now and on each resize.
DebtAssetDetailHeader::DebtAssetDetailHeader(const Asset& asset, const StatSet& totals, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DebtAssetDetailHeader"));
    for (const DebtDetailHeaderCell& cell : DebtAssetDetailHeaderTexts::cells(asset, totals)) {
        _texts << cell.title + QLatin1Char('=') + cell.value;
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(4);
        titleRow->addWidget(assetDetailLabel(cell.title, box, 12, 0, true));
        if (cell.hint) {
            auto* info = new QToolButton(box);
            info->setObjectName(QStringLiteral("DebtDetailHint"));
            info->setAutoRaise(true);
            info->setText(QStringLiteral("ⓘ"));
            info->setToolTip(*cell.hint);
            // Copies for the click handler, which runs long after the loop's cell is gone.
            const QString title = cell.title;
            const QString hint = *cell.hint;
            connect(info, &QToolButton::clicked, info, [title, hint] {
                platform_utils::DialogReactOptions options;
                options.title = title;
                options.message = hint;
                options.confirmText = S::current().common_close();
                options.withCancel = false;
                platform_utils::showDialogReact(std::move(options));
            });
            titleRow->addWidget(info);
        }
        titleRow->addStretch(1);
        column->addLayout(titleRow);
        auto* value = assetDetailLabel(cell.value, box, cell.main ? 22 : 15, cell.main ? QFont::Bold : QFont::DemiBold);
        value->setObjectName(QStringLiteral("DebtDetailCellValue"));
        column->addWidget(value);
        _cells.append(box);
    }
    layoutCells();
}

QStringList DebtAssetDetailHeader::cellTexts() const { return _texts; }

void DebtAssetDetailHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCells();
}

// Gives the number of columns and a cell's width divided by its height. A tablet with five or more
// cells gets four columns, and lower cells in landscape than in portrait.
DebtAssetDetailHeader::Grid DebtAssetDetailHeader::gridOf(const QSizeF& window, int cells) {
    if (Responsive::isTablet(window)) {
        if (cells < 5) return {2, 3};
        return {4, Responsive::isLandscape(window) ? 2.5 : 1.5};
    }
    if (Responsive::isDesktop(window)) return {4, 3.2};
    return {2, 3.2};
}

namespace {

// The content of the card: 16 inside at the sides, above and below.
constexpr int kDebtHeaderInset = 16;

}  // namespace

// On a phone, width 360 with 5 cells in 2 columns gives cells of (360 - 32) / 2 = 164 wide and 164
// / 3.2 = 51 high. Five cells need (5 + 1) / 2 = 3 rows, so the header is 3 * 51 + 32 = 185 high.
// layoutCells uses the same formulas, and the two must be changed together.
int DebtAssetDetailHeader::heightForWidth(int width) const {
    const Grid grid = gridOf(Responsive::windowSize(this), int(_cells.size()));
    // Before the first layout the width can be smaller than the insets, and the floor keeps the
    // cell from becoming negative.
    const int cellWidth = qMax(1, (width - 2 * kDebtHeaderInset) / grid.columns);
    // At least 40, so that title and value keep room in narrow columns: 100 / 3.2 would give only
    // 31.
    const int cellHeight = qMax(40, int(cellWidth / grid.ratio));
    const int rows = (int(_cells.size()) + grid.columns - 1) / grid.columns;
    return rows * cellHeight + 2 * kDebtHeaderInset;
}

QSize DebtAssetDetailHeader::sizeHint() const {
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

void DebtAssetDetailHeader::layoutCells() {
    // The columns and the cells' shape follow the window (phone, tablet in
    // either orientation, desktop).
    const Grid grid = gridOf(Responsive::windowSize(this), int(_cells.size()));
    const int cellWidth = qMax(1, (width() - 2 * kDebtHeaderInset) / grid.columns);
    const int cellHeight = qMax(40, int(cellWidth / grid.ratio));
    // The index runs along the rows: with 2 columns cell 3 lands in column 1 of row 1. Each box is
    // 8 narrower than its column, which forms the gap to the next.
    for (int i = 0; i < _cells.size(); ++i)
        _cells[i]->setGeometry(kDebtHeaderInset + (i % grid.columns) * cellWidth,
                               kDebtHeaderInset + (i / grid.columns) * cellHeight, cellWidth - 8, cellHeight);
    const int height = heightForWidth(width());
    // Setting the minimum height can cause another resize, which leads back here. Acting only on a
    // real change lets that round trip come to rest.
    if (grid.columns != _columns || minimumHeight() != height) {
        _columns = grid.columns;
        setMinimumHeight(height);
        updateGeometry();
    }
}

void DebtAssetDetailHeader::paintEvent(QPaintEvent*) { paintAssetDetailCard(this); }
