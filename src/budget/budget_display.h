#pragma once

#include <QString>

class BudgetSetV2;
class UserBudget;

// The texts and ring figures of the budgets page.
namespace budget_display {

// A ring of a budget's use: the filled fraction (0 to 1), whether the limit
// is passed, the label ("Left" or "Exceeded") and the amount under it.
struct Ring {
    double ratio = 0;
    bool exceeded = false;
    QString label;
    QString amount;
};
Ring ring(double used, double limit);

// The total card's line: "Not Set", "Total:1,000.00" or
// "Total:1,000.00 | Expenses:250.00".
QString fullSummary(const BudgetSetV2& set);
// The category title's line: the recorded sum of the category limits, or
// the hint to set some.
QString categorySummary(const BudgetSetV2& set);
// A category row's second line: "Total:300.00", with " | 3Transactions"
// once it counts a bill.
QString categoryLine(const UserBudget& budget);
// The row's category name, "-" without a category.
QString categoryName(const UserBudget& budget);

}  // namespace budget_display
