// The desktop dashboards: the summary tiles, the bar chart card with its
// daily, monthly and all-time charts, the category card with its top five,
// and the whole column with data and empty, in both themes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "bean/stat/base_stat.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "stat/stat_filter_providers.h"
#include "ui/base/placeholder_page.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/chart/chart_builders.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/chart/pie_chart_view.h"
#include "ui/home/budget_dashboard_fixture.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_daily.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_dashboard.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_monthly.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_yearly.h"
#include "ui/home/dashboard/category_pie_chart_dashboard.h"
#include "ui/home/dashboard/category_stat_item_widget_simple.h"
#include "ui/home/dashboard/summary/dashboard_summary_widget.h"
#include "ui/home/pc/main_dashboard_page.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/widget/switch_button.h"

namespace {

// Feeds the dashboard cards hand-made bill lists and compares what they draw with numbers worked
// out beforehand. Most tests turn bills into a HomePageDataList with listOf, then either hand it
// straight to a chart's static helpers or set it on homeDataProvider, which the cards listen to.
// After a change to a provider or a click, flush has to run before the card is read, since the
// cards are checked in their refreshed state. The helpers build bills in June 2024 and earlier, so
// expected sums and bar positions can be checked by hand.
class DashboardWidgetsTest : public BudgetDashboardFixture {
protected:
    // The same filter goes to the constructor and to refresh, so the list's period and its bills
    // agree. The shared pointer is what homeDataProvider takes.
    static std::shared_ptr<HomePageDataList> listOf(const QList<Bill>& bills, const DateFilter& filter) {
        auto list = std::make_shared<HomePageDataList>(filter);
        list->refresh(bills, filter);
        return list;
    }
    // One spending bill on the 15th of each month, going back from June 2024.
    static QList<Bill> monthlyBills(int months, int step = 1) {
        QList<Bill> bills;
        QDate d(2024, 6, 15);
        for (int i = 0; i < months; ++i, d = d.addMonths(-step))
            bills << bdBill(100 + i, 0, 10 + i, cate(10), QDateTime(d, QTime(12, 0)).toSecsSinceEpoch());
        return bills;
    }
    // n spending categories with falling amounts and one income category.
    static QList<Bill> categoryBills(int n) {
        QList<Bill> bills;
        for (int i = 0; i < n; ++i) {
            Category c = bdCategory(200 + i, QStringLiteral("Cat%1").arg(i));
            bills << bdBill(300 + i, 0, 100 - i * 10, c, bdLocalSecs(2024, 6, 1 + i));
        }
        return bills;
    }
};

// Going back from June 2024, 24 months end in July 2022 and 25 months in June 2022. Both touch
// three calendar years, so the change of chart depends on the number of months with entries and
// not on the number of years. The last case has bills in June 2024 and June 2023: two years, but
// only two months.
TEST_F(DashboardWidgetsTest, AllTimeChartSwitchesToYearsAt25Months) {
    struct Case {
        const char* name;
        int months, step;
        qsizetype monthEntries, yearEntries;
        bool years;
    } const cases[] = {
        {"24 months", 24, 1, 24, 3, false},
        {"25 months", 25, 1, 25, 3, true},
        {"March of two years", 2, 12, 2, 2, false},
    };
    for (const Case& c : cases) {
        const auto list = listOf(monthlyBills(c.months, c.step), DateFilter());
        const auto e = HomePageBarChartYearly::collect(*list);
        EXPECT_EQ(e.months.size(), c.monthEntries) << c.name;
        EXPECT_EQ(e.years.size(), c.yearEntries) << c.name;
        EXPECT_EQ(HomePageBarChartYearly::useYearChart(e), c.years) << c.name;
        HomePageBarChartYearly chart(*list);
        EXPECT_EQ(chart.showsYears(), c.years) << c.name;
        // The month chart has twelve groups however many months were collected, so 24 entries
        // still give 12. The year chart has one group per year.
        EXPECT_EQ(chart.chart()->groups().size(), c.years ? c.yearEntries : 12) << c.name;
    }
    // June twice: the month chart draws the first entry in list order (2024).
    const auto twice = listOf(monthlyBills(2, 12), DateFilter());
    const auto groups = MonthChartBuilderBar::buildGroups(HomePageBarChartYearly::collect(*twice).months, chart_mode::kBoth);
    // Groups count from 0, so June is at 5. The values are spending, then income. June 2023 has
    // 11, which is neither added to the 10 of June 2024 nor drawn in its place.
    EXPECT_EQ(groups.at(5).values, (QList<double>{10, 0}));
    // The year entries add up their months.
    const auto e = HomePageBarChartYearly::collect(*listOf(monthlyBills(25), DateFilter()));
    // Years come newest first.
    EXPECT_EQ(e.years.first().year, 2024);
    // January to June 2024 hold 15 down to 10, which makes 75.
    EXPECT_DOUBLE_EQ(e.years.first().statSet.totalSpend(), 10 + 11 + 12 + 13 + 14 + 15);
}

// The cases sit on both sides of each limit. Up to 12 years the gap is 3, from 13 to 30 it is 2,
// and from 31 on it is 1 with bars half as wide. The radius shrinks with the bar and stays a
// quarter of its width: 3 of 12, then 1.5 of 6.
TEST_F(DashboardWidgetsTest, YearlyOptionsByNumberOfYears) {
    struct Case {
        int years;
        double space, width, radius;
    } const cases[] = {{3, 3, 12, 3}, {12, 3, 12, 3}, {13, 2, 12, 3}, {30, 2, 12, 3}, {31, 1, 6, 1.5}};
    for (const Case& c : cases) {
        const ChartConfigs o = HomePageBarChartYearly::yearlyConfigs(c.years);
        EXPECT_EQ(o.space, c.space) << c.years;
        EXPECT_EQ(o.barWidth, c.width) << c.years;
        EXPECT_EQ(o.topRadius, c.radius) << c.years;
        EXPECT_FALSE(o.showLeftTitle);
        EXPECT_EQ(o.aspectRatio, 3.5);
    }
    const ChartConfigs daily = HomePageBarChartDaily::chartConfigs();
    EXPECT_EQ((QList<double>{daily.space, daily.barWidth, daily.topRadius}), (QList<double>{1, 5, 1.5}));
}

// Checks that days without bills still get a bar group, so that a group's index can be read as its
// distance from the first day of the period.
TEST_F(DashboardWidgetsTest, DailyChartHasEveryDayOfTheBookMonth) {
    const QList<Bill> bills{bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 3)), bdBill(2, 1, 50, cate(30), bdLocalSecs(2024, 6, 3)),
                            bdBill(3, 0, 5, cate(10), bdLocalSecs(2024, 6, 10)), bdBill(4, 0, 7, cate(10), bdLocalSecs(2024, 6, 30, 23))};
    const auto list = listOf(bills, DateFilter::create(2024, 6));
    const QList<DayStat> days = HomePageBarChartDaily::dayStats(*list);
    // Four bills make three day entries, because the spending and the income of 3 June share one.
    EXPECT_EQ(days.size(), 3);
    const auto groups = DailyChartBuilderBar::buildGroups(DateFilter::create(2024, 6), nullptr, days, chart_mode::kBoth);
    ASSERT_EQ(groups.size(), 30);
    // Without a book config the month starts on the 1st, so index 2 is 3 June.
    EXPECT_EQ(groups.at(2).values, (QList<double>{30, 50}));
    // The bill at 23:00 still counts for 30 June, the last group.
    EXPECT_EQ(groups.at(29).values, (QList<double>{7, 0}));
    // 4 June has no bills and gets zeros instead of being left out.
    EXPECT_EQ(groups.at(3).values, (QList<double>{0, 0}));
    // Months starting on the 5th: June runs from the 5th to 4 July.
    BookConfig fifth;
    fifth.setRangeValue(QStringLiteral("m5"));
    const auto shifted = DailyChartBuilderBar::buildGroups(DateFilter::create(2024, 6), &fifth, days, chart_mode::kSpend);
    // 26 days from 5 to 30 June and 4 days in July also make 30 groups.
    ASSERT_EQ(shifted.size(), 30);
    // Index 5 is now 10 June, five days after the 5th. In spending mode a group holds a single
    // value, so the list has one number and not two.
    EXPECT_EQ(shifted.at(5).values, (QList<double>{5}));
}

