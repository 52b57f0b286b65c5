/*
 * Shows a bar chart built from the shared budget set and makes it anew whenever that provider
 * notifies. The constructor registers the listener and then builds once by itself, so a set loaded
 * earlier shows at once.
 */
#include "ui/home/budget/budget_category_compare_chart_widget.h"

#include <QVBoxLayout>

#include "home/home_budget_data_provider.h"
#include "ui/home/budget/category/budget_category_compare_bar_widget.h"
#include "ui/home/budget/category/budget_category_compare_chart_builder.h"

BudgetCategoryCompareChart::BudgetCategoryCompareChart(QWidget* parent) : QWidget(parent) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _listener = homeBudgetDataProvider().addListener([this] { build(); });
    build();
}

BudgetCategoryCompareChart::~BudgetCategoryCompareChart() {
    homeBudgetDataProvider().removeListener(_listener);
    homeBudgetDataProvider().dropWhenUnwatched();
}

BudgetCategoryCompareChartBarWidget* BudgetCategoryCompareChart::barWidget() const {
    return qobject_cast<BudgetCategoryCompareChartBarWidget*>(_content);
}

void BudgetCategoryCompareChart::build() {
    // The old view goes first, which also takes it out of the layout. The null keeps barWidget()
    // from casting a dead pointer when the method returns early below.
    delete _content;
    _content = nullptr;
    const std::shared_ptr<const BudgetSetV2>& set = homeBudgetDataProvider().value();
    if (!set || !set->hasSet()) {
        setVisible(false);
        return;
    }
    _content = BudgetCategoryCompareChartBuilder::buildChart(this, set->budgets);
    _column->addWidget(_content);
    setVisible(true);
}
