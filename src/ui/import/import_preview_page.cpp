/*
 * Shows a pack of imported bills for the user to confirm or discard. The model flattens the pack
 * into one list of rows, each with a kind, and the delegate sizes and paints a row by that kind so
 * that neighbouring rows join into cards. The page passes the two decisions to its presenter and
 * shows the running one on the buttons. A confirmed import leads to a sheet that follows the sync
 * state, and closing that sheet leaves the page. Without a pack the page is just an app bar and an
 * error text.
 */
#include "ui/import/import_preview_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/server_host_config.h"
#include "core/snyc/sync_state.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/bill/list/bill_item_delegate.h"
#include "ui/bill/widget/bill_item_row.h"
#include "ui/widget/abs_list_sheet.h"
#include "ui/widget/process_button.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

namespace {

constexpr int kPreviewInset = 12;
constexpr int kPreviewLineHeight = 48;
constexpr int kPreviewBillHeaderHeight = 68;
// Nothing is painted for the footer, so this is blank space below the last card.
constexpr int kPreviewFooterHeight = 96;

// The values of top and bottom act as switches: above zero rounds that end, always with radius 8.
// To square one end, a plain rectangle over that half is united with the rounded shape. For a row
// 48 high with top 0 and bottom 8, the upper 24 are squared and the lower corners stay round.
QPainterPath previewCardPath(const QRectF& rect, double top, double bottom) {
    QPainterPath path;
    path.addRoundedRect(rect, 0, 0);
    if (top <= 0 && bottom <= 0) return path;
    QPainterPath rounded;
    rounded.addRoundedRect(rect, 8, 8);
    QPainterPath square;
    if (top <= 0) square.addRect(rect.adjusted(0, 0, 0, -rect.height() / 2));
    if (bottom <= 0) square.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
    return rounded.united(square);
}

}  // namespace

// The headers are built once and kept, while the bills are read through the presenter reference at
// each call.
ImportPreviewModel::ImportPreviewModel(const ImportPreviewPresenterImpl& presenter, QObject* parent)
    : QAbstractListModel(parent), _presenter(presenter), _headers(presenter._buildHeaderItem()) {}

// The rows are the headers, then a bill header and the bills if there are any, then a footer. With
// 3 headers and 2 bills that is 3 + 1 + 2 + 1 = 7 rows; without bills it is 4. A valid parent has
// no children because the list is flat.
int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !_presenter.pack()) return 0;
    const qsizetype bills = _presenter.pack()->billlist.size();
    return int(_headers.size() + (bills > 0 ? 1 + bills : 0) + 1);
}

// Must match the order counted in rowCount. With 3 headers and 2 bills, rows 0 to 2 are headers, 3
// is the bill header, 4 and 5 are bills and 6 is the footer. The row must not be negative; one
// past the end counts as a footer.
ImportPreviewModel::Kind ImportPreviewModel::kindAt(int row) const {
    if (row < _headers.size()) return _headers.at(row).groupTitle ? Kind::groupTitle : Kind::line;
    const qsizetype bills = _presenter.pack() ? _presenter.pack()->billlist.size() : 0;
    if (bills > 0 && row == _headers.size()) return Kind::billHeader;
    if (bills > 0 && row <= _headers.size() + bills) return Kind::bill;
    return Kind::footer;
}

// Returns null for a row that is not a header, which callers use as the test. The pointer leads
// into the model's own list.
const ImportPreviewPresenterImpl::_HeaderItem* ImportPreviewModel::headerAt(int row) const {
    return row >= 0 && row < _headers.size() ? &_headers.at(row) : nullptr;
}

const ImportBill* ImportPreviewModel::billAt(int row) const {
    if (kindAt(row) != Kind::bill) return nullptr;
    // Takes off the headers and the bill header: with 3 headers, row 5 is bill 5 - 3 - 1 = 1. The
    // pack needs no test here, since kindAt gives a bill only when there is one.
    return &_presenter.pack()->billlist.at(row - _headers.size() - 1);
}