// The card picks its chart by the kind of period: a month gives daily bars, a year monthly bars
// and no limit the all-time chart. The same bill is used throughout, so only the filter can cause
// the change.
TEST_F(DashboardWidgetsTest, BarCardFollowsTheHomePeriod) {
    auto* card = pushHost(new DailyBarChartDashBoard, 700, new QWidget);
    EXPECT_FALSE(card->isVisible());  // no bills yet
    const QList<Bill> bills{bdBill(1, 0, 30, cate(10), bdLocalSecs(2024, 6, 3))};
    homeDataProvider().set(listOf(bills, DateFilter::create(2024, 6)));
    flush();
    ASSERT_TRUE(card->isVisible());
    EXPECT_NE(qobject_cast<HomePageBarChartDaily*>(card->chartWidget()), nullptr);
    homeDataProvider().set(listOf(bills, DateFilter::newYearFilter(2024)));
    flush();
    EXPECT_NE(qobject_cast<HomePageBarChartMonthly*>(card->chartWidget()), nullptr);
    homeDataProvider().set(listOf(bills, DateFilter()));
    flush();
    EXPECT_NE(qobject_cast<HomePageBarChartYearly*>(card->chartWidget()), nullptr);
    DateFilter days;
    // The bill of 3 June lies inside this range, so the card hides because of the custom period
    // and not for lack of data.
    days.setTimeRangeFilter(QDateTime(QDate(2024, 6, 1), QTime(0, 0)), QDateTime(QDate(2024, 6, 9), QTime(23, 59, 59)));
    homeDataProvider().set(listOf(bills, days));
    flush();
    EXPECT_FALSE(card->isVisible());
}

