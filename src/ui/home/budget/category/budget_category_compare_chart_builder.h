#pragma once

#include <QList>
#include <QMap>
#include <QPointF>
#include <optional>

#include "bean/category.h"
#include "bean/user_budget.h"

class QWidget;

// What the compare bar view draws, fixed by the builder.
struct BudgetCompareChartInputs {
    double yMax = 0;
    double yMin = 0;
    QList<QPointF> points;                          // per budget: (x, spent), then (x, limit)
    double gridStep = 0;                            // (yMax - yMin) / 5
    QMap<int, std::optional<Category>> categories;  // by x; none for the total budget
};

// Turns a budget set's list into the inputs of the compare bar view.
class BudgetCategoryCompareChartBuilder {
public:
    // x is 1 for the first budget, 2 for the second…; spent is the budget's
    // own used amount, limit its money.
    static BudgetCompareChartInputs buildInputs(const QList<UserBudget>& budgets);
    // An empty box for no budgets, else the bar view, at most 220 high.
    static QWidget* buildChart(QWidget* parent, const QList<UserBudget>& budgets);
};
