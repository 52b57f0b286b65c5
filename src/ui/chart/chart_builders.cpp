/*
 * Turns day, month and year statistics into bar groups and ready chart widgets. For each period
 * buildGroups makes the groups, the chart method adds a tooltip title for each group at the same
 * index, and makeTimeChart joins them with options and a tooltip text in a BarChartView. The mode
 * decides whether a group holds spending, income or both, and values, colours and tooltip lines
 * all rely on the order spending first, income second.
 */
#include "ui/chart/chart_builders.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "bean/book_config.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/base_stat.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

void buildLeftChartTitle(BarChartOptions& options, bool show, std::optional<double> interval) {
    // Labels need both the flag and an interval above 0. The interval is passed on even when
    // empty, which leaves the spacing of the grid lines to the chart.
    options.showValueLabels = show && interval && *interval > 0;
    options.gridStep = interval;
}

void buildBarTouchData(BarChartOptions& options, std::function<QString(int group)> tooltipBuilder) {
    options.tooltipText = std::move(tooltipBuilder);
}

// The order here has to match chartColorsByMode, as the chart pairs values and colours by
// position. With a single mode the one value is at index 0, for income too.
QList<double> chartValuesByMode(double spend, double income, int mode) {
    if (mode == chart_mode::kSpend) return {spend};
    if (mode == chart_mode::kIncome) return {income};
    return {spend, income};
}

QList<QColor> chartColorsByMode(int mode, bool highlight) {
    const ThemeData& t = base::theme();
    // The touched group takes the other variant of the bill colours, so it shows in both themes.
    const bool dark = highlight ? !t.isDark : t.isDark;
    // Bill type 0 is the spending colour and 1 the income colour.
    const QColor spend = base::getBillColor(0, dark, t.textMain);
    const QColor income = base::getBillColor(1, dark, t.textMain);
    if (mode == chart_mode::kSpend) return {spend};
    if (mode == chart_mode::kIncome) return {income};
    return {spend, income};
}