// One card goes through all the cases, so each also checks that the pie, label, title and rows of
// the case before are gone. The title needs more than five categories: seven give a title and five
// rows, while exactly five give the rows alone.
TEST_F(DashboardWidgetsTest, PieCardTopFiveEmptyTextsAndColours) {
    auto* card = pushHost(new CategoryPieChartDashBoard, 700, new QWidget);
    struct Case {
        const char* name;
        int spendCategories;
        int side;
        bool title;
        int rows;
        QString emptyText;  // empty: the pie shows
        bool emptyRing;
    } const cases[] = {
        {"seven categories", 7, 0, true, 5, QString(), false},
        {"five categories", 5, 0, false, 5, QString(), false},
        {"spending only, income side", 5, 1, false, 0, QString(), true},
        {"nothing, spending side", 0, 0, false, 0, QStringLiteral("No expenditure data"), false},
        {"nothing, income side", 0, 1, false, 0, QStringLiteral("No revenue data"), false},
    };
    for (const Case& c : cases) {
        homeDataProvider().set(listOf(categoryBills(c.spendCategories), DateFilter::create(2024, 6)));
        card->setSide(c.side);
        flush();
        EXPECT_EQ(card->topTitle() != nullptr, c.title) << c.name;
        if (card->topTitle()) { EXPECT_EQ(card->topTitle()->text(), QStringLiteral("Top 5")) << c.name; }
        EXPECT_EQ(card->topRows().size(), c.rows) << c.name;
        if (c.emptyText.isEmpty()) {
            ASSERT_NE(card->pie(), nullptr) << c.name;
            EXPECT_EQ(card->pie()->isEmptyForm(), c.emptyRing) << c.name;
            EXPECT_EQ(card->emptyLabel(), nullptr) << c.name;
        } else {
            ASSERT_NE(card->emptyLabel(), nullptr) << c.name;
            EXPECT_EQ(card->emptyLabel()->text(), c.emptyText) << c.name;
            EXPECT_EQ(card->pie(), nullptr) << c.name;
        }
    }
    // Rows in the order of the statistics, largest first, the dot matching
    // the first slice.
    homeDataProvider().set(listOf(categoryBills(7), DateFilter::create(2024, 6)));
    card->setSide(0);
    flush();
    EXPECT_EQ(card->topRows().first()->text(), QStringLiteral("Cat0 100.00"));
    // The fifth category has 100 - 4 * 10 = 60. Cat5 and Cat6 are left out of the rows.
    EXPECT_EQ(card->topRows().last()->text(), QStringLiteral("Cat4 60.00"));
    EXPECT_EQ(card->topRows().first()->dotColor(), QColor::fromRgba(0xFFFD663F));
    EXPECT_EQ(card->pie()->drawnColors().first(), QColor::fromRgba(0xFFFD663F));
    // The pie still draws all seven categories although the rows stop at five.
    EXPECT_EQ(card->pie()->drawnColors().size(), 7);

    QList<Bill> income = categoryBills(2);
    income << bdBill(9, 1, 500, cate(30), bdLocalSecs(2024, 6, 8));
    homeDataProvider().set(listOf(income, DateFilter::create(2024, 6)));
    // A click in the middle of the second segment tests the switch itself, where the cases above
    // called setSide directly.
    QTest::mouseClick(card->switchButton(), Qt::LeftButton, {}, card->switchButton()->segmentRect(1).center());
    flush();
    EXPECT_EQ(card->side(), 1);
    // The two spending categories must not appear on the income side, so one row is left.
    ASSERT_EQ(card->topRows().size(), 1);
    EXPECT_EQ(card->topRows().first()->text(), QStringLiteral("Salary 500.00"));
    EXPECT_EQ(card->topRows().first()->dotColor(), QColor::fromRgba(0xFF00C853));
    EXPECT_EQ(card->pie()->drawnColors().first(), QColor::fromRgba(0xFF00C853));
    // The side survives a data reload.
    homeDataProvider().set(listOf(income, DateFilter::create(2024, 6)));
    flush();
    EXPECT_EQ(card->side(), 1);
    EXPECT_EQ(card->switchButton()->selectedIndex(), 1);
}