bool ImportPreviewModel::lastBill(int row) const {
    return kindAt(row) == Kind::bill && row == _headers.size() + _presenter.pack()->billlist.size();
}

// The delegate paints from headerAt and billAt, not from this text, which serves other readers
// such as accessibility tools. The footer has no text.
QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == kKindRole) return int(kindAt(index.row()));
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (const auto* header = headerAt(index.row())) return header->title + QLatin1Char(' ') + header->value;
    if (kindAt(index.row()) == Kind::billHeader) return S::current().bill_list_title() + QLatin1Char(' ') + _presenter.billListHint();
    if (const ImportBill* bill = billAt(index.row())) return bill->catename.value_or(QString()) + QLatin1Char(' ') + QString::number(bill->money);
    return {};
}

// These heights include the gap above a card, so they must change together with the offsets in
// paint.
QSize ImportPreviewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ImportPreviewModel*>(index.model());
    if (!model) return {};
    switch (model->kindAt(index.row())) {
    case ImportPreviewModel::Kind::groupTitle:
    case ImportPreviewModel::Kind::line:
        return {option.rect.width(), kPreviewLineHeight};
    case ImportPreviewModel::Kind::billHeader:
        return {option.rect.width(), kPreviewBillHeaderHeight};
    case ImportPreviewModel::Kind::bill: {
        const ImportBill* bill = model->billAt(index.row());
        // A missing tag list and an empty one both count as no tags; a bill with tags gets 20 more
        // for them.
        const bool tags = bill && bill->tagList && !bill->tagList->isEmpty();
        return {option.rect.width(), BillItemDelegate::kPlanRowHeight + (tags ? 20 : 0)};
    }
    case ImportPreviewModel::Kind::footer:
        return {option.rect.width(), kPreviewFooterHeight};
    }
    return {};
}

// A card spans several rows: a title row draws its round top, and the last line or last bill draws
// its round bottom. The painter is shared by all rows, so its state is saved here and restored at
// the end.
void ImportPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ImportPreviewModel*>(index.model());
    if (!model) return;
    const ThemeData& theme = base::theme();
    const QRect card = option.rect.adjusted(kPreviewInset, 0, -kPreviewInset, 0);
    const int row = index.row();
    const ImportPreviewModel::Kind kind = model->kindAt(row);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = option.font;
    if (kind == ImportPreviewModel::Kind::bill) {
        const bool last = model->lastBill(row);
        const ImportBillRow bill = buildImportBillItemRow(*model->billAt(row), CornerRadii{0, 0, last ? 8.0 : 0, last ? 8.0 : 0});
        BillItemDelegate::paintImportRow(painter, card, bill, theme);
    } else if (kind == ImportPreviewModel::Kind::groupTitle || kind == ImportPreviewModel::Kind::billHeader) {
        // The gap between cards is cut from the top of the title row. A group title keeps 48 - 8 =
        // 40 of its height, the bill header 68 - 16 = 52.
        const QRect top = kind == ImportPreviewModel::Kind::billHeader ? card.adjusted(0, 16, 0, 0) : card.adjusted(0, 8, 0, 0);
        painter->fillPath(previewCardPath(QRectF(top), 8, 0), theme.cardColor);
        font.setPixelSize(16);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(theme.textMain);
        const QString title = kind == ImportPreviewModel::Kind::billHeader ? S::current().bill_list_title()
                                                                           : model->headerAt(row)->title;
        const bool billHeader = kind == ImportPreviewModel::Kind::billHeader;
        const QRect titleRect = billHeader ? QRect(top.left() + 16, top.top() + 6, top.width() - 32, 24)
                                           : top.adjusted(16, 0, -16, 0);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        if (billHeader) {
            // The hint line under the title.
            QFont small = option.font;
            small.setPixelSize(theme.bodySmall.size);
            painter->setFont(small);
            painter->setPen(theme.textCaption);
            // The title takes 6 to 30 of the 52 left and the hint 30 to 48. Text too long for the
            // width is cut with an ellipsis.
            const QRect hint(top.left() + 16, top.top() + 30, top.width() - 32, 18);
            painter->drawText(hint, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(small).elidedText(model->presenter().billListHint(), Qt::ElideRight, hint.width()));
        }
    } else if (kind == ImportPreviewModel::Kind::line) {
        const auto* item = model->headerAt(row);
        // A line ends its card when another kind follows: a group title, the bill header or the
        // footer.
        const bool last = row + 1 >= model->rowCount() || model->kindAt(row + 1) != ImportPreviewModel::Kind::line;
        painter->fillPath(previewCardPath(QRectF(card), 0, last ? 8 : 0), theme.cardColor);
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The tint is a plain rectangle, so on the last line it stops 8 short to stay off the
        // round corners.
        if (hovered && !item->names.isEmpty()) painter->fillRect(card.adjusted(0, 0, 0, last ? -8 : 0), base::withOpacity(theme.hintColor, 0.08));
        font.setPixelSize(15);
        painter->setFont(font);
        painter->setPen(theme.textMain);
        painter->drawText(card.adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, item->title);
        // The same test decides in _openNames whether a tap does anything. The value then ends 34
        // from the right, leaving room for the arrow, which starts 24 from the edge and is 5 wide.
        const bool tappable = !item->names.isEmpty();
        painter->setPen(tappable ? theme.colorScheme.secondary : theme.hintColor);
        painter->drawText(card.adjusted(16, 0, tappable ? -34 : -16, 0), Qt::AlignRight | Qt::AlignVCenter, item->value);
        if (tappable) {
            const int x = card.right() - 24;
            const int y = card.center().y();
            painter->setPen(QPen(theme.colorScheme.secondary, 1.6));
            painter->drawLine(QPointF(x, y - 5), QPointF(x + 5, y));
            painter->drawLine(QPointF(x + 5, y), QPointF(x, y + 5));
        }
        // The list has no selection, so this frame is what shows keyboard users the current line.
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(theme.colorScheme.secondary, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(card).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
        }
    }
    painter->restore();
}

