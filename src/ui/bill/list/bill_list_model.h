#pragma once

#include <QAbstractListModel>
#include <QList>
#include <functional>
#include <memory>

#include "bean/billlist/abs_range_bill_list.h"
#include "ui/bill/widget/bill_item_row.h"

// The rows of a bill list for a list view: the group headers and bills of
// a grouped list, or plain bills. It holds shared row handles only (no
// widgets, no texts); the delegate works a row out when it paints it.
class BillListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { RowKindRole = Qt::UserRole + 1, BillIdRole };
    // A row with neither group nor bill holds a widget of the page.
    enum RowKind { GroupRow = 0, BillRow = 1, WidgetRow = 2 };

    explicit BillListModel(QObject* parent = nullptr);

    // The rows of a grouped list (copied as handles; later changes of the
    // list show after the next setRows).
    void setRows(const RangeBillListBase& list);
    void setRows(QList<BillListRow> rows);
    // Plain bills without headers.
    void setBills(const QList<Bill>& bills);
    void clear();

    // The options of every bill row, or of each (by position and bill).
    void setRowOptions(BillItemRowOptions options);
    void setRowOptionsFor(std::function<BillItemRowOptions(int row, const Bill& bill)> options);
    BillItemRowOptions optionsAt(int row) const;
    // What a header's tap does.
    void setOnGroupClick(std::function<void(const AbsBillGroup& group)> onClick);
    const std::function<void(const AbsBillGroup&)>& onGroupClick() const { return _onGroupClick; }

    const BillListRow& rowAt(int row) const { return _rows.at(row); }
    const QList<BillListRow>& rows() const { return _rows; }
    // The bill row of a position (not for headers).
    BillItemRow billRowAt(int row) const;
    // The position of the first bill with the id; -1 for none.
    int rowOfBill(qint64 billId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<BillListRow> _rows;
    BillItemRowOptions _options;
    std::function<BillItemRowOptions(int, const Bill&)> _optionsFor;
    std::function<void(const AbsBillGroup&)> _onGroupClick;
};
