/*
 * Shows a searchable list of banks in a sheet and reports the picked one through a callback. The
 * presenter supplies the stored, fetched and searched entries; updateListWidget copies them into
 * item roles, and the delegate paints the rows from those roles. Typing in the search field
 * reaches _search after a delay, and its result goes through onGetData of the base class. Clicks
 * and keys both end in tapRow, which takes the row number as an index into items(), so the model
 * has to keep the same order.
 */
#include "ui/asset/asseticon/choose_bank_sheet_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

#include "core/kv/kv.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/asset/widget/asset_icon_widget.h"
#include "ui/base/navigation.h"
#include "ui/goto/goto_handler.h"
#include "ui/widget/app_icons.h"
#include "ui/widget/list_view_keys.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/client_settings.h"

namespace {

// Written by updateListWidget and read by the delegate's paint; a field added to one needs its
// counterpart in the other.
constexpr int kChooseBankNameRole = Qt::UserRole + 1;
constexpr int kChooseBankSecondRole = Qt::UserRole + 2;
constexpr int kChooseBankIconRole = Qt::UserRole + 3;

// A bank: its icon, 12 points of space, the name and the other name below;
// the entry without a name is the underlined feedback link.
class ChooseBankRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height has to stay the same for each row, because the list is set to uniform item sizes.
    // The width of 360 is a fallback for an option that has no rectangle yet.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width() > 0 ? option.rect.width() : 360, 56};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const ThemeData& theme = base::theme();
        const QRect row = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            painter->fillRect(row, base::withOpacity(theme.colorScheme.secondary, 0.08));
        const QString name = index.data(kChooseBankNameRole).toString();
        QFont font(option.font);
        font.setPixelSize(theme.bodyLarge.size);
        // An empty name marks the feedback entry, the same test that tapRow uses. This branch
        // returns early and therefore needs its own restore to match the save above.
        if (name.isEmpty()) {
            font.setUnderline(true);
            painter->setFont(font);
            painter->setPen(theme.hintColor);
            painter->drawText(row, Qt::AlignCenter, S::current().search_bank_empty_hint());
            painter->restore();
            return;
        }
        // In a row 56 high the icon starts (56 - 28) / 2 = 14 below the top. With the row at x = 0
        // it spans 16 to 44, so the text starts at 44 + 12 = 56.
        const QRectF iconBox(row.left() + 16, row.top() + (row.height() - 28) / 2.0, 28, 28);
        AssetIconWidget::paint(*painter, iconBox, index.data(kChooseBankIconRole).toString(), QString(),
                               const_cast<QWidget*>(option.widget));
        const int left = int(iconBox.right()) + 12;
        const QString second = index.data(kChooseBankSecondRole).toString();
        const QFontMetrics metrics(font);
        QFont small(option.font);
        small.setPixelSize(theme.bodySmall.size);
        const QFontMetrics smallMetrics(small);
        // Both lines are centred as one block. With heights of 20 and 16 the block is 20 + 16 + 2
        // = 38 and starts (56 - 38) / 2 = 9 below the row's top; without a second line it is 20
        // high and starts at 18.
        const int block = metrics.height() + (second.isEmpty() ? 0 : smallMetrics.height() + 2);
        const int top = row.top() + (row.height() - block) / 2;
        const int width = row.right() - 16 - left;
        // Names come from the server: drawn as plain text, never as markup.
        painter->setFont(font);
        painter->setPen(theme.textMain);
        painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(name, Qt::ElideRight, width));
        if (!second.isEmpty()) {
            painter->setFont(small);
            painter->setPen(theme.textCaption);
            painter->drawText(QRect(left, top + metrics.height() + 2, width, smallMetrics.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, smallMetrics.elidedText(second, Qt::ElideRight, width));
        }
        // The divider starts at the text, leaving the icon column free. QRect::bottom() is the
        // last pixel row inside the rectangle, so adding 0.5 puts the line in the middle of that
        // row.
        painter->setPen(QPen(theme.dividerColor, 0.5));
        painter->drawLine(QPointF(left, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
        painter->restore();
    }
};

}  // namespace

// --- search field -----------------------------------------------------------

SearchBankInputWidget::SearchBankInputWidget(std::function<void(const QString&)> onSearch, QWidget* parent)
    : QWidget(parent), _onSearch(std::move(onSearch)) {
    setObjectName(QStringLiteral("SearchBankInput"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 16, 8);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("SearchBankField"));
    _field->setPlaceholderText(S::current().common_search());
    _field->setMaxLength(24);
    _field->setFrame(false);
    _field->setClearButtonEnabled(true);
    _field->addAction(QIcon(base::glyphPicture(base::Glyph::Search, 18, base::theme().hintColor)), QLineEdit::LeadingPosition);
    // Focus changes arrive at the field, but the underline is painted by this widget, so it has to
    // watch the field to know when to repaint.
    _field->installEventFilter(this);
    layout->addWidget(_field);
    QPointer<SearchBankInputWidget> self(this);
    connect(_field, &QLineEdit::textChanged, this, [self](const QString& changed) {
        // Earlier delays are not cancelled; each one compares its own text with the field when it
        // ends. If "a" becomes "ab" within 200 ms, the delay for "a" finds "ab" and does nothing,
        // and the delay for "ab" runs the search.
        Delays::current().after(kDebounceMs, self, [self, changed] {
            if (!self || !self->isVisible()) return;
            if (changed != self->_field->text().trimmed()) return;
            if (self->_onSearch) self->_onSearch(changed);
        });
    });
    base::followTheme(this, [this] {
        _field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                                  .arg(base::theme().textMain.name(QColor::HexArgb)));
        update();
    });
}

