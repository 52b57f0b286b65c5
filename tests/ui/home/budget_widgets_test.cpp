// The home budget views: the phone card with its hide action, the desktop
// entry, the category table with its taps, and the compare chart, each
// standalone in a plain host, looked at in both themes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "home/budget_helper.h"
#include "home/home_budget_refresh_provider.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "support/run_events_until.h"
#include "ui/base/placeholder_page.h"
#include "ui/bill/list/bill_list_by_category_sheet.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/home/budget/budget_category_compare_chart_widget.h"
#include "ui/home/budget/budget_category_list_table_widget.h"
#include "ui/home/budget/budget_entry_for_mobile.h"
#include "ui/home/budget/budget_entry_for_pc.h"
#include "ui/home/budget/budget_progress_bar.h"
#include "ui/home/budget/category/budget_category_compare_bar_widget.h"
#include "ui/home/budget/category/budget_category_compare_chart_builder.h"
#include "ui/home/budget_dashboard_fixture.h"
#include "ui/home/pc/main_dashboard_page.h"
#include "ui/widget/zt_tap_surface.h"

namespace {

// Adds one June data set and a phone-width card. Nothing is seeded in SetUp, so a test that wants
// figures calls seedJune itself, before the widget loads.
class BudgetWidgetsTest : public BudgetDashboardFixture {
protected:
    // June: total 1000, Food 300 (spent 30 + 20 on Snacks), Travel 100 (spent 150).
    void seedJune() {
        saveBudgets({bdBudget(1, UserBudget::kFlagTotal, 1000, std::nullopt), bdBudget(2, UserBudget::kFlagCategory, 300, 10),
                     bdBudget(3, UserBudget::kFlagCategory, 100, 20)});
        // Bill 4 puts another 70 on Food, which makes 30 + 20 + 70 = 120 there and, with Travel's
        // 150, 270 for the month. Bills 2 and 4 fall on the clock's own day, so today's spending
        // is 20 + 70 = 90.
        saveBills({bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 3)), bdBill(2, 0, 20, cate(11), bdLocalSecs(2024, 6, 21, 9)),
                   bdBill(3, 0, 150, cate(20), bdLocalSecs(2024, 6, 5)), bdBill(4, 0, 70, cate(10), bdLocalSecs(2024, 6, 21, 10))});
    }
    // Makes a new card on a new page at each call. pushHost has already let the first load run
    // when this returns, so the labels can be read at once.
    BudgetEntryForMobile* phoneCard() { return pushHost(new BudgetEntryForMobile, 420, new QWidget); }
};

TEST_F(BudgetWidgetsTest, PhoneCardShowsTheMonthsFigures) {
    seedJune();
    BudgetEntryForMobile* card = phoneCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Monthly Budget"));
    // Used 270 of 1000 (the category budgets spent 120 + 150): 730 left over 10 days.
    EXPECT_EQ(card->leftLabel()->text(), QStringLiteral("Left:730.00 | Avg. Daily Left:73.00"));
    EXPECT_EQ(card->rightLabel()->text(), QStringLiteral("Total:1000.00"));
    // The bar shows the share that is left, 730 / 1000, not the share spent.
    EXPECT_NEAR(card->bar()->shownFraction(), 0.73, 1e-9);
    EXPECT_EQ(card->card()->accessibleName(), QStringLiteral("Total Budget Left:730.00  Total:1000.00"));
    for (bool dark : {false, true}) {
        setDark(dark);
        grabTo(card->parentWidget(), dark ? "budget_phone_card_dark" : "budget_phone_card_light");
    }
    // Back to the light theme before the tap, so the rest of the test does not run in whichever
    // theme the loop ended with.
    setDark(false);
    // A tap opens budget management for the set's period.
    QTest::mouseClick(card->card(), Qt::LeftButton, {}, QPoint(40, 20));
    flush();
    auto* page = qobject_cast<BudgetManagePage*>(nav()->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->presenter().period().getValue(), QStringLiteral("2024,6"));
}

// Nothing is seeded here. Having no budget is a different state from having the module switched
// off: the card stays on screen and says so, whereas the hide action removes it.
TEST_F(BudgetWidgetsTest, PhoneCardWithoutBudgetsSaysNotSet) {
    BudgetEntryForMobile* card = phoneCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Monthly Budget"));
    EXPECT_EQ(card->leftLabel()->text(), QStringLiteral("Not Set"));
    EXPECT_EQ(card->rightLabel()->text(), QStringLiteral("Not Set"));
    EXPECT_EQ(card->card()->accessibleName(), QStringLiteral("Total Budget Not Set"));
    grabTo(card->parentWidget(), "budget_phone_card_not_set");
}

