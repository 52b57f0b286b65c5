/*
 * Turns the group rows of a bill list into bar data and builds the day and month charts from it.
 * The groups are summed per day or month into a hash while the largest sum is tracked; the hash is
 * then spread over a gapless run of bars, so that days or months without bills keep their place.
 * The chart builders take scale and texts from these bars and lay a notice over the chart when no
 * bar has a value.
 */
#include "ui/statistics/category/single_stat_bar_charts.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "bean/billlist/abs_bill_group.h"
#include "core/theme/decorations.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"

namespace single_stat_bars {

namespace {

// The groups' values by their local day (byDay) or month.
QHash<int, double> singleStatBarValues(const RangeBillListBase& list, int type, bool byDay, double& largest) {
    // The key is the bare day or month number, so the list must cover a single month for days and
    // a single year for months; otherwise the 5th of two months would add up under key 5.
    QHash<int, double> values;
    largest = 0;
    for (const BillListRow& row : list.items) {
        if (!row.group) continue;
        qint64 time = -1;
        if (byDay) {
            if (const auto* g = dynamic_cast<const BillGroupDay*>(row.group.get())) time = g->time;
        } else if (const auto* g = dynamic_cast<const BillGroupMonth*>(row.group.get())) {
            time = g->time;
        }
        if (time < 0) continue;
        const QDate date = QDateTime::fromSecsSinceEpoch(time).date();
        const double v = type == 1 ? row.group->statSet.totalIncome() : row.group->statSet.totalSpend();
        values[byDay ? date.day() : date.month()] += v;
        // Compared after the addition, so two groups of 30 and 40 on one day give 70, the height
        // of their common bar.
        largest = std::max(largest, values[byDay ? date.day() : date.month()]);
    }
    // The axis and the faint bars are derived from this value, so it must stay above 0 even
    // without amounts.
    if (largest <= 0) largest = 1000;
    return values;
}

Bars singleStatBarsOf(const QHash<int, double>& values, double largest, int count,
                      const std::function<QString(int)>& label) {
    Bars bars;
    bars.largest = largest;
    for (int j = 1; j <= count; ++j) {
        const auto it = values.constFind(j);
        const double v = it == values.constEnd() ? 0 : *it;
        if (v != 0) bars.empty = false;
        // The second value is the faint filler: with 50 on day 3 as the largest, day 3 gets {50,
        // 0} and a missing day gets {0, 50}. A day that is in the hash with a sum of 0 gets no
        // filler.
        bars.groups.append(BarGroup{label(j), {v, it == values.constEnd() ? largest : 0}});
    }
    return bars;
}

}  // namespace

Bars dayBars(const RangeBillListBase& list, int type, int year, int month) {
    double largest = 0;
    const QHash<int, double> values = singleStatBarValues(list, type, true, largest);
    const int last = QDate(year, month, 1).daysInMonth();
    return singleStatBarsOf(values, largest, last, [last](int j) {
        // The middle is an integer half, so a month of 31 days is labelled at 1, 15 and 31; the
        // other days get an empty text.
        return j == 1 || j == last / 2 || j == last ? date_utils::twoDigits(j) : QString();
    });
}

Bars monthBars(const RangeBillListBase& list, int type) {
    double largest = 0;
    const QHash<int, double> values = singleStatBarValues(list, type, false, largest);
    const QString suffix = S::current().common_month();
    return singleStatBarsOf(values, largest, 12, [suffix](int j) { return QString::number(j) + suffix; });
}

}  // namespace single_stat_bars

namespace {

BarChartOptions singleStatBarOptions(int type) {
    const ThemeData& t = base::theme();
    BarChartOptions o;
    o.barColors = {base::getBillColor(type == 1 ? 1 : 0, t.isDark, t.textMain), base::withOpacity(t.hintColor, 0.05)};
    o.highlightColors = o.barColors;
    o.stacked = true;
    o.barRadius = 2;
    o.animationMs = 150;
    return o;
}

// The centred "No income and expense data" over an empty chart.
void singleStatEmptyText(BarChartView* chart, bool empty) {
    if (!empty) return;
    auto* layout = new QVBoxLayout(chart);
    auto* text = new QLabel(S::current().no_bill_data_spend_income(), chart);
    text->setObjectName(QStringLiteral("SingleStatBarsEmpty"));
    text->setAlignment(Qt::AlignCenter);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    base::followTheme(text, [text] { base::styleLabel(text, 12, 400, base::theme().textSubtitle); });
    layout->addWidget(text);
}

}  // namespace

BarChartView* buildDayBarChart(QWidget* parent, int type, int year, int month, const RangeBillListBase& list) {
    const single_stat_bars::Bars bars = single_stat_bars::dayBars(list, type, year, month);
    auto* chart = new BarChartView(parent);
    chart->setObjectName(QStringLiteral("SingleStatDayBars"));
    BarChartOptions o = singleStatBarOptions(type);
    o.barWidth = 6;
    o.aspectRatio = 1.7;
    o.gridStep = bars.largest / 4;
    // Leaves a quarter above the largest value: 1000 gives grid steps of 250 and a top of 1250.
    o.maxY = bars.largest + bars.largest / 4;
    const QString kind = type == 1 ? S::current().income() : S::current().spend();
    const QList<BarGroup> groups = bars.groups;
    o.tooltipText = [groups, kind, year, month](int g) {
        if (g < 0 || g >= groups.size()) return QString();
        // Group indexes start at 0 and days at 1, hence g + 1. The last arg call fills its markers
        // in one pass, so a percent sign in one of the texts is not taken for a marker.
        return QStringLiteral("%1-%2-%3\n%4 %5")
            .arg(year)
            .arg(date_utils::twoDigits(month), date_utils::twoDigits(g + 1), kind,
                 date_utils::formatMoney(groups.at(g).values.value(0)));
    };
    chart->setData(bars.groups, o);
    singleStatEmptyText(chart, bars.empty);
    return chart;
}

BarChartView* buildMonthBarChart(QWidget* parent, int type, const RangeBillListBase& list) {
    const single_stat_bars::Bars bars = single_stat_bars::monthBars(list, type);
    auto* chart = new BarChartView(parent);
    chart->setObjectName(QStringLiteral("SingleStatMonthBars"));
    BarChartOptions o = singleStatBarOptions(type);
    o.barWidth = 16;
    o.showValueAxis = false;
    o.showValueLabels = false;
    o.bottomLabelSize = 12;
    o.maxY = bars.largest + bars.largest / 5;
    const QList<BarGroup> groups = bars.groups;
    // Works on its own copy of the groups, as the local bars are gone when the chart asks. Sums of
    // 0 or below get no text.
    o.barLabel = [groups](int g) {
        const double v = g >= 0 && g < groups.size() ? groups.at(g).values.value(0) : 0;
        return v > 0 ? date_utils::formatChartValue(v) : QString();
    };
    o.tooltipText = o.barLabel;
    chart->setData(bars.groups, o);
    singleStatEmptyText(chart, bars.empty);
    return chart;
}