// A colour is chosen by position modulo the palette's length. Side 0 has 11 colours, so position
// 11 is the first again and 10 is the last. Side 1 has 13, so 13 wraps to the first and 12 is the
// last.
TEST_F(DashboardWidgetsTest, PaletteWrapsByPosition) {
    EXPECT_EQ(CategoryPieChartWrapper::palette(1).size(), 13);
    EXPECT_EQ(CategoryPieChartWrapper::palette(0).size(), 11);
    EXPECT_EQ(CategoryPieChartWrapper::paletteColor(0, 11), QColor::fromRgba(0xFFFD663F));
    EXPECT_EQ(CategoryPieChartWrapper::paletteColor(1, 13), QColor::fromRgba(0xFF00C853));
    EXPECT_EQ(CategoryPieChartWrapper::paletteColor(1, 12), QColor::fromRgba(0xFF607D8B));
    EXPECT_EQ(CategoryPieChartWrapper::paletteColor(0, 10), QColor::fromRgba(0xFFFC65D5));
}

TEST_F(DashboardWidgetsTest, SummaryTilesAndBalance) {
    auto* summary = pushHost(new DashboardSummaryWidget, 700, new QWidget);
    const auto valuesText = [&] {
        QStringList out;
        for (auto* t : summary->tiles()) out << t->label() + "=" + t->value();
        return out;
    };
    // Before any data arrives the tiles show plain zeros, without a currency sign. This list also
    // fixes the tile order that the indexes below rely on.
    EXPECT_EQ(valuesText(), (QStringList{"Expense=0.00", "Income=0.00", "Balance=0.00"}));
    UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"mcurrency", 1}});
    // The reset comes after the save and before the sign is read, so the expected texts are built
    // with the setting just saved.
    CurrencyHelper::resetBaseCurrency();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    // With an empty sign the comparisons below could pass without showing that the tiles print
    // one.
    ASSERT_FALSE(sign.isEmpty());
    homeDataProvider().set(listOf({bdBill(1, 1, 100, cate(30), bdLocalSecs(2024, 6, 2)),
                                   bdBill(2, 0, 250.5, cate(10), bdLocalSecs(2024, 6, 3))},
                                  DateFilter::create(2024, 6)));
    flush();
    // Income 100 less spending 250.50 is -150.50, and the minus goes in front of the currency
    // sign.
    EXPECT_EQ(summary->tiles().at(2)->value(), QStringLiteral("-") + sign + QStringLiteral("150.50"));
    EXPECT_EQ(summary->tiles().at(0)->value(), sign + QStringLiteral("250.50"));
    EXPECT_EQ(summary->tiles().at(2)->color(), base::getBillColor(5, false, base::theme().textMain));
    // A tap opens the statistics on the dashboard's period.
    QTest::mouseClick(summary->tiles().at(1), Qt::LeftButton);
    flush();
    auto* stat = qobject_cast<BillStatPage*>(nav()->currentPage());
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->providers().statDateFilterProvider.value(), DateFilter::create(2024, 6));
}

