#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include "ui/home/budget/category/budget_category_compare_chart_builder.h"

class BarChartView;

// The compare bars: spent beside limit per budget, the grid every fifth of
// the range, the category names under the groups. Touching a group
// highlights it and shows what was spent, the budget and what is left or
// over.
class BudgetCategoryCompareChartBarWidget : public QWidget {
    Q_OBJECT
public:
    BudgetCategoryCompareChartBarWidget(BudgetCompareChartInputs inputs, QWidget* parent = nullptr);

    const BudgetCompareChartInputs& inputs() const { return _inputs; }
    BarChartView* chart() const { return _chart; }
    int touchedIndex() const;
    // The bottom label of each group.
    QStringList bottomLabels() const;

    // The three tooltip lines of a group spent s against limit b.
    static QString _buildTooltipItem(double spent, double limit);
    // The colour of a bar: the highlight colour in the touched group, else
    // the bar colour, or the empty colour for a value of 0.
    static QColor barColor(int bar, double value, bool touched);

private:
    BudgetCompareChartInputs _inputs;
    BarChartView* _chart = nullptr;
};
