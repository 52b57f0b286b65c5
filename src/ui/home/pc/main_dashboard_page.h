#pragma once

#include <QScrollArea>

class DashboardSummaryWidget;
class DailyBarChartDashBoard;
class CategoryPieChartDashBoard;
class HomeBudgetWidgetPC;
class BudgetCategoryCompareChart;
class BudgetCategoryListTableWidget;

// The desktop home's dashboard column, scrolling: the summary tiles, the
// bar chart card, the category card, and one budget card holding the
// desktop budget entry, the compare chart and the category table (hidden
// while the home budget set has no budgets; the chart and the table are made
// when it first has some), then the list footer.
class MainDashBoardPage : public QScrollArea {
    Q_OBJECT
public:
    explicit MainDashBoardPage(QWidget* parent = nullptr);
    ~MainDashBoardPage() override;

    DashboardSummaryWidget* summary() const { return _summary; }
    DailyBarChartDashBoard* barChart() const { return _bars; }
    CategoryPieChartDashBoard* pieCard() const { return _pie; }
    HomeBudgetWidgetPC* budgetEntry() const { return _budget; }
    // Null until the budget card has first been shown.
    BudgetCategoryCompareChart* compareChart() const { return _compare; }
    BudgetCategoryListTableWidget* budgetTable() const { return _table; }
    QWidget* budgetCard() const { return _budgetCard; }

private:
    DashboardSummaryWidget* _summary = nullptr;
    DailyBarChartDashBoard* _bars = nullptr;
    CategoryPieChartDashBoard* _pie = nullptr;
    QWidget* _budgetCard = nullptr;
    HomeBudgetWidgetPC* _budget = nullptr;
    BudgetCategoryCompareChart* _compare = nullptr;
    BudgetCategoryListTableWidget* _table = nullptr;
    int _budgetListener = 0;
};