TEST_F(BudgetWidgetsTest, HideActionTurnsTheModuleOffForTheBook) {
    seedJune();
    BdToasts toasts;
    ToastSink::install(&toasts);
    BudgetEntryForMobile* card = phoneCard();
    ASSERT_TRUE(card->isVisible());

    // Cancel only closes the sheet.
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    // The sheet is looked up by object name in the window, so its opening has to be processed
    // first.
    flush();
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("budgetHideCancel"));
    ASSERT_NE(cancel, nullptr);
    shot(QStringLiteral("budget_phone_hide_sheet"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    settle();
    EXPECT_TRUE(card->isVisible());
    // The switch is kept per book, and cancelling must leave the one for book -1 on.
    EXPECT_TRUE(budget_helper::enableBudgetEntry(-1));

    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    flush();
    auto* hide = window->findChild<QPushButton*>(QStringLiteral("budgetHideAction"));
    ASSERT_NE(hide, nullptr);
    QTest::mouseClick(hide, Qt::LeftButton);
    settle();
    EXPECT_FALSE(card->isVisible());
    // Hiding also empties the shared provider, so other views that read the set from it lose it
    // too, not just this card.
    EXPECT_FALSE(homeBudgetDataProvider().value());
    EXPECT_FALSE(budget_helper::enableBudgetEntry(-1));
    EXPECT_EQ(toasts.texts, QStringList{S::current().budget_entry_reenable_tip()});
    // A sheet that was merely hidden would still be found here; null means its button is really
    // gone from the window's object tree.
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("budgetHideAction")), nullptr);

    // A reload request keeps it hidden.
    homeBudgetRefreshProvider().increment();
    settle();
    // June's budgets are still in the database, so a reload that ignored the book's switch would
    // bring the card back.
    EXPECT_FALSE(card->isVisible());
    // The recorder lives on this test's stack, so the sink must let go of it before the function
    // returns.
    ToastSink::install(nullptr);
}

TEST_F(BudgetWidgetsTest, PeriodChangeReloadsTheCard) {
    seedJune();
    // The annual budget is saved beside June's, so the two titles and totals below show which
    // period was picked, not which rows exist.
    saveBudgets({bdBudget(9, UserBudget::kFlagTotal, 5000, std::nullopt, DateFilter::newYearFilter(2024))});
    BudgetEntryForMobile* card = phoneCard();
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Monthly Budget"));
    // Changing the period is enough to reload the card; no refresh request is sent here.
    homeTimeProvider().set(DateFilter::newYearFilter(2024));
    settle();
    EXPECT_EQ(card->titleLabel()->text(), QStringLiteral("Annual Budget"));
    EXPECT_EQ(card->rightLabel()->text(), QStringLiteral("Total:5000.00"));
    // Last month has no budgets and no fallback.
    homeTimeProvider().set(DateFilter::create(2024, 5));
    settle();
    EXPECT_EQ(card->leftLabel()->text(), QStringLiteral("Not Set"));
}

TEST_F(BudgetWidgetsTest, DesktopEntryTodayAndTotalCards) {
    seedJune();
    // This list leaves out Travel's 150 on purpose of contrast: its bills add up to 120, yet the
    // total card below says 270. The used figure therefore comes from the saved bills, not from
    // the published list.
    publishHome({bdBill(2, 0, 20, cate(11), bdLocalSecs(2024, 6, 21, 9)), bdBill(4, 0, 70, cate(10), bdLocalSecs(2024, 6, 21, 10)),
                 bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 3))},
                DateFilter::create(2024, 6));
    auto* entry = pushHost(new HomeBudgetWidgetPC, 700, new QWidget);
    ASSERT_TRUE(entry->isVisible());
    ASSERT_TRUE(entry->figures());
    // Allowance 73.00; today spent 90: nothing left today.
    EXPECT_DOUBLE_EQ(*entry->figures()->allowance, 73);
    // 73 - 90 would be -17; the figure stops at 0 instead of going negative.
    EXPECT_DOUBLE_EQ(entry->figures()->todayLeft, 0);
    ASSERT_NE(entry->todayCard(), nullptr);
    EXPECT_DOUBLE_EQ(entry->todayCard()->bar()->shownFraction(), 0);
    QStringList labels;
    for (auto* item : entry->totalCard()->findChildren<SubBudgetItemWidget*>()) labels << item->label() + "=" + item->value();
    EXPECT_EQ(labels, (QStringList{"Used=270.00", "Left=730.00", "Total=1000.00"}));
    EXPECT_FALSE(entry->rangeLabel()->isVisible());

    // Last month: no allowance, the total card alone.
    homeTimeProvider().set(DateFilter::create(2024, 5));
    saveBudgets({bdBudget(7, UserBudget::kFlagTotal, 100, std::nullopt, DateFilter::create(2024, 5))});
    // The period change may have started a load before this budget was saved, so another one has
    // to be asked for.
    homeBudgetRefreshProvider().increment();
    settle();
    ASSERT_TRUE(entry->isVisible());
    // On 21 June no day of May remains to spread the rest over, so the card for today is dropped
    // altogether, not shown with zeros.
    EXPECT_EQ(entry->todayCard(), nullptr);
    ASSERT_NE(entry->totalCard(), nullptr);
    // The host is 700 wide less two margins of 12, which leaves 676. More than 600 means the total
    // card has taken over the room of the missing one.
    EXPECT_GT(entry->totalCard()->width(), 600);
}

