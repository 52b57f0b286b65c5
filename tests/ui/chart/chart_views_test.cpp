// The chart module: grouped bars with their touch, tooltip and value labels,
// the ring with its empty form, and lines, in both themes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainterPath>
#include <QTest>
#include <QVBoxLayout>

#include "ui/base/shell_fixture.h"
#include "ui/chart/bar_chart_view.h"
#include "ui/chart/chart_builders.h"
#include "ui/statistics/pie_chart_wrappers.h"
#include "ui/chart/chart_support.h"
#include "ui/chart/line_chart_view.h"
#include "ui/chart/pie_chart_view.h"

namespace {

// Drives the bar, pie and line charts inside the shell window and checks what they report back:
// touched index, tooltip text, labels, colours and geometry. The fixture switches chart animations
// off for each test, so state can be read right after an event. Each test hosts a view at a fixed
// width, gives it data and options, sends mouse or key input, and compares the accessors with
// worked values.
class ChartViewsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        chart_support::setAnimationsEnabled(false);
    }
    void TearDown() override {
        // The switch lives outside the fixture, so leaving it off would carry over into later
        // tests.
        chart_support::setAnimationsEnabled(true);
        ShellFixture::TearDown();
    }
    // Puts the view on a page of fixed width and pushes that page, so the view has real geometry
    // on return. The layout makes the view a child of the page, and the stretch below it takes the
    // spare height.
    template <typename W>
    W* host(W* view, int width) {
        auto* page = new QWidget;
        page->setFixedWidth(width);
        auto* column = new QVBoxLayout(page);
        column->addWidget(view);
        column->addStretch();
        nav()->push(page);
        flush();
        return view;
    }
    static BarChartOptions options() {
        BarChartOptions o;
        o.barColors = {Qt::red, Qt::green};
        o.highlightColors = {Qt::darkRed, Qt::darkGreen};
        o.aspectRatio = 2.5;
        o.gridStep = 50;
        // The text carries the group index, so a test can tell which group the tooltip belongs to.
        o.tooltipText = [](int g) { return QStringLiteral("group %1").arg(g); };
        return o;
    }
};

