#pragma once

#include <QList>
#include <optional>
#include <utility>

#include "bean/filter/date_filter.h"
#include "bean/user_budget.h"

// A top-level category budget with the budgets of its subcategories, while a
// budget set is arranged.
class BudgetGroup {
public:
    UserBudget budget;
    std::optional<QList<UserBudget>> subBudgets;

    explicit BudgetGroup(UserBudget head) : budget(std::move(head)) {}

    // False unless b is a subcategory budget. A b that is one of
    // `subBudgets` itself takes its own limit and spent amount again;
    // any other b is appended.
    bool addSub(const UserBudget& b);
};

// The budgets of one period, in display order: the total budget, each
// top-level category budget followed by its subcategory budgets, then the
// subcategory budgets whose parent has none. The total limit never falls
// below the sum of the counted category limits.
class BudgetSetV2 {
public:
    DateFilter filter;
    QList<UserBudget> budgets;

    // An empty set of all time.
    BudgetSetV2() = default;
    explicit BudgetSetV2(const DateFilter& filter) : filter(filter) {}

    // Takes a copy of the list and arranges it.
    BudgetSetV2& refresh(const QList<UserBudget>& list);

    // The first total budget; null when there is none.
    UserBudget* getFullBudget();
    const UserBudget* getFullBudget() const;
    double getTotalCateLimit() const;
    bool hasSet() const { return !budgets.isEmpty(); }

    // Sets the total limit to the larger of `limit` and the counted category
    // limits, making b the total budget when there is none. False unless b is
    // a total budget.
    bool addFull(const UserBudget& b, double limit);
    // Sets, changes (limit above 0) or removes (limit 0 or below) the budget
    // of b's category, then arranges the set again. False unless b is a
    // category budget with a category.
    bool addCategory(UserBudget b, double limit);

    // (sum of limits, sum of spent) of the budgets of top-level categories
    // and of subcategories whose parent has no budget.
    static std::pair<double, double> getLimitAndUsedOfCategory(const QList<UserBudget>& list);

private:
    void _setup();
};