namespace {

BarChartOptions chartOptionsOf(const ChartConfigs& configs, int mode, double ratio) {
    BarChartOptions o;
    o.barColors = chartColorsByMode(mode);
    o.highlightColors = chartColorsByMode(mode, true);
    o.barWidth = configs.barWidth;
    o.space = configs.space;
    o.aspectRatio = ratio;
    buildLeftChartTitle(o, configs.showLeftTitle, std::nullopt);
    // The call above was given no interval and so turned the labels off; this sets them by the
    // config alone, with the grid spacing left to the chart.
    o.showValueLabels = configs.showLeftTitle;
    // Without value labels only the bottom frame line is drawn.
    o.showValueAxis = configs.showLeftTitle;
    return o;
}

// "label\nExpense 1.00\nIncome 2.00" for the touched group.
std::function<QString(int)> chartTimeTooltip(const QList<BarGroup>& groups, const QStringList& titles, int mode) {
    // The lists are captured by value because the chart calls this on later touches, when the
    // builder's local lists are gone.
    return [groups, titles, mode](int g) {
        if (g < 0 || g >= groups.size()) return QString();
        // The texts are fetched on each call rather than captured, so the tooltip uses the strings
        // current when it is shown.
        const S& s = S::current();
        QStringList lines{titles.value(g)};
        const QList<double>& v = groups.at(g).values;
        if (mode == chart_mode::kBoth) {
            lines << s.spend() + QLatin1Char(' ') + date_utils::formatMoney(v.value(0));
            lines << s.income() + QLatin1Char(' ') + date_utils::formatMoney(v.value(1));
        } else {
            lines << (mode == chart_mode::kIncome ? s.income() : s.spend()) + QLatin1Char(' ') +
                         date_utils::formatMoney(v.value(0));
        }
        return lines.join(QLatin1Char('\n'));
    };
}

BarChartView* makeTimeChart(QWidget* parent, const QList<BarGroup>& groups, const QStringList& titles, int mode,
                            const ChartConfigs& configs, double ratio) {
    auto* view = new BarChartView(parent);
    // The tooltip must be in the options before setData, which keeps its own copy of them. The
    // widget belongs to the parent; without one, the caller has to delete it.
    BarChartOptions o = chartOptionsOf(configs, mode, ratio);
    buildBarTouchData(o, chartTimeTooltip(groups, titles, mode));
    view->setData(groups, o);
    return view;
}

QDateTime chartMidnight(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

QList<BarGroup> DailyChartBuilderBar::buildGroups(const DateFilter& filter, const BookConfig* config,
                                                 const QList<DayStat>& stats, int mode) {
    QList<BarGroup> groups;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    // Both a start and an end are needed; with fewer entries the chart simply has no groups.
    if (range.size() < 2) return groups;
    QHash<qint64, const DayStat*> byDay;
    for (const DayStat& d : stats) {
        // Statistics are matched by calendar day in local time, whatever their time of day. When
        // two fall on the same day the first one counts. The hash points into stats, which
        // outlives it.
        const qint64 key = QDateTime::fromSecsSinceEpoch(d.time).date().toJulianDay();
        if (!byDay.contains(key)) byDay.insert(key, &d);
    }
    const QDate first = QDateTime::fromSecsSinceEpoch(range.at(0)).date();
    const QDate last = QDateTime::fromSecsSinceEpoch(range.at(1)).date();
    // Labels go by position in the range, not by day number. A month of 31 days shows 1, 5, 10,
    // 15, 20, 25, 30 and 31, while a range starting on the 10th shows 10, 14, 19 and so on.
    int index = 0;
    // Both ends count: from the 1st to the 31st daysTo gives 30, so there are 31 groups.
    const qint64 count = first.daysTo(last) + 1;
    for (QDate day = first; day <= last; day = day.addDays(1), ++index) {
        const DayStat* d = byDay.value(day.toJulianDay(), nullptr);
        BarGroup g;
        // The 1st, every fifth day and the last carry their day number.
        if (index == 0 || (index + 1) % 5 == 0 || index == count - 1) g.label = QString::number(day.day());
        // A day without a statistic still gets a group of zeros, so the axis has no gaps and a
        // group's index equals its days from the start.
        g.values = chartValuesByMode(d ? d->statSet.totalSpend() : 0, d ? d->statSet.totalIncome() : 0, mode);
        groups.append(g);
    }
    return groups;
}

BarChartView* DailyChartBuilderBar::buildDailyChart(QWidget* parent, const DateFilter& filter, const BookConfig* config,
                                                    const QList<DayStat>& stats, int mode, double chartRatio,
                                                    const ChartConfigs& chartConfigs) {
    const QList<BarGroup> groups = buildGroups(filter, config, stats, mode);
    QStringList titles;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    // The start date is read from the same range as in buildGroups, so day i of the titles is
    // group i. With an empty range there are no groups, and the invalid date is not used.
    const QDate first = range.isEmpty() ? QDate() : QDateTime::fromSecsSinceEpoch(range.at(0)).date();
    for (int i = 0; i < groups.size(); ++i) titles << first.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
    return makeTimeChart(parent, groups, titles, mode, chartConfigs, chartRatio);
}

QList<BarGroup> MonthChartBuilderBar::buildGroups(const QList<MonthStat>& stats, int mode) {
    QList<BarGroup> groups;
    // The result has twelve groups whatever stats holds, and buildChart counts on that when it
    // reads them by month. The first entry for a month wins; its year isn't looked at, so stats
    // should cover one year.
    for (int m = 1; m <= 12; ++m) {
        const MonthStat* found = nullptr;
        for (const MonthStat& s : stats) {
            if (s.month == m) {
                found = &s;
                break;
            }
        }
        BarGroup g;
        // A label from the statistic goes first. Otherwise the month's short name is formatted
        // from a date in 2000, where only the month matters.
        g.label = found && !found->label.isEmpty() ? found->label
                                                   : DateTimeExtension::formattedMonthShort(chartMidnight(QDate(2000, m, 1)));
        g.values = chartValuesByMode(found ? found->statSet.totalSpend() : 0, found ? found->statSet.totalIncome() : 0,
                                     mode);
        groups.append(g);
    }
    return groups;
}

BarChartView* MonthChartBuilderBar::buildChart(QWidget* parent, const DateFilter& filter, const QList<MonthStat>& stats,
                                               int mode, const ChartConfigs& chartConfigs) {
    const QList<BarGroup> groups = buildGroups(stats, mode);
    QStringList titles;
    for (int m = 1; m <= 12; ++m) {
        // With a year in the filter the tooltip title is the month's name followed by the year;
        // without one it repeats the label under the bar.
        titles << (filter.year > 0 ? DateTimeExtension::formattedMonthShort(chartMidnight(QDate(int(filter.year), m, 1))) +
                                         QLatin1Char(' ') + QString::number(filter.year)
                                   : groups.at(m - 1).label);
    }
    return makeTimeChart(parent, groups, titles, mode, chartConfigs, chartConfigs.aspectRatio);
}

QList<BarGroup> YearChartBuilderBar::buildGroups(const QList<YearStat>& stats, int mode) {
    QList<const YearStat*> sorted;
    for (const YearStat& s : stats) sorted.append(&s);
    // Pointers are sorted so the statistics aren't copied, and the stable sort keeps entries of
    // the same year in their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const YearStat* a, const YearStat* b) { return a->year < b->year; });
    QList<BarGroup> groups;
    // Unlike days and months, missing years are not filled in: 2021 and 2024 alone become two
    // neighbouring groups.
    for (const YearStat* s : sorted) {
        BarGroup g;
        g.label = s->label.isEmpty() ? QString::number(s->year) : s->label;
        g.values = chartValuesByMode(s->statSet.totalSpend(), s->statSet.totalIncome(), mode);
        groups.append(g);
    }
    return groups;
}

BarChartView* YearChartBuilderBar::buildChart(QWidget* parent, const QList<YearStat>& stats, int mode,
                                              const ChartConfigs& chartConfigs) {
    const QList<BarGroup> groups = buildGroups(stats, mode);
    QStringList titles;
    // The titles come from the sorted groups rather than from stats, whose order may differ, so
    // each tooltip names the right year.
    for (const BarGroup& g : groups) titles << g.label;
    return makeTimeChart(parent, groups, titles, mode, chartConfigs, chartConfigs.aspectRatio);
}
