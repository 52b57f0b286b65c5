#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "bean/book_config.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/base_stat.h"
#include "bean/user.h"

// What the time charts of the statistics draw, without the drawing: the
// groups of a day, month or year series, their value range, the lift of a
// touched group, the axis labels and the tooltip texts.
namespace stat_chart {

// Series types.
constexpr int kSpend = 0;
constexpr int kIncome = 1;
constexpr int kBoth = -1;
constexpr int kBalance = -2;
// Chart modes (stored under "stat_chart_mode").
constexpr int kModeLine = 0;
constexpr int kModeBar = 1;

// The rods of a group for the series type: spending, income, both
// (spending first) or the balance.
QList<double> seriesValues(const StatSet& set, int type);

struct TimeGroup {
    qint64 x = 0;          // the day's first second, the month 1 to 12, or the year
    QList<double> values;  // one per rod
};

// One group per local day of the filter's range (the book month of a month
// filter); a day without entry is 0. The average row is never drawn.
QList<TimeGroup> dailyGroups(const DateFilter& filter, const BookConfig* config,
                             const QList<std::shared_ptr<TimeGroupStat>>& stats, int type);
// Months 1 to 12.
QList<TimeGroup> monthGroups(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type);
// The years of the list, oldest first.
QList<TimeGroup> yearGroups(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type);

struct BarRange {
    qint64 lift = 0;  // how much a touched group rises
    double maxY = 0;
    double minY = 0;
    double interval = 0;  // between grid lines
};
// From every value of the list (the day and month charts count the
// average row too, the year chart does not); the balance has no lift.
BarRange barRange(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type, bool skipAverage);

// The value a drawn rod stands for: a touched rod is drawn raised by the
// lift unless that reaches maxY.
double getBarToolTipValue(double value, bool touched, qint64 lift, double maxY);
// The height a rod is drawn at.
double drawnBarValue(double value, bool touched, qint64 lift, double maxY);

// The lines of a line chart: one list of points (x, value) per line,
// spending before income for the two-line type, with the value range and
// the grid interval.
struct LineModel {
    QList<QList<QPointF>> lines;
    double minY = 0;
    double maxY = 0;
    double interval = 0;
};
// A point per local day of the range (x its first second, a day without
// entry 0). Types other than spending, income and both draw the balance;
// only the balance lowers the range below 0. Interval: a fifth of it.
LineModel dailyLineModel(const DateFilter& filter, const BookConfig* config,
                         const QList<std::shared_ptr<TimeGroupStat>>& stats, int type);
// Twelve points a line (x the month). Types other than spending, income
// and the balance draw both lines; every type widens the range below 0.
// Interval: a quarter of it.
LineModel monthLineModel(const QList<std::shared_ptr<TimeGroupStat>>& stats, int type);

// Bottom labels.
QString dailyBottomLabel(const DateFilter& filter, qint64 dayStart);  // odd days of a month filter
QStringList yearBottomLabels(const QList<TimeGroup>& groups);      // first, middle and last year

// A value-axis label: K, M and B beyond a thousand, a million and a
// billion with one decimal; smaller values with the decimals the span
// needs; no trailing ".0"; "-0" is "0".
QString formatAxisValue(double value, double span);

// Tooltip text of a group of a series type: the title, then the lines of
// the series ("Expense 12.00"); both kinds add the balance on month and
// year charts.
QString tooltipText(const QString& title, const QList<double>& values, int type, bool withBalance);

// The chart mode to start with: bars for nobody logged in and for users
// registered after the first second of 12 December 2022 (local time),
// lines for earlier ones; a stored mode wins.
int defaultChartMode(const std::optional<User>& user, bool loggedIn);
int readChartMode(const std::optional<User>& user, bool loggedIn);
void storeChartMode(int mode);

}  // namespace stat_chart