TEST_F(BudgetWidgetsTest, CategoryTableRowsAndTaps) {
    seedJune();
    BudgetSetV2 set(DateFilter::create(2024, 6));
    // The seeded budgets carry no spending. It is there after refresh, so the bills have to be
    // saved before this call.
    set.refresh(UserBudgetDao().listByDateFilter(QStringLiteral("u1"), Book(-1, QStringLiteral("u1")), DateFilter::create(2024, 6)));
    QList<qint64> tapped;
    // Records the category of each tapped budget. The rows keep a callback that refers to the
    // local list, so they must not be tapped after it is gone.
    const auto rows = BudgetCategoryTableModel::buildRows(set, [&](const UserBudget& b) { tapped << b.cateid.value_or(0); });
    QStringList texts;
    for (const auto& row : rows) {
        QStringList cells;
        for (const BudgetTableCell& c : row) cells << c.text;
        texts << cells.join('|');
    }
    // Row 0 is the header and the last row the total, with the categories between them. Food
    // counts 3 bills because the one on its child Snacks is included, and Travel's 100 - 150 stays
    // negative here.
    EXPECT_EQ(texts, (QStringList{"Category|Bill count|Budgets|Actual Expense|Left", "Food|3|300.00|120.00|180.00",
                                  "Travel|1|100.00|150.00|-50.00", "Total Budget|4|1000.00|270.00|730.00"}));
    const QColor spend = base::getBillColor(0, false, base::theme().textMain);
    // Column 4 is what is left. Only the overspent Travel row gets the spending colour; Food, with
    // 180 left, sets no colour of its own.
    EXPECT_EQ(rows.at(2).at(4).color, spend);
    EXPECT_FALSE(rows.at(1).at(4).color);
    EXPECT_TRUE(rows.first().first().bold);
    EXPECT_TRUE(rows.last().first().bold);
    EXPECT_FALSE(rows.first().at(2).onTap);
    EXPECT_FALSE(rows.last().at(2).onTap);
    // The tap is on the expense cell, not the name, and still reports the row's budget.
    rows.at(2).at(3).onTap();
    EXPECT_EQ(tapped, QList<qint64>{20});

    // A budget whose category is missing shows "-" and takes no taps.
    UserBudget orphan = bdBudget(5, UserBudget::kFlagCategory, 50, 99);
    BudgetSetV2 withOrphan(DateFilter::create(2024, 6));
    // The budgets are put in directly, without refresh, so the orphan keeps its unset category. Id
    // 99 is not among the fixture's categories.
    withOrphan.budgets = {bdBudget(1, UserBudget::kFlagTotal, 1000, std::nullopt), orphan};
    auto* table = new BudgetCategoryListTableWidget;
    pushHost(table, 700, new QWidget);
    // Standing alone, the table does not load a set itself. It stays hidden until one is put into
    // the provider.
    EXPECT_FALSE(table->isVisible());
    homeBudgetDataProvider().set(std::make_shared<const BudgetSetV2>(withOrphan));
    settle();
    ASSERT_TRUE(table->isVisible());
    EXPECT_EQ(table->model()->rows().at(1).at(0).text, QStringLiteral("-"));
    table->tapCell(1, 0);
    flush();
    EXPECT_EQ(window->findChild<BillListByCategorySheet*>(), nullptr);

    // A category row opens the category's bills of the home period.
    homeBudgetDataProvider().set(std::make_shared<const BudgetSetV2>(set));
    settle();
    // Model row 0 is the header, so this tap must open nothing, even though the set now holds
    // proper categories.
    table->tapCell(0, 0);
    flush();
    EXPECT_EQ(window->findChild<BillListByCategorySheet*>(), nullptr);
    // Goes through a real mouse event instead of tapCell. visualRect gives viewport coordinates,
    // so the click is sent to the viewport. Row 1, column 2 is Food's budget cell.
    QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {},
                      table->view()->visualRect(table->model()->index(1, 2)).center());
    settle();
    auto* sheet = window->findChild<BillListByCategorySheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->titleText(), QStringLiteral("Food"));
    QList<qint64> ids;
    for (const Bill& b : sheet->items()) ids << b.id;
    // Sorted because the test is about which bills are listed, not their order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 4}));  // Snacks is under Food
    shot(QStringLiteral("budget_category_sheet"));
}