bool SearchBankInputWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    // The event is passed on, so the field still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void SearchBankInputWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeData& theme = base::theme();
    const bool focused = _field->hasFocus();
    painter.setPen(QPen(focused ? theme.colorScheme.secondary : theme.dividerColor, focused ? 1.0 : 0.5));
    // The line lies in the layout's bottom margin of 8, below the field. The half keeps it centred
    // on a pixel row: a height of 40 gives 35.5.
    const double y = height() - 4.5;
    painter.drawLine(QPointF(16, y), QPointF(width() - 16, y));
}

// --- sheet --------------------------------------------------------------------

QString ChooseBankSheetWidget::feedbackUrl() {
    // A stored preference takes precedence; the page below the site's base address is used when
    // there is none.
    return KV::getSysString(QLatin1String(kFeedbackUrlKey)).value_or(ClientSettings::current().webSiteBaseUrl + QStringLiteral("feedback/bank.html"));
}

OverlayRoute* ChooseBankSheetWidget::show(QWidget* context, const QString& kind, Callback callback) {
    SheetOptions options;
    options.isFullHeight = true;
    return openSheet(context,
                     [kind, callback = std::move(callback)](QWidget*) { return new ChooseBankSheetWidget(kind, callback); },
                     options);
}

ChooseBankSheetWidget::ChooseBankSheetWidget(QString kind, Callback callback, QWidget* parent)
    : AbsListSheetState<Bank>(ListSheetOptions{S::current().title_choose_asset_icon(), std::nullopt, false, std::nullopt},
                              std::nullopt, {}, parent),
      _presenter(std::move(kind)),
      _callback(std::move(callback)) {
    setObjectName(QStringLiteral("ChooseBankSheet"));
    setMinimumSize(360, 480);
    QPointer<ChooseBankSheetWidget> self(this);
    _searchInput = new SearchBankInputWidget([self](const QString& text) {
        if (self) self->_search(text);
    }, this);
    // Puts the search field above whatever the base class has laid out. The cast is unchecked and
    // relies on the base class using a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, _searchInput);
}

QCoro::Task<std::optional<ChooseBankSheetWidget::Items>> ChooseBankSheetWidget::loadFromDB() {
    co_return _presenter.loadFromDB();
}

QCoro::Task<bool> ChooseBankSheetWidget::needRefresh(const std::optional<Items>& local) {
    // Having no stored list is treated like having an empty one.
    co_return _presenter.needRefresh(local.value_or(Items()));
}

QCoro::Task<std::optional<ChooseBankSheetWidget::Items>> ChooseBankSheetWidget::loadFromAPI() {
    co_return co_await _presenter.loadFromAPI();
}

// No widgets are made per bank: buildListWidget supplies a single view whose delegate paints the
// rows.
QWidget* ChooseBankSheetWidget::buildItem(const Bank&, int) { return nullptr; }

QWidget* ChooseBankSheetWidget::buildListWidget() {
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("ChooseBankList"));
    _model = new QStandardItemModel(_list);
    _list->setModel(_model);
    _list->setItemDelegate(new ChooseBankRowDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setMouseTracking(true);
    _list->setUniformItemSizes(true);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    _list->viewport()->setAutoFillBackground(false);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    // Keyboard activation takes the same path as a click, so both follow the rules in tapRow.
    installRowActivationKeys(_list, [this](int row) { tapRow(row); });
    base::followTheme(_list, [this] { _list->viewport()->update(); });
    return _list;
}

void ChooseBankSheetWidget::updateListWidget() {
    // The model exists only once buildListWidget has run; before that there is nothing to fill.
    if (!_model) return;
    _model->clear();
    for (const Bank& bank : items()) {
        auto* item = new QStandardItem(bank.name);
        item->setData(bank.name, kChooseBankNameRole);
        // name2 wins whenever it is set, even if it is empty; name3 is used only when name2 is
        // missing.
        item->setData(bank.name2 ? *bank.name2 : bank.name3.value_or(QString()), kChooseBankSecondRole);
        item->setData(bank.icon.value_or(QString()), kChooseBankIconRole);
        _model->appendRow(item);
    }
    // Gives the keyboard a starting row after each refill, since clearing the model drops the
    // current index.
    if (_model->rowCount() > 0) _list->setCurrentIndex(_model->index(0, 0));
}

void ChooseBankSheetWidget::_search(const QString& text) {
    const QList<Bank> found = _presenter.search(text);
    // A result is shown only while its text is still the trimmed text of the field, so calling
    // this with some other text changes nothing.
    if (_searchInput->field()->text().trimmed() != text) return;
    onGetData(found);
}

void ChooseBankSheetWidget::tapRow(int row) {
    if (row < 0 || row >= items().size()) return;
    // Taken as a copy because the callback receives the sheet and may close it, and the list with
    // it.
    const Bank bank = items().at(row);
    if (bank.name.isEmpty()) {
        _openFeedback();
        return;
    }
    if (_callback) _callback(bank, this);
}

void ChooseBankSheetWidget::_openFeedback() {
    const QUrl url(feedbackUrl());
    // Only a web address is ever opened from here.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) return;
    GotoHandler::openGoto(this, GotoHandler::buildGotoUrl(url.toString(), S::current().title_bank_feedback()));
}
