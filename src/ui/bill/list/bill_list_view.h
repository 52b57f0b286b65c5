#pragma once

#include <QListView>
#include <functional>

class Bill;
class BillItemDelegate;
class BillListModel;
struct BillItemRow;

// A list of bill rows: a BillListModel painted by a BillItemDelegate. A tap
// (or Enter) on a bill opens its preview sheet, or the pack page of a
// combined reimbursement; a tap on a row's check box goes to its check
// callbacks; a tap on a header runs the model's header action.
class BillListView : public QListView {
    Q_OBJECT
public:
    explicit BillListView(QWidget* parent = nullptr);

    BillListModel* billModel() const { return _model; }
    BillItemDelegate* billDelegate() const { return _delegate; }
    // Replaces what a tap on a bill does.
    void setOnBillTap(std::function<void(const BillItemRow& row)> onTap);
    // Grows to the height of its rows instead of scrolling (for short lists
    // inside a scrolling page).
    void setShrinkWrap(bool shrinkWrap);

    // What a tap at the row does, as a mouse tap would.
    void tapRow(int row, bool onCheckBox = false);

    QSize sizeHint() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void updateShrinkHeight();

    BillListModel* _model;
    BillItemDelegate* _delegate;
    std::function<void(const BillItemRow&)> _onTap;
    bool _shrinkWrap = false;
};
