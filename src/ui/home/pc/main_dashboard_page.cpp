/*
 * Stacks the cards of the desktop dashboard in one scrolling column and ties the budget card to
 * the home budget data. The constructor makes the summary, bar chart, category and budget entry
 * widgets once; a listener on the home budget provider then decides whether the budget card is
 * visible and whether its chart and table still have to be made. The listener works on this page,
 * so its id is kept and the destructor takes it off again.
 */
#include "ui/home/pc/main_dashboard_page.h"

#include <QVBoxLayout>

#include "home/home_budget_data_provider.h"
#include "core/theme/theme_helper.h"
#include "ui/home/budget/budget_category_compare_chart_widget.h"
#include "ui/home/budget/budget_category_list_table_widget.h"
#include "ui/home/budget/budget_entry_for_pc.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_dashboard.h"
#include "ui/home/dashboard/category_pie_chart_dashboard.h"
#include "ui/home/dashboard/summary/dashboard_summary_widget.h"
#include "ui/responsive/responsive_views.h"
#include "ui/widget/card_bg_widget.h"

MainDashBoardPage::MainDashBoardPage(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("mainDashBoardPage"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("mainDashBoardBody"));
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(12);
    _summary = new DashboardSummaryWidget(body);
    column->addWidget(_summary);
    _bars = new DailyBarChartDashBoard(body);
    column->addWidget(_bars);
    _pie = new CategoryPieChartDashBoard(body);
    column->addWidget(_pie);

    _budgetCard = new CardBgWidget(8, body);
    _budgetCard->setObjectName(QStringLiteral("homeBudgetCard"));
    auto* budgetColumn = new QVBoxLayout(_budgetCard);
    budgetColumn->setContentsMargins(16, 12, 16, 16);
    budgetColumn->setSpacing(12);
    // The entry loads the home budget set; the compare chart and the table
    // under it are made once there are budgets to show.
    _budget = new HomeBudgetWidgetPC(_budgetCard);
    budgetColumn->addWidget(_budget);
    column->addWidget(_budgetCard);
    // The first run that finds budgets adds the chart and then the table below the entry. Later
    // runs see _compare set and just switch the visibility, so both widgets stay once made, even
    // while the card is hidden.
    const auto showBudgetCard = [this, budgetColumn] {
        const auto& set = homeBudgetDataProvider().value();
        const bool shown = set && set->hasSet();
        if (shown && !_compare) {
            _compare = new BudgetCategoryCompareChart(_budgetCard);
            budgetColumn->addWidget(_compare);
            _table = new BudgetCategoryListTableWidget(_budgetCard);
            budgetColumn->addWidget(_table);
        }
        _budgetCard->setVisible(shown);
    };
    _budgetListener = homeBudgetDataProvider().addListener(showBudgetCard);
    // Sets the card's state from the data already there, without waiting for the next
    // notification.
    showBudgetCard();

    column->addWidget(new ResponsiveListFooter(false, body));
    column->addStretch(1);
    setWidget(body);
    viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns the body's background filling on by itself.
    body->setAutoFillBackground(false);
}

// The listener holds this page's pointer; left registered, it would run on a destroyed object.
MainDashBoardPage::~MainDashBoardPage() { homeBudgetDataProvider().removeListener(_budgetListener); }
