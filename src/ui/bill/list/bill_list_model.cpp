/*
 * Keeps the rows of a bill list and answers a view's questions about them by position. The setters
 * and clear all end in one setRows, which swaps the whole list inside a model reset. Row options
 * are kept apart from the rows, so changing them repaints the rows without a reset.
 */
#include "ui/bill/list/bill_list_model.h"

BillListModel::BillListModel(QObject* parent) : QAbstractListModel(parent) {}

void BillListModel::setRows(const RangeBillListBase& list) { setRows(list.items); }

void BillListModel::setRows(QList<BillListRow> rows) {
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
}

void BillListModel::setBills(const QList<Bill>& bills) {
    QList<BillListRow> rows;
    rows.reserve(bills.size());
    // A row gets its own copy of the bill and a null group, so later edits to the caller's list do
    // not reach the model.
    for (const Bill& b : bills) rows.append(BillListRow{nullptr, std::make_shared<Bill>(b)});
    setRows(std::move(rows));
}

void BillListModel::clear() { setRows(QList<BillListRow>()); }

void BillListModel::setRowOptions(BillItemRowOptions options) {
    _options = std::move(options);
    // optionsAt prefers the per-row function, so it must go or the new common options would not
    // show on bill rows.
    _optionsFor = {};
    if (!_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1));
}

void BillListModel::setRowOptionsFor(std::function<BillItemRowOptions(int, const Bill&)> options) {
    _optionsFor = std::move(options);
    // An empty list has no last row to name; the range would end at -1.
    if (!_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(_rows.size()) - 1));
}

BillItemRowOptions BillListModel::optionsAt(int row) const {
    if (_optionsFor && row >= 0 && row < _rows.size() && _rows.at(row).bill) return _optionsFor(row, *_rows.at(row).bill);
    return _options;
}

void BillListModel::setOnGroupClick(std::function<void(const AbsBillGroup&)> onClick) { _onGroupClick = std::move(onClick); }

// The row must exist and hold a bill, since the handle is dereferenced unchecked.
BillItemRow BillListModel::billRowAt(int row) const {
    return buildBillItemRow(row, *_rows.at(row).bill, optionsAt(row));
}

int BillListModel::rowOfBill(qint64 billId) const {
    for (int i = 0; i < _rows.size(); ++i)
        if (_rows.at(i).bill && _rows.at(i).bill->id == billId) return i;
    return -1;
}

// The list is flat: a row has no children, so a valid parent gets 0.
int BillListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant BillListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const BillListRow& r = _rows.at(index.row());
    switch (role) {
    case RowKindRole:
        return r.isGroup() ? GroupRow : r.bill ? BillRow : WidgetRow;
    case BillIdRole:
        return r.bill ? QVariant(r.bill->id) : QVariant();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (r.isGroup()) return r.group->getTitle();
        return r.bill ? QVariant(r.bill->getTitle()) : QVariant();
    default:
        return {};
    }
}