TEST_F(ChartViewsTest, BarsTouchByHoverAndKeys) {
    auto* view = host(new BarChartView, 600);
    view->setData({{"a", {100, 50}}, {"b", {20, 180}}, {"c", {0, 0}}}, options());
    flush();
    // 600 / 2.5 is 240, so the condition holds and the expected height is heightForWidth of the
    // laid-out width.
    EXPECT_EQ(view->height(), 600 / 2.5 > 0 ? view->heightForWidth(view->width()) : 0);
    // The largest value is 180, so with a step of 50 the axis ends at 200. The label for 0 stays
    // blank.
    EXPECT_EQ(view->valueLabels(), (QStringList{"", "50", "100", "150", "200"}));
    // Group c holds only zeros and must still be found, so a hit does not depend on a visible bar.
    for (int g = 0; g < 3; ++g) {
        const QPointF top = view->groupTop(g);
        EXPECT_EQ(view->groupAt(QPoint(int(top.x()), int(top.y()) + 2)), g);
    }
    EXPECT_EQ(view->groupAt(QPoint(1, 1)), -1);
    QTest::mouseMove(view->viewport(), view->groupTop(1).toPoint() + QPoint(0, 3));
    flush();
    EXPECT_EQ(view->touchedIndex(), 1);
    EXPECT_EQ(view->tooltipShown(), QStringLiteral("group 1"));
    auto* tip = view->findChild<QLabel*>(QStringLiteral("chartTooltip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(view->rect().contains(tip->geometry()));
    for (bool dark : {false, true}) {
        setDark(dark);
        shot(dark ? "chart_bars_dark" : "chart_bars_light");
    }
    view->setFocus();
    // The keys go on from the hovered group: 1 to 2, then 2 again because it is the last of three.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->touchedIndex(), 2);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->touchedIndex(), 2);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->touchedIndex(), 1);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->touchedIndex(), -1);
    EXPECT_TRUE(view->tooltipShown().isEmpty());

    // Labels off: the grid stays, no texts.
    BarChartOptions quiet = options();
    buildLeftChartTitle(quiet, false, 50);
    view->setData({{"a", {100, 50}}}, quiet);
    // A top value of 100 with a step of 50 gives three lines, at 0, 50 and 100, each with an empty
    // text.
    EXPECT_EQ(view->valueLabels(), (QStringList{"", "", ""}));
    // No interval: no labels at all.
    BarChartOptions none = options();
    buildLeftChartTitle(none, true, std::nullopt);
    EXPECT_FALSE(none.showValueLabels);
}

TEST_F(ChartViewsTest, TooltipStaysInsideNearTheEdges) {
    auto* view = host(new BarChartView, 300);
    BarChartOptions o = options();
    o.tooltipText = [](int) { return QStringLiteral("a long tooltip text\nsecond line\nthird line"); };
    view->setData({{"", {500, 500}}, {"", {1, 1}}, {"", {500, 500}}}, o);
    flush();
    auto* tip = view->findChild<QLabel*>(QStringLiteral("chartTooltip"));
    // The outer groups sit beside the side edges and also hold the highest bars, so the tooltip is
    // short of room both sideways and upwards.
    for (int g : {0, 2}) {
        view->setTouchedIndex(g);
        flush();
        EXPECT_TRUE(view->rect().contains(tip->geometry())) << g;
        EXPECT_LE(tip->width(), 120);
    }
}

TEST_F(ChartViewsTest, PieEmptyFormAndHover) {
    auto* pie = host(new PieChartView, 300);
    pie->setData({}, PieChartOptions());
    EXPECT_TRUE(pie->isEmptyForm());
    EXPECT_EQ(pie->drawnColors(), QList<QColor>{chart_support::emptyColor()});
    PieChartOptions o;
    o.tooltipText = [](int i) { return QStringLiteral("slice %1").arg(i); };
    o.centerText = QStringLiteral("100.00");
    pie->setData({{"a", 60, Qt::red}, {"b", 40, Qt::blue}}, o);
    EXPECT_FALSE(pie->isEmptyForm());
    EXPECT_EQ(pie->drawnColors(), (QList<QColor>{Qt::red, Qt::blue}));
    pie->setHoveredIndex(1);
    EXPECT_EQ(pie->tooltipShown(), QStringLiteral("slice 1"));
    EXPECT_EQ(pie->height(), pie->heightForWidth(pie->width()));
    shot("chart_pie");
    // A slice list whose values add up to 0 counts as empty, although it has an entry.
    pie->setData({{"a", 0, Qt::red}}, o);
    EXPECT_TRUE(pie->isEmptyForm());
}

TEST_F(ChartViewsTest, LinesTouchByKeys) {
    auto* lines = host(new LineChartView, 600);
    LineChartOptions o;
    o.labels = {"Mon", "Tue", "Wed"};
    o.tooltipText = [](int i) { return QStringLiteral("point %1").arg(i); };
    lines->setData({{{10, 30, 20}, Qt::red}, {{5, 5, 40}, Qt::blue}}, o);
    // Counts the positions along the axis, not the values of both lines together.
    EXPECT_EQ(lines->pointCount(), 3);
    lines->setFocus();
    // With nothing touched yet, Left enters from the end, at index 2 of three.
    QTest::keyClick(lines, Qt::Key_Left);
    EXPECT_EQ(lines->touchedIndex(), 2);
    EXPECT_EQ(lines->tooltipShown(), QStringLiteral("point 2"));
    for (bool dark : {false, true}) {
        setDark(dark);
        shot(dark ? "chart_lines_dark" : "chart_lines_light");
    }
    QTest::keyClick(lines, Qt::Key_Escape);
    EXPECT_EQ(lines->touchedIndex(), -1);
}

TEST_F(ChartViewsTest, TouchedBarsRiseAndNegativeBarsRoundTowardTheirValue) {
    auto* bars = host(new BarChartView, 600);
    BarChartOptions o = options();
    o.lift = 5;
    // Group a can rise from 40 to 45. Group b would reach 100 + 5 = 105, the top itself, and is
    // not lifted.
    o.maxY = 105;
    o.radiusTowardValue = true;
    bars->setData({{"a", {40}}, {"b", {100}}, {"c", {-30}}}, o);
    flush();
    const QRectF before = bars->barRect(0, 0);
    bars->setFocus();
    QTest::keyClick(bars, Qt::Key_Right);  // the first group
    ASSERT_EQ(bars->touchedIndex(), 0);
    EXPECT_EQ(bars->drawnValue(0, 0), 45);
    EXPECT_LT(bars->barRect(0, 0).top(), before.top());
    // The lift only moves the top edge; the foot stays on the zero line.
    EXPECT_DOUBLE_EQ(bars->barRect(0, 0).bottom(), before.bottom());
    QTest::keyClick(bars, Qt::Key_Right);
    // The highest group would pass the top: it only takes its colours.
    EXPECT_EQ(bars->drawnValue(1, 0), 100);
    EXPECT_EQ(bars->drawnValue(0, 0), 40);
    // A bar below 0 hangs from the zero line.
    const QRectF below = bars->barRect(2, 0);
    EXPECT_NEAR(below.top(), before.bottom(), 0.5);
    EXPECT_GT(below.bottom(), below.top());
    shot("chart_bars_lifted");
}

TEST_F(ChartViewsTest, CurvesNeverOvershootTheirPoints) {
    struct Case {
        const char* name;
        QList<QPointF> points;
    };
    const Case cases[] = {
        {"a peak", {{0, 100}, {10, 0}, {20, 100}}},
        {"a small step then a fall", {{0, 100}, {10, 95}, {20, 20}, {30, 20}}},
        {"a climb", {{0, 100}, {10, 60}, {20, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double lo = 1e9, hi = -1e9;
        for (const QPointF& p : c.points) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        // boundingRect measures the curve itself, not its control points, which may lie outside
        // the range.
        const QRectF box = LineChartView::linePath(c.points, true, 0.28, 10).boundingRect();
        EXPECT_GE(box.top(), lo - 1e-9);
        EXPECT_LE(box.bottom(), hi + 1e-9);
    }
    // Two points give a move and a line, 2 elements; a cubic segment would make it 4.
    EXPECT_EQ(LineChartView::linePath({{0, 1}, {5, 2}}, true, 0.28, 10).elementCount(), 2);
}

}  // namespace
