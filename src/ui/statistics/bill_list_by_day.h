#pragma once

#include "ui/bill/list/abs_bill_list_by_filter_state.h"

class QPushButton;

// The bills of one day (the period) in the books, with a plain title row:
// the title with its count and, from five bills on, the sort button.
class BillListByDay : public AbsBillListByFilterState {
    Q_OBJECT
public:
    explicit BillListByDay(BillListFilterArgs args, QWidget* parent = nullptr);

    QString titleText() const override { return countedTitle(5); }
    QPushButton* sortButton() const { return _sortButton; }

protected:
    std::optional<QList<Bill>> loadFromDB() override;
    QWidget* buildTitle() override;

private:
    QPushButton* _sortButton = nullptr;
};
