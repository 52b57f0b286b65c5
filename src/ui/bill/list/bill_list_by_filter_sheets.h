#pragma once

#include <optional>

#include "bean/filter/category_filter.h"
#include "ui/bill/list/abs_bill_list_by_filter_state.h"

class QPushButton;

// The bills left out of income-and-expense totals (mode 1) or out of
// budgets (mode 2); with both totals set a two-segment control switches.
class BillListByBillFlag : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByBillFlag(BillListFilterArgs args, double notBudgetTotal, double notCountTotal,
                       std::optional<CategoryFilter> categoryFilter = std::nullopt, int initialTab = 0,
                       QWidget* parent = nullptr);

    int flagMode() const { return _flagMode; }
    // Segment 0: not counted; any other: not in budget. Reloads.
    void selectSegment(int segment);
    bool hasSegments() const { return _notCountTotal != 0 && _notBudgetTotal != 0; }
    QString titleText() const override;
    bool test(const Bill& bill) const;

protected:
    std::optional<QList<Bill>> loadFromDB() override;
    QWidget* buildTitle() override;

private:
    double _notBudgetTotal;
    double _notCountTotal;
    std::optional<CategoryFilter> _categoryFilter;
    int _flagMode = 1;
};

// Spending-like and reimbursable bills whose refunds exceed their amount.
class BillListByRefundDiff : public AbsBillListByFilterState {
    Q_OBJECT
public:
    explicit BillListByRefundDiff(BillListFilterArgs args, QWidget* parent = nullptr);
    static bool test(const Bill& bill);

protected:
    std::optional<QList<Bill>> loadFromDB() override;
};

// The bills with a fee (isFee) or with a coupon.
class BillListByTransfeeSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByTransfeeSheet(BillListFilterArgs args, bool isFee, QWidget* parent = nullptr);
    bool test(const Bill& bill) const;

protected:
    std::optional<QList<Bill>> loadFromDB() override;

private:
    bool _isFee;
};

// The bills of one type.
class BillListByTypeSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByTypeSheet(BillListFilterArgs args, int billType, QWidget* parent = nullptr);

protected:
    std::optional<QList<Bill>> loadFromDB() override;

private:
    int _billType;
};
