// The time charts' models: ranges and lift, tooltip values, groups,
// bottom labels, the axis formatter and the starting chart mode.
#include "stat/stat_chart_models.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "core/kv/kv.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/test_home.h"

namespace {

// Fills one month's spending and income and leaves everything else at its default, so the charts
// can tell these stats apart by month number alone. The balance is income minus spending: 10 spent
// and 30 earned gives 20.
std::shared_ptr<TimeGroupStat> statChartMonth(int month, double spend, double income = 0) {
    auto m = std::make_shared<MonthStat>();
    m->month = month;
    m->statSet.addPureSpend(spend);
    m->statSet.addPureIncome(income);
    return m;
}

class StatChartModelsTest : public ::testing::Test {
protected:
    // Loaded messages are shared by the whole process, so they are reset before English is loaded.
    // The tooltip test compares whole English strings and would depend on test order otherwise.
    void SetUp() override {
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
    }
};

TEST_F(StatChartModelsTest, RangeLiftAndTooltipValues) {
    // The top of the axis is the highest value plus the lift: 100 + 5 = 105.
    const auto range = stat_chart::barRange({statChartMonth(1, 100), statChartMonth(2, 40)}, stat_chart::kSpend, false);
    EXPECT_EQ(range.lift, 5);
    EXPECT_EQ(range.maxY, 105);
    // A lifted bar is drawn at 40 + 5 = 45, and the tooltip takes the lift off again to get 40.
    // The two functions must stay inverse, or a tapped bar would show a sum nobody spent.
    EXPECT_EQ(stat_chart::drawnBarValue(40, true, range.lift, range.maxY), 45);
    EXPECT_EQ(stat_chart::getBarToolTipValue(45, true, range.lift, range.maxY), 40);
    // The highest group is drawn unlifted and shows its own value.
    EXPECT_EQ(stat_chart::drawnBarValue(100, true, range.lift, range.maxY), 100);
    EXPECT_EQ(stat_chart::getBarToolTipValue(100, true, range.lift, range.maxY), 100);

    // A highest value of 19 is too small to earn a lift, so its bars are drawn at their true
    // height.
    EXPECT_EQ(stat_chart::barRange({statChartMonth(1, 19)}, stat_chart::kSpend, false).lift, 0);

    // January's balance is 0 - 300 = -300 and February's is 200 - 0 = 200. The axis reaches from
    // one to the other without a lift, and its 500 units split into five steps of 100.
    const auto balance =
        stat_chart::barRange({statChartMonth(1, 300), statChartMonth(2, 0, 200)}, stat_chart::kBalance, false);
    EXPECT_EQ(balance.lift, 0);
    EXPECT_EQ(balance.minY, -300);
    EXPECT_EQ(balance.maxY, 200);
    EXPECT_EQ(balance.interval, 100);
}

TEST_F(StatChartModelsTest, GroupsAndLabels) {
    // Berlin moves its clocks forward on 31 March 2024, so the month lasts 743 hours. Dividing
    // that by 24 and rounding down would give 30 days and lose the last group; days have to be
    // counted by the calendar.
    ScopedTimeZone tz("Europe/Berlin");
    // March 2024 has a 23-hour day: still 31 groups, odd days labelled.
    const auto days = stat_chart::dailyGroups(DateFilter::create(2024, 3), nullptr, {}, stat_chart::kBoth);
    ASSERT_EQ(days.size(), 31);
    // With no stats at all, each day still gets a group, and the combined type puts two values in
    // it, spending and income.
    EXPECT_EQ(days.at(30).values, (QList<double>{0, 0}));
    EXPECT_EQ(stat_chart::dailyBottomLabel(DateFilter::create(2024, 3), days.at(30).x), QStringLiteral("31"));
    // Index 1 is 2 March, an even day, so its label is empty rather than missing.
    EXPECT_EQ(stat_chart::dailyBottomLabel(DateFilter::create(2024, 3), days.at(1).x), QString());
    DateFilter tenDays;
    // Both ends are midnights, yet 10 March counts as a whole day: the range includes its end day
    // and yields ten groups, not nine.
    tenDays.setTimeRangeFilter(QDate(2024, 3, 1).startOfDay(), QDate(2024, 3, 10).startOfDay());
    const auto range = stat_chart::dailyGroups(tenDays, nullptr, {}, stat_chart::kSpend);
    EXPECT_EQ(range.size(), 10);
    EXPECT_EQ(stat_chart::dailyBottomLabel(tenDays, range.at(0).x), QString());

    // May comes before March here on purpose: a stat is placed by its month number, not by its
    // position in the list. May lands at index 4 with 30 - 10 = 20, and months without a stat hold
    // 0.
    const auto months = stat_chart::monthGroups({statChartMonth(5, 10, 30), statChartMonth(3, 4)}, stat_chart::kBalance);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.at(4).values, QList<double>{20});
    EXPECT_EQ(months.at(0).values, QList<double>{0});

