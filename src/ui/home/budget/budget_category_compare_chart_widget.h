#pragma once

#include <QWidget>

class QVBoxLayout;
class BudgetCategoryCompareChartBarWidget;

// The compare chart of the home budget set on the desktop dashboard: spent
// beside limit for every budget, the total first. Reads the shared budget
// set only; nothing (no space) while there are no budgets.
class BudgetCategoryCompareChart : public QWidget {
    Q_OBJECT
public:
    explicit BudgetCategoryCompareChart(QWidget* parent = nullptr);
    ~BudgetCategoryCompareChart() override;

    // The bar view shown now; null while nothing shows.
    BudgetCategoryCompareChartBarWidget* barWidget() const;

private:
    void build();

    QVBoxLayout* _column = nullptr;
    QWidget* _content = nullptr;
    int _listener = 0;
};