// Spending is 490 from the seven categories plus 120 and 340, so 950 against the total budget of
// 2000. Category 10 stays within its budget with 120 of 600, while category 20 goes over with 340
// of 300, so the pictures show both states.
TEST_F(DashboardWidgetsTest, DashboardColumnWithDataAndEmpty) {
    saveBudgets({bdBudget(1, UserBudget::kFlagTotal, 2000, std::nullopt), bdBudget(2, UserBudget::kFlagCategory, 600, 10),
                 bdBudget(3, UserBudget::kFlagCategory, 300, 20)});
    QList<Bill> bills = categoryBills(7);
    bills << bdBill(20, 1, 3000, cate(30), bdLocalSecs(2024, 6, 10)) << bdBill(21, 0, 120, cate(10), bdLocalSecs(2024, 6, 21, 9))
          << bdBill(22, 0, 340, cate(20), bdLocalSecs(2024, 6, 12));
    saveBills(bills);
    struct Look {
        const char* name;
        bool withData;
        int width;
        bool dark;
    } const looks[] = {{"data_700_light", true, 700, false}, {"data_700_dark", true, 700, true},
                       {"data_420_light", true, 420, false}, {"data_420_dark", true, 420, true},
                       {"empty_700_light", false, 700, false}, {"empty_700_dark", false, 700, true}};
    for (const Look& l : looks) {
        // Both providers are shared between the looks, so without the resets the empty looks would
        // still show the data of the looks before them.
        homeDataProvider().resetForTests();
        homeBudgetDataProvider().resetForTests();
        if (l.withData) homeDataProvider().set(listOf(bills, DateFilter::create(2024, 6)));
        else homeTimeProvider().set(DateFilter::create(2024, 4));
        auto* page = new QWidget;
        page->setFixedSize(l.width, 1700);
        auto* column = new QVBoxLayout(page);
        // The layout's default margins would make the dashboard narrower than the width named in
        // the look.
        column->setContentsMargins(0, 0, 0, 0);
        auto* dash = new MainDashBoardPage(page);
        column->addWidget(dash);
        nav()->push(page);
        setDark(l.dark);
        settle();
        EXPECT_TRUE(dash->summary()->isVisible()) << l.name;
        EXPECT_EQ(dash->barChart()->isVisible(), l.withData) << l.name;
        // The pie card stays up in the empty looks too, as it has a text for that state, while the
        // bar and budget cards hide.
        EXPECT_TRUE(dash->pieCard()->isVisible()) << l.name;
        EXPECT_EQ(dash->budgetCard()->isVisible(), l.withData) << l.name;
        EXPECT_LE(dash->widget()->width(), dash->viewport()->width()) << l.name;  // nothing runs off the side
        grabTo(page, QStringLiteral("dashboard_") + QLatin1String(l.name));
        // Puts the light theme back so that the next page is built in it and the dark theme
        // doesn't leak into later tests.
        setDark(false);
    }
}

}  // namespace
