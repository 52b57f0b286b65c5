/*
 * Turns the budget list into plain chart inputs and builds the widget that draws them. buildChart
 * calls buildInputs just for a list with budgets; an empty one gets a widget of no height.
 */
#include "ui/home/budget/category/budget_category_compare_chart_builder.h"

#include <QWidget>
#include <algorithm>

#include "ui/home/budget/category/budget_category_compare_bar_widget.h"

BudgetCompareChartInputs BudgetCategoryCompareChartBuilder::buildInputs(const QList<UserBudget>& budgets) {
    BudgetCompareChartInputs in;
    for (int i = 0; i < budgets.size(); ++i) {
        const UserBudget& b = budgets.at(i);
        // Both bounds start at 0, so the range takes in 0: amounts of 30 and 100 give yMin 0, yMax
        // 100 and a gridStep of 20.
        in.yMax = std::max({in.yMax, b.used, b.money});
        in.yMin = std::min({in.yMin, b.used, b.money});
        const int x = i + 1;
        in.points.append(QPointF(x, b.used));
        in.points.append(QPointF(x, b.money));
        if (!in.categories.contains(x)) in.categories.insert(x, b.isTotal() ? std::nullopt : b.category);
    }
    in.gridStep = (in.yMax - in.yMin) / 5;
    return in;
}

QWidget* BudgetCategoryCompareChartBuilder::buildChart(QWidget* parent, const QList<UserBudget>& budgets) {
    if (budgets.isEmpty()) {
        auto* empty = new QWidget(parent);
        empty->setFixedHeight(0);
        return empty;
    }
    auto* view = new BudgetCategoryCompareChartBarWidget(buildInputs(budgets), parent);
    view->setMaximumHeight(220);
    return view;
}