    QList<std::shared_ptr<TimeGroupStat>> years;
    // The years go in newest first, while the groups must come out oldest first, so 2019 is
    // expected in front.
    for (int y : {2022, 2021, 2020, 2019}) {
        auto s = std::make_shared<YearStat>();
        s->year = y;
        years.append(s);
    }
    // The average travels in the same list as the real years. Its 1000 would add a fifth group and
    // raise the axis if the chart code didn't skip it by its flag.
    auto average = std::make_shared<YearStat>();
    average->isAverage = true;
    average->statSet.addPureSpend(1000);
    years.append(average);
    const auto yearGroups = stat_chart::yearGroups(years, stat_chart::kSpend);
    ASSERT_EQ(yearGroups.size(), 4);
    EXPECT_EQ(yearGroups.first().x, 2019);
    // Labels keep one entry per group so that positions still match; with four years, 2021 is left
    // blank.
    EXPECT_EQ(stat_chart::yearBottomLabels(yearGroups), (QStringList{"2019", "2020", "", "2022"}));
    EXPECT_EQ(stat_chart::barRange(years, stat_chart::kSpend, true).maxY, 0);
}

TEST_F(StatChartModelsTest, LineModelsRangeAndInterval) {
    ScopedTimeZone tz("Europe/Berlin");
    // Noon keeps each stat well inside its local day. The return type is spelled out because the
    // list below holds pointers to the base type.
    const auto day = [](int d, double spend, double income) {
        auto s = std::make_shared<DayStat>();
        s->time = QDateTime(QDate(2024, 3, d), QTime(12, 0)).toSecsSinceEpoch();
        s->statSet.addPureSpend(spend);
        s->statSet.addPureIncome(income);
        return std::shared_ptr<TimeGroupStat>(s);
    };
    // Neither the time of -1 nor the 5000 may reach the chart: the expected maximum of 250 for
    // spending would be exceeded if this entry were counted.
    auto average = std::make_shared<DayStat>();
    average->isAverage = true;
    average->time = -1;
    average->statSet.addPureSpend(5000);
    const QList<std::shared_ptr<TimeGroupStat>> days{day(2, 250, 0), day(9, 0, 750), average};
    struct Case {
        const char* name;
        int type;
        int lines;
        double minY, maxY, interval;
    };
    // Day 2 spends 250 and day 9 earns 750, so the balance runs from -250 to 750. The intervals
    // are a fifth of each range: 250 / 5 = 50, 750 / 5 = 150 and 1000 / 5 = 200. Days without a
    // stat count as 0, which keeps the minimum of the first two at 0.
    const Case cases[] = {
        {"spending", stat_chart::kSpend, 1, 0, 250, 50},
        {"both", stat_chart::kBoth, 2, 0, 750, 150},
        // Any other type is the balance, which alone goes below 0.
        {"balance", stat_chart::kBalance, 1, -250, 750, 200},
        {"unknown type", 7, 1, -250, 750, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = stat_chart::dailyLineModel(DateFilter::create(2024, 3), nullptr, days, c.type);
        ASSERT_EQ(model.lines.size(), c.lines);
        // A point for every day of the month, the average never drawn.
        EXPECT_EQ(model.lines.first().size(), 31);
        EXPECT_EQ(model.minY, c.minY);
        EXPECT_EQ(model.maxY, c.maxY);
        EXPECT_EQ(model.interval, c.interval);
    }

    // Months: twelve points a line; negative spending widens the range for
    // every type; types other than 0, 1 and the balance draw both lines.
    const auto months = stat_chart::monthLineModel({statChartMonth(2, -100), statChartMonth(5, 300, 100)}, 9);
    ASSERT_EQ(months.lines.size(), 2);
    EXPECT_EQ(months.lines.at(0).size() + months.lines.at(1).size(), 24);
    EXPECT_EQ(months.lines.at(0).at(1), QPointF(2, -100));
    EXPECT_EQ(months.minY, -100);
    EXPECT_EQ(months.interval, 100);
    // A chart with nothing but zeros has no height to divide, so the interval is 0 and callers
    // must expect that.
    const auto zero = stat_chart::monthLineModel({statChartMonth(1, 0)}, stat_chart::kSpend);
    EXPECT_EQ(zero.interval, 0);
}

TEST_F(StatChartModelsTest, AxisFormatterAndTooltips) {
    // The span decides how many decimals survive: 0.004 is kept on an axis 0.05 high, while
    // -0.0001 on one 100 high becomes a plain 0 without a minus sign. Trailing zeros are dropped,
    // so 2000 reads 2K and not 2.0K.
    const struct {
        double value;
        double span;
        const char* text;
    } cases[] = {{1500, 5000, "1.5K"}, {2000, 5000, "2K"},     {-3000, 5000, "-3K"}, {2500000, 1e7, "2.5M"},
                 {3e9, 1e10, "3B"},    {12.5, 100, "12.5"},    {0.05, 0.5, "0.05"}, {0.004, 0.05, "0.004"},
                 {-0.0001, 100, "0"},  {40, 100, "40"}};
    for (const auto& c : cases) EXPECT_EQ(stat_chart::formatAxisValue(c.value, c.span), QString::fromUtf8(c.text)) << c.text;

    // The values come in the order spending, income, and the balance line is derived from them: 25
    // - 10 = 15. A single value, as in the next check, gets just its own line.
    EXPECT_EQ(stat_chart::tooltipText(QStringLiteral("3/2024"), {10, 25}, stat_chart::kBoth, true),
              QStringLiteral("3/2024\nExpense 10.00\nIncome 25.00\nBalance 15.00"));
    EXPECT_EQ(stat_chart::tooltipText(QStringLiteral("2024-03-05"), {40}, stat_chart::kSpend, false),
              QStringLiteral("2024-03-05\nExpense 40.00"));
}

TEST_F(StatChartModelsTest, StartingModeFollowsTheRegistrationDay) {
    TestHome home;
    ScopedTimeZone tz("Europe/Berlin");
    KV::resetForTests();
    KV::init();
    // The limit is a local midnight, so the time zone above must be set before it is computed. A
    // user registered exactly at it still starts with lines; one second later the start is bars,
    // as it is without a user.
    const qint64 cut = QDateTime(QDate(2022, 12, 12), QTime(0, 0)).toSecsSinceEpoch();
    User user;
    user.time = cut;
    EXPECT_EQ(stat_chart::defaultChartMode(std::nullopt, false), stat_chart::kModeBar);
    EXPECT_EQ(stat_chart::defaultChartMode(user, true), stat_chart::kModeLine);
    user.time = cut + 1;
    EXPECT_EQ(stat_chart::defaultChartMode(user, true), stat_chart::kModeBar);
    // This user would start with bars, so reading lines back proves that a stored choice wins over
    // the registration day.
    stat_chart::storeChartMode(stat_chart::kModeLine);
    EXPECT_EQ(stat_chart::readChartMode(user, true), stat_chart::kModeLine);
    KV::resetForTests();
}

}  // namespace