TEST_F(BudgetWidgetsTest, CompareChartInputsAndTooltips) {
    UserBudget total = bdBudget(1, UserBudget::kFlagTotal, 500, std::nullopt);
    // The spending is set by hand, so the builder is tested on plain values with no saved bills
    // involved.
    total.used = 320;
    const BudgetCompareChartInputs in = BudgetCategoryCompareChartBuilder::buildInputs({total});
    // One budget gives two points at the same x, first the amount spent and then the limit.
    EXPECT_EQ(in.points, (QList<QPointF>{{1, 320}, {1, 500}}));
    EXPECT_DOUBLE_EQ(in.yMax, 500);
    EXPECT_DOUBLE_EQ(in.yMin, 0);
    // The step is a fifth of the axis range: (500 - 0) / 5 = 100.
    EXPECT_DOUBLE_EQ(in.gridStep, 100);
    // A total budget has no category, so its entry is empty and a reader must check before using
    // it.
    EXPECT_FALSE(in.categories.value(1));

    // Under, over and exactly on the limit. Spending equal to the limit counts as "Left 0.00", not
    // as over, and an overrun is written as a positive amount.
    struct Tip {
        double spent, limit;
        QString text;
    } const tips[] = {
        {320, 500, QStringLiteral("Spent 320.00\nBudget 500.00\nLeft 180.00")},
        {130, 100, QStringLiteral("Spent 130.00\nBudget 100.00\nOver 30.00")},
        {100, 100, QStringLiteral("Spent 100.00\nBudget 100.00\nLeft 0.00")},
    };
    for (const Tip& t : tips) EXPECT_EQ(BudgetCategoryCompareChartBarWidget::_buildTooltipItem(t.spent, t.limit), t.text);
    const QColor hint30 = chart_support::emptyColor();
    // A zero amount takes the empty colour here, while 10 takes the bill colour. The third call
    // shows that a zero does not lead to the empty colour in every case.
    EXPECT_EQ(BudgetCategoryCompareChartBarWidget::barColor(0, 0, false), hint30);
    EXPECT_EQ(BudgetCategoryCompareChartBarWidget::barColor(0, 10, false), base::getBillColor(0, false, base::theme().textMain));
    EXPECT_EQ(BudgetCategoryCompareChartBarWidget::barColor(1, 0, true), base::getBillColor(1, true, base::theme().textMain));
    // A negative amount lowers the minimum and widens the step.
    UserBudget odd = bdBudget(2, UserBudget::kFlagCategory, 100, 10);
    odd.used = -50;
    odd.category = cate(10);
    const auto two = BudgetCategoryCompareChartBuilder::buildInputs({total, odd});
    EXPECT_DOUBLE_EQ(two.yMin, -50);
    // The range now runs from -50 to 500, so the step is 550 / 5 = 110.
    EXPECT_DOUBLE_EQ(two.gridStep, 110);
    EXPECT_EQ(two.categories.value(2)->name, QStringLiteral("Food"));
}

