/*
 * Joins two widget-bearing head rows and a bill result into one scrolling list. The outer model
 * stores no bills itself: it shifts row numbers by kHeadRows and forwards to an inner bill model.
 * The delegate and tapRow make the same shift through billIndex before they ask that inner model
 * about a row. Head row heights come from the widgets set on them, so a change of width has to be
 * announced through headRowsChanged.
 */
#include "ui/search/search_result_list.h"

#include <QPainter>
#include <QScrollBar>

#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "ui/bill/bill_page_links.h"
#include "ui/bill/bill_preview_sheet.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/widget/list_view_keys.h"

SearchResultModel::SearchResultModel(QObject* parent) : QAbstractListModel(parent), _bills(new BillListModel(this)) {
    BillItemRowOptions options;
    options.fullDate = true;
    options.showDate = true;
    _bills->setRowOptions(options);
}

// Swaps the bills by removing the old rows and inserting the new ones. A model reset would make
// the view drop its index widgets, and with them the two head rows' content. With 5 old and 3 new
// bills, rows 2 to 6 go and rows 2 to 4 come. The inserted range is counted from list.items, so
// setRows has to yield one row per item.
void SearchResultModel::setResult(const RangeBillListBase& list) {
    const int old = _bills->rowCount();
    if (old > 0) {
        // The inner model must change between the begin and end calls, because rowCount reads it
        // live. Without old rows the range would be 2 to 1, which Qt does not accept, hence the
        // check above.
        beginRemoveRows(QModelIndex(), kHeadRows, kHeadRows + old - 1);
        _bills->clear();
        endRemoveRows();
    }
    if (list.items.isEmpty()) return;
    beginInsertRows(QModelIndex(), kHeadRows, kHeadRows + int(list.items.size()) - 1);
    _bills->setRows(list);
    endInsertRows();
}

// Outer row 2 is inner row 0; a head row gives an invalid index.
QModelIndex SearchResultModel::billIndex(int row) const {
    return row >= kHeadRows ? _bills->index(row - kHeadRows) : QModelIndex();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kHeadRows + _bills->rowCount();
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < kHeadRows) return QVariant();
    return _bills->data(billIndex(index.row()), role);
}

SearchResultDelegate::SearchResultDelegate(QListView* view) : BillItemDelegate(view, view), _list(view) {}

namespace {

bool searchRowBroken(const BillListModel* bills, int row) {
    const BillListRow& r = bills->rowAt(row);
    return !r.group && !r.bill;
}

}  // namespace

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // An index from another model, such as a proxy, cannot be shifted and goes to the base
    // delegate as it is.
    const auto* model = qobject_cast<const SearchResultModel*>(index.model());
    if (!model) return BillItemDelegate::sizeHint(option, index);
    if (index.row() < SearchResultModel::kHeadRows) {
        QWidget* widget = _list ? _list->indexWidget(index) : nullptr;
        // Until a widget is set on the head row it takes no height.
        if (!widget) return QSize(0, 0);
        // The height of wrapping content depends on the width, so it is asked for at the current
        // viewport width.
        const int width = _list->viewport()->width();
        return QSize(0, widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height());
    }
    const QModelIndex inner = model->billIndex(index.row());
    if (searchRowBroken(model->bills(), inner.row())) return QSize(0, kErrorRowHeight);
    // The base delegate gets the inner index, so it sees the bill model and not the wrapper.
    return BillItemDelegate::sizeHint(option, inner);
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const SearchResultModel*>(index.model());
    if (!model) return BillItemDelegate::paint(painter, option, index);
    if (index.row() < SearchResultModel::kHeadRows) return;
    const QModelIndex inner = model->billIndex(index.row());
    if (searchRowBroken(model->bills(), inner.row())) {
        // The view paints its rows with one painter, so the white pen must not leak into the next
        // row.
        painter->save();
        const QRect strip = cardRect(option.rect, horizontalInset());
        painter->fillRect(strip, QColor(0xe5, 0x39, 0x35));
        painter->setPen(Qt::white);
        painter->drawText(strip, Qt::AlignCenter, QStringLiteral("Data error"));
        painter->restore();
        return;
    }
    BillItemDelegate::paint(painter, option, inner);
}

SearchResultListView::SearchResultListView(QWidget* parent)
    : QListView(parent), _model(new SearchResultModel(this)), _delegate(new SearchResultDelegate(this)) {
    setObjectName(QStringLiteral("SearchResultList"));
    setModel(_model);
    setItemDelegate(_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setUniformItemSizes(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"
                                 "QListView::item:selected { background: transparent; }"));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { tapRow(index.row()); });
    installRowActivationKeys(this, [this](int row) { tapRow(row); });
}

void SearchResultListView::tapRow(int row) {
    // Keeps head rows and rows past the end away from rowAt, which takes an inner row number.
    if (row < SearchResultModel::kHeadRows || row >= _model->rowCount()) return;
    const int inner = _model->billIndex(row).row();
    const BillListRow& r = _model->bills()->rowAt(inner);
    // Month headers and broken rows carry no bill, so a tap on them does nothing.
    if (!r.bill) return;
    const BillItemRow item = _model->bills()->billRowAt(inner);
    if (item.opensPack) BillPageLinks::current().openBaoxiaoPack(this, item.bill);
    else openBillPreview(this, item.bill, true, item.options.editable);
}

void SearchResultListView::headRowsChanged() {
    // The view lays its items out again on this signal and so asks sizeHint for the new heights.
    Q_EMIT _delegate->sizeHintChanged(_model->index(SearchResultModel::kKeywordRow));
    Q_EMIT _delegate->sizeHintChanged(_model->index(SearchResultModel::kSummaryRow));
}

void SearchResultListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    headRowsChanged();
}
