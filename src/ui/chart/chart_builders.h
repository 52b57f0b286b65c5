#pragma once

#include <QColor>
#include <QList>
#include <QRgb>
#include <QString>

#include "ui/chart/bar_chart_view.h"
#include "ui/chart/pie_chart_view.h"

class BookConfig;
class CategoryStat;
class DateFilter;
class DayStat;
class MonthStat;
class YearStat;
class QWidget;

// The options of the time bar charts.
struct ChartConfigs {
    static constexpr double kDefaultChartRatio = 2.2;
    bool showLeftTitle = true;  // value-axis labels
    double space = 2;           // between the bars of a group
    double barWidth = 6;
    double topRadius = 2;       // top corners of the bars
    double aspectRatio = kDefaultChartRatio;
};

// Modes of the time bar charts: spending only, income only, or both bars.
namespace chart_mode {
constexpr int kSpend = 0;
constexpr int kIncome = 1;
constexpr int kBoth = -1;
}  // namespace chart_mode

// The value-axis labels of a chart with that grid interval: shown or not,
// one per grid line, empty at 0; none without an interval.
void buildLeftChartTitle(BarChartOptions& options, bool show, std::optional<double> interval);
// The tooltip of a bar chart: the dark box above the touched group with the
// builder's text.
void buildBarTouchData(BarChartOptions& options, std::function<QString(int group)> tooltipBuilder);

// The bars of one time group by mode: spending, income, or both.
QList<double> chartValuesByMode(double spend, double income, int mode);
QList<QColor> chartColorsByMode(int mode, bool highlight = false);

// Spending and income per day of the book month of a month filter (every
// day, empty days included); day statistics are matched by local date.
class DailyChartBuilderBar {
public:
    static QList<BarGroup> buildGroups(const DateFilter& filter, const BookConfig* config, const QList<DayStat>& stats,
                                       int mode);
    static BarChartView* buildDailyChart(QWidget* parent, const DateFilter& filter, const BookConfig* config,
                                         const QList<DayStat>& stats, int mode,
                                         double chartRatio = ChartConfigs::kDefaultChartRatio,
                                         const ChartConfigs& chartConfigs = {});
};

// Twelve groups, January to December; a month number seen twice draws its
// first entry.
class MonthChartBuilderBar {
public:
    static QList<BarGroup> buildGroups(const QList<MonthStat>& stats, int mode);
    static BarChartView* buildChart(QWidget* parent, const DateFilter& filter, const QList<MonthStat>& stats, int mode,
                                    const ChartConfigs& chartConfigs = {});
};

// One group per year, oldest first.
class YearChartBuilderBar {
public:
    static QList<BarGroup> buildGroups(const QList<YearStat>& stats, int mode);
    static BarChartView* buildChart(QWidget* parent, const QList<YearStat>& stats, int mode,
                                    const ChartConfigs& chartConfigs = {});
};