void ImportPreviewPage::start(QWidget* context, const ImportPack& pack) { gotoPage(context, new ImportPreviewPage(pack)); }

ImportPreviewPage::ImportPreviewPage(std::optional<ImportPack> pack, QWidget* parent)
    : QWidget(parent), _presenter(std::move(pack)) {
    setObjectName(QStringLiteral("ImportPreviewPage"));
    const S& s = S::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Leaves early without a list or buttons; _refreshButtons and _openNames test for that.
    if (!_presenter.pack()) {
        ZTAppBarOptions bar;
        bar.title = s.import_preview_title();
        column->addWidget(ZTAppBar::build(std::move(bar), this));
        auto* error = new QLabel(S::current().import_error(), this);
        error->setObjectName(QStringLiteral("ImportPreviewError"));
        error->setAlignment(Qt::AlignCenter);
        column->addWidget(error, 1);
        return;
    }
    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("ImportPreviewList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights differ by kind, and uniform sizes would let the view apply one row's height to
    // all.
    _list->setUniformItemSizes(false);
    _list->setMouseTracking(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->viewport()->setAutoFillBackground(false);
    // A view owns neither its model nor its delegate, so the list is made their parent.
    _list->setModel(new ImportPreviewModel(_presenter, _list));
    _list->setItemDelegate(new ImportPreviewDelegate(_list));
    QPointer<ImportPreviewPage> self(this);
    connect(_list, &QListView::clicked, this, [self](const QModelIndex& index) {
        if (self) self->_openNames(index.row());
    });
    // Keyboard activation does not emit clicked, so it needs its own connection.
    connect(_list, &QListView::activated, this, [self](const QModelIndex& index) {
        if (self) self->_openNames(index.row());
    });
    ZTAppBarOptions bar;
    bar.title = s.import_preview_title();
    bar.withDivider = true;
    bar.tapScrollToTop = true;
    bar.primaryScroll = _list;
    column->addWidget(ZTAppBar::build(std::move(bar), this));
    column->addWidget(_list, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("ImportPreviewBar"));
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(16, 12, 16, 16);
    buttons->setSpacing(12);
    ProcessButtonOptions cancelOptions;
    _cancel = new ProcessButton(s.import_preview_btn_cancel(), [self] {
        if (self) self->_cancel_();
    }, cancelOptions, bottom);
    _cancel->setObjectName(QStringLiteral("ImportPreviewCancel"));
    _confirm = new ProcessButton(s.import_preview_btn_confirm(), [self] {
        if (self) self->_beforeConfirm();
    }, {}, bottom);
    _confirm->setObjectName(QStringLiteral("ImportPreviewConfirm"));
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_confirm, 1);
    column->addWidget(bottom);
    base::followTheme(this, [bottom, self] {
        if (!self) return;
        const ThemeData& theme = base::theme();
        // The name selector limits the rule to the bar; without it the border and background would
        // also reach the buttons inside.
        bottom->setStyleSheet(QStringLiteral("#ImportPreviewBar { background: %1; border-top-left-radius: 12px; "
                                             "border-top-right-radius: 12px; border-top: 1px solid %2; }")
                                  .arg(theme.cardColor.name(), theme.dividerColor.name()));
        self->_cancel->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; }")
                                         .arg(theme.cardColor.name(), theme.hintColor.name(), theme.dividerColor.name()));
        self->_list->setStyleSheet(
            QStringLiteral("QListView { background: %1; border: none; }").arg(theme.scaffoldBackground.name()));
        // The delegate reads the theme while painting, so the rows need a repaint to take the new
        // colours.
        self->_list->viewport()->update();
    });
    _list->setFocus();
}