TEST_F(BudgetWidgetsTest, CompareChartTouchAndEmptyCases) {
    auto* chart = new BudgetCategoryCompareChart;
    pushHost(chart, 700, new QWidget);
    EXPECT_FALSE(chart->isVisible());
    // A set without budgets is treated like no set at all: the chart stays hidden in both cases.
    homeBudgetDataProvider().set(std::make_shared<const BudgetSetV2>(DateFilter::create(2024, 6)));
    flush();
    EXPECT_FALSE(chart->isVisible());

    // Saving alone does not reach the chart. The set has to be read, refreshed and put into the
    // provider before it shows.
    seedJune();
    BudgetSetV2 set(DateFilter::create(2024, 6));
    set.refresh(UserBudgetDao().listByDateFilter(QStringLiteral("u1"), Book(-1, QStringLiteral("u1")), DateFilter::create(2024, 6)));
    homeBudgetDataProvider().set(std::make_shared<const BudgetSetV2>(set));
    settle();
    ASSERT_TRUE(chart->isVisible());
    BudgetCategoryCompareChartBarWidget* bars = chart->barWidget();
    ASSERT_NE(bars, nullptr);
    EXPECT_LE(bars->height(), 220);
    // The total comes first and has no category name, hence the empty label. Groups are therefore
    // 0 for the total, 1 for Food and 2 for Travel.
    EXPECT_EQ(bars->bottomLabels(), (QStringList{"", "Food", "Travel"}));
    BarChartView* view = bars->chart();
    EXPECT_EQ(view->valueLabels().first(), QString());
    EXPECT_EQ(bars->touchedIndex(), -1);
    EXPECT_TRUE(view->tooltipShown().isEmpty());

    // Hover over the third group: its tooltip, inside the chart.
    const QPointF top = view->groupTop(2);
    // Four pixels below the top puts the pointer inside the group, clear of rounding at its upper
    // edge.
    QTest::mouseMove(view->viewport(), QPoint(int(top.x()), int(top.y()) + 4));
    flush();
    EXPECT_EQ(bars->touchedIndex(), 2);
    EXPECT_EQ(view->tooltipShown(), QStringLiteral("Spent 150.00\nBudget 100.00\nOver 50.00"));
    auto* tip = view->findChild<QLabel*>(QStringLiteral("chartTooltip"));
    ASSERT_NE(tip, nullptr);
    // Travel is the last group, near the chart's right side, where a tooltip could most easily run
    // over the edge.
    EXPECT_TRUE(view->rect().contains(tip->geometry())) << tip->geometry().x() << "," << tip->geometry().y();
    EXPECT_LE(tip->width(), 120);
    for (bool dark : {false, true}) {
        setDark(dark);
        shot(dark ? QStringLiteral("budget_compare_chart_dark") : QStringLiteral("budget_compare_chart_light"));
    }
    // Outside every group: no highlight.
    QTest::mouseMove(view->viewport(), QPoint(2, 2));
    flush();
    EXPECT_EQ(bars->touchedIndex(), -1);
    EXPECT_TRUE(view->tooltipShown().isEmpty());
    // Keyboard: Right touches the first group, Escape clears.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    // With nothing touched the index is -1, so the first press of Right lands on 0, the total.
    EXPECT_EQ(bars->touchedIndex(), 0);
    EXPECT_EQ(view->tooltipShown(), QStringLiteral("Spent 270.00\nBudget 1000.00\nLeft 730.00"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(bars->touchedIndex(), -1);
}

TEST_F(BudgetWidgetsTest, DesktopBudgetCardInTheDashboardColumn) {
    seedJune();
    // The same bills that seedJune saved, plus an income bill of 3000 that is only in the
    // published list.
    publishHome({bdBill(2, 0, 20, cate(11), bdLocalSecs(2024, 6, 21, 9)), bdBill(4, 0, 70, cate(10), bdLocalSecs(2024, 6, 21, 10)),
                 bdBill(3, 0, 150, cate(20), bdLocalSecs(2024, 6, 5)), bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 3)),
                 bdBill(5, 1, 3000, cate(30), bdLocalSecs(2024, 6, 10))},
                DateFilter::create(2024, 6));
    // Each width gets a page and dashboard of its own, pushed on top of the one before.
    for (int width : {700, 420}) {
        auto* page = new QWidget;
        // grab draws the page itself, so the fixed height of 1500 can show more of the column than
        // fits in the window.
        page->setFixedSize(width, 1500);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* dash = new MainDashBoardPage(page);
        column->addWidget(dash);
        nav()->push(page);
        settle();
        // The budget set loads in the background: wait for it.
        ASSERT_TRUE(runEventsUntil([dash] { return dash->budgetCard()->isVisible(); }));
        ASSERT_NE(dash->compareChart(), nullptr);
        ASSERT_NE(dash->budgetTable(), nullptr);
        // The card being visible does not prove that its parts are, so each one is checked
        // separately.
        ASSERT_TRUE(dash->budgetEntry()->isVisible());
        ASSERT_TRUE(dash->compareChart()->isVisible());
        ASSERT_TRUE(dash->budgetTable()->isVisible());
        for (bool dark : {false, true}) {
            setDark(dark);
            grabTo(page, QStringLiteral("dashboard_budget_%1_%2").arg(width).arg(dark ? "dark" : "light"));
        }
        // The theme outlasts the loop body, so the next width would otherwise be built in the dark
        // one.
        setDark(false);
    }
}

}  // namespace
