// The statistics line charts: the day and month builders over their
// models, the value-axis labels, the touch by keys and the tooltips.
#include <QTest>

#include "bean/stat/base_stat.h"
#include "support/qt_printers.h"
#include "ui/home/home_parts_fixture.h"
#include "ui/chart/chart_support.h"
#include "ui/chart/line_chart_view.h"
#include "ui/statistics/line_chart_builders.h"
#include "ui/statistics/line_chart_helper.h"

namespace {

// Builds the statistics line charts from small hand-made models and reads the finished
// LineChartView back. The builders turn sparse day or month statistics into full series; the tests
// then check the line data, the axis labels and the tooltip of the touched point. Charts that need
// focus or a screenshot are put on a pushed page, while the others are inspected directly and
// deleted. Chart animations are a global switch, turned off before each test and back on after it,
// so the state can be read at once.
class LineChartBuildersTest : public HomePartsFixture {
protected:
    void SetUp() override {
        HomePartsFixture::SetUp();
        chart_support::setAnimationsEnabled(false);
    }
    void TearDown() override {
        chart_support::setAnimationsEnabled(true);
        HomePartsFixture::TearDown();
    }
    QWidget* hostPage() {
        auto* page = new QWidget;
        page->setFixedWidth(700);
        auto* column = new QVBoxLayout(page);
        nav()->push(page);
        // The stretch stays last in the column, so a chart inserted at position 0 sits at the top
        // and does not share the spare height.
        column->addStretch();
        return page;
    }
    static void place(QWidget* page, QWidget* chart) {
        static_cast<QVBoxLayout*>(page->layout())->insertWidget(0, chart);
        flush();
    }
    // Amounts are added as spending and income of one day in March 2025. Noon keeps the time stamp
    // inside that day.
    static std::shared_ptr<TimeGroupStat> lineDay(int d, double spend, double income = 0) {
        auto s = std::make_shared<DayStat>();
        s->time = QDateTime(QDate(2025, 3, d), QTime(12, 0)).toSecsSinceEpoch();
        s->statSet.addPureSpend(spend);
        s->statSet.addPureIncome(income);
        return s;
    }
    static std::shared_ptr<TimeGroupStat> lineMonth(int m, double spend, double income) {
        auto s = std::make_shared<MonthStat>();
        s->month = m;
        s->statSet.addPureSpend(spend);
        s->statSet.addPureIncome(income);
        return s;
    }
};

TEST_F(LineChartBuildersTest, DailyLinesLabelsAndTouch) {
    QWidget* page = hostPage();
    // With no statistics the builder does not give a line chart, so the cast yields null.
    EXPECT_EQ(qobject_cast<LineChartView*>(
                  DailyChartBuilderLine().buildDailyChart(page, DateFilter::create(2025, 3), nullptr, {}, 0)),
              nullptr);
    QWidget* built = DailyChartBuilderLine().buildDailyChart(page, DateFilter::create(2025, 3), nullptr,
                                                             {lineDay(1, 1500), lineDay(3, 2000)}, 0);
    auto* chart = qobject_cast<LineChartView*>(built);
    ASSERT_NE(chart, nullptr);
    place(page, chart);
    ASSERT_EQ(chart->lines().size(), 1);
    const LineSeriesData& line = chart->lines().first();
    // Two statistics went in, but the line has one value for each of March's 31 days.
    EXPECT_EQ(line.values.size(), 31);
    EXPECT_TRUE(line.curved);
    EXPECT_EQ(line.areaAlpha, 51);
    EXPECT_EQ(line.dotRadius, 2);
    EXPECT_EQ(chart->options().labels.first(), QStringLiteral("01"));
    EXPECT_EQ(chart->options().touchedDotRadius, 4);
    // Labels at the interval of 400: 0 is empty, 2,000 is 2K.
    EXPECT_EQ(chart->valueLabels(), (QStringList{"", "400", "800", "1.2K", "1.6K", "2K"}));

    chart->setFocus();
    // With nothing touched yet, Right starts at the first point. Left then stays there instead of
    // leaving the chart, and two more Rights reach index 2, which is 3 March.
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(chart->touchedIndex(), 0);
    EXPECT_EQ(chart->tooltipShown(), QStringLiteral("2025-03-01\nExpense 1500.00"));
    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(chart->touchedIndex(), 0);
    QTest::keyClick(chart, Qt::Key_Right);
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(chart->tooltipShown(), QStringLiteral("2025-03-03\nExpense 2000.00"));
    shot(QStringLiteral("line_daily_touched"));

    // A day range has no bottom labels.
    DateFilter range;
    range.setTimeRangeFilter(QDate(2025, 3, 1).startOfDay(), QDate(2025, 3, 10).startOfDay());
    auto* ranged = qobject_cast<LineChartView*>(
        DailyChartBuilderLine().buildDailyChart(page, range, nullptr, {lineDay(2, 10)}, 0));
    ASSERT_NE(ranged, nullptr);
    // Both end days count: 1 to 10 March gives 10 points, though just one day has a bill.
    EXPECT_EQ(ranged->pointCount(), 10);
    for (const QString& label : ranged->options().labels) EXPECT_TRUE(label.isEmpty());
    delete ranged;
}

TEST_F(LineChartBuildersTest, MonthlyTwoLinesShowTheBalance) {
    QWidget* page = hostPage();
    // The type -1 asks for spending and income together, where 0 in the daily test gave a single
    // spending line.
    auto* chart = qobject_cast<LineChartView*>(MonthChartBuilderLine().buildChart(
        page, DateFilter::newYearFilter(2025), {lineMonth(2, 100, 250), lineMonth(5, 0, 0)}, -1));
    ASSERT_NE(chart, nullptr);
    place(page, chart);
    ASSERT_EQ(chart->lines().size(), 2);
    // Two lines of 12 months each, although two months were supplied.
    EXPECT_EQ(chart->lines().at(0).values.size() + chart->lines().at(1).values.size(), 24);
    EXPECT_EQ(chart->lines().at(0).lineWidth, 0.5);
    EXPECT_EQ(chart->options().touchedLineWidth, 2);
    // Index 1 is February. mid(1) skips the tooltip's heading, and the balance is income less
    // spending: 250 - 100 = 150.
    chart->setTouchedIndex(1);
    EXPECT_EQ(chart->tooltipShown().split(QLatin1Char('\n')).mid(1),
              (QStringList{"Expense 100.00", "Income 250.00", "Balance 150.00"}));
    shot(QStringLiteral("line_monthly_touched"));

    // Every value 0: no interval, no label text.
    auto* flat = qobject_cast<LineChartView*>(
        MonthChartBuilderLine().buildChart(page, DateFilter::newYearFilter(2025), {lineMonth(1, 0, 0)}, 0));
    ASSERT_NE(flat, nullptr);
    for (const QString& label : flat->valueLabels()) EXPECT_TRUE(label.isEmpty());
    delete flat;
}

TEST_F(LineChartBuildersTest, HelperSettings) {
    // A zero interval could not step along an axis, so it is left unset.
    EXPECT_FALSE(line_chart_helper::buildLeftChartTitle(Qt::gray, 0).interval.has_value());
    const auto titles = line_chart_helper::buildLeftChartTitle(Qt::gray, 1000);
    // Zero has no label even when it lies inside the range. Negative values are shortened like
    // positive ones, so -3,000 is "-3K".
    EXPECT_EQ(line_chart_helper::leftTitleText(titles, 0, -3000, 2000), QString());
    EXPECT_EQ(line_chart_helper::leftTitleText(titles, -3000, -3000, 2000), QStringLiteral("-3K"));
    EXPECT_EQ(line_chart_helper::leftTitleText(titles, 1500, -3000, 2000), QStringLiteral("1.5K"));
    EXPECT_EQ(line_chart_helper::defaultTouchedIndicators(0.5).lineWidth, 2);
    EXPECT_EQ(line_chart_helper::defaultTouchedIndicators(3).dotRadius, 12);
}

}  // namespace