void ImportPreviewPage::_refreshButtons() {
    // The two buttons are created together, so one test covers both.
    if (!_confirm) return;
    _confirm->setLoading(_presenter.confirmState() == ImportPreviewPresenterImpl::kConfirming);
    _cancel->setLoading(_presenter.confirmState() == ImportPreviewPresenterImpl::kDiscarding);
}

void ImportPreviewPage::_openNames(int row) {
    const auto* model = _list ? qobject_cast<const ImportPreviewModel*>(_list->model()) : nullptr;
    const auto* item = model ? model->headerAt(row) : nullptr;
    if (!item || item->names.isEmpty()) return;
    // Title and names are copied, so the sheet does not depend on the model's item.
    const QString title = item->title;
    const QStringList names = item->names;
    openSheet(this, [title, names](QWidget* route) -> QWidget* {
        ListSheetOptions options;
        options.title = title;
        auto* sheet = new SimpleOptionListSheet(names, {}, options, {}, route);
        sheet->setObjectName(QStringLiteral("ImportPreviewNames"));
        return sheet;
    });
}

QCoro::Task<> ImportPreviewPage::_beforeConfirm() {
    QPointer<ImportPreviewPage> self(this);
    // A QCoro task starts running when it is called, not when it is awaited. Keeping it in a
    // variable lets the buttons show whatever state the presenter sets before its first
    // suspension; awaiting it at once would leave no moment for that.
    QCoro::Task<ImportPreviewPresenterImpl::ConfirmOutcome> running = _presenter._beforeConfirm();
    _refreshButtons();
    const ImportPreviewPresenterImpl::ConfirmOutcome outcome = co_await std::move(running);
    if (!self) co_return;
    _refreshButtons();
    // The tips leave the page open, so the user can read them and decide again.
    if (outcome == ImportPreviewPresenterImpl::ConfirmOutcome::tips) {
        platform_utils::DialogReactOptions options;
        options.title = S::current().common_tips();
        options.message = _presenter.tips();
        options.withCancel = false;
        co_await platform_utils::showDialogReact(std::move(options));
        co_return;
    }
    if (outcome == ImportPreviewPresenterImpl::ConfirmOutcome::confirmed) co_await _showSuccess();
}

// Waits until the sheet is gone, then leaves this page if it still exists.
QCoro::Task<> ImportPreviewPage::_showSuccess() {
    QPointer<ImportPreviewPage> self(this);
    co_await showSheet(this, [](QWidget* route) -> QWidget* { return new ImportSuccessSheet(route); });
    // However the sheet closed, the import is done: back to the import page.
    if (self && !OverlayRoute::closeRouteOf(self)) popRoute(self);
}

QCoro::Task<> ImportPreviewPage::_cancel_() {
    QPointer<ImportPreviewPage> self(this);
    // Passing false asks for the discard. The task is started first and awaited later for the same
    // reason as in _beforeConfirm.
    QCoro::Task<ImportPreviewPresenterImpl::ConfirmOutcome> running = _presenter.confirmResult(false);
    _refreshButtons();
    const ImportPreviewPresenterImpl::ConfirmOutcome outcome = co_await std::move(running);
    if (!self) co_return;
    _refreshButtons();
    // The page may sit in an overlay or be an ordinary page: when closeRouteOf finds nothing to
    // close, popRoute goes back instead. Any outcome other than discarded keeps the page open.
    if (outcome == ImportPreviewPresenterImpl::ConfirmOutcome::discarded && !OverlayRoute::closeRouteOf(this)) popRoute(this);
}

// Escape goes back without calling _cancel_, so leaving this way does not ask the presenter to
// discard the pack.
void ImportPreviewPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        popRoute(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The sheet rebuilds at each report of the sync state, so it can change from syncing to synced
// while open.
ImportSuccessSheet::ImportSuccessSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImportSuccessSheet"));
    QPointer<ImportSuccessSheet> self(this);
    _listener = syncStateProvider().addListener([self] {
        if (self) self->_build();
    });
    _build();
}

// The provider is shared and outlives the sheet, so the listener must be taken off here or it
// would stay registered.
ImportSuccessSheet::~ImportSuccessSheet() { syncStateProvider().removeListener(_listener); }

// Runs from the constructor, where there is no layout yet, and again for each sync report.
void ImportSuccessSheet::_build() {
    _syncing = syncStateProvider().state().isSyncing;
    if (QLayout* old = layout()) {
        while (QLayoutItem* item = old->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                // Deletion waits for the event loop, and hiding keeps the old widgets from showing
                // among the new ones until then. The layout itself goes at once, since the sheet
                // can take a new one only after that.
                widget->deleteLater();
            }
            delete item;
        }
        delete old;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);
    std::optional<ActionItem> spinner;
    if (_syncing) {
        ActionItem action;
        // The header gets a function that makes the spinner, not a finished widget; when no sync
        // is running there is no action at all.
        action.customView = [] {
            auto* indicator = new ZTActivityIndicator(base::theme().colorScheme.secondary, 8);
            indicator->setObjectName(QStringLiteral("ImportSuccessSpinner"));
            return static_cast<QWidget*>(indicator);
        };
        spinner = action;
    }
    column->addWidget(new SimpleSheetHeaderWidget(S::current().import_done_title(), std::nullopt, spinner, this));
    const QList<TileItem> tiles{
        TileItem{_syncing ? S::current().import_done_syncing() : S::current().import_done_synced(), std::nullopt,
                 ServerHostConfig::getResUrl(QStringLiteral("app/ic_import_success.svg"))},
        TileItem{S::current().import_done_manage_tip(), std::nullopt,
                 ServerHostConfig::getResUrl(QStringLiteral("app/ic_import_mana.svg"))},
    };
    for (const TileItem& tile : tiles) {
        auto* line = new TileTipsItemWidget(tile, this);
        line->setObjectName(QStringLiteral("ImportSuccessTile"));
        column->addWidget(line);
    }
    column->addSpacing(8);
    QPointer<ImportSuccessSheet> self(this);
    // Closing the route ends the wait in _showSuccess, which then leaves the preview.
    auto* done = new SimpleSheetConfirmButtonWidget(S::current().common_i_see(), [self] {
        if (self) OverlayRoute::closeRouteOf(self);
    }, std::nullopt, this);
    done->setObjectName(QStringLiteral("ImportSuccessDone"));
    column->addWidget(done);
}
