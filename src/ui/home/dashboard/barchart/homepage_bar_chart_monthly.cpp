/*
 * Draws a year's bars from the month groups of the home list: monthStats makes the entries,
 * chartConfigs the sizes, and the constructor passes both on. HomePageBarChartYearly uses
 * chartConfigs for its own month bars, so a change of sizes shows there too.
 */
#include "ui/home/dashboard/barchart/homepage_bar_chart_monthly.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "utils/date_time_extension.h"

QList<MonthStat> HomePageBarChartMonthly::monthStats(const HomePageDataList& list) {
    QList<MonthStat> stats;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto* month = dynamic_cast<const BillGroupMonth*>(list.item(i).group.get());
        // Groups of another type are skipped, not turned into empty months.
        if (!month) continue;
        // The time is in seconds and read as local time, so the label and the month number both
        // depend on the time zone.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(month->time);
        MonthStat m;
        m.label = DateTimeExtension::formattedMonthShort(at);
        m.month = at.date().month();
        m.statSet = month->statSet;
        stats.append(m);
    }
    return stats;
}

ChartConfigs HomePageBarChartMonthly::chartConfigs() {
    ChartConfigs c;
    c.showLeftTitle = false;
    c.space = 3;
    c.barWidth = 12;
    c.topRadius = 3;
    c.aspectRatio = 3.5;
    return c;
}

HomePageBarChartMonthly::HomePageBarChartMonthly(const HomePageDataList& list, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _chart = MonthChartBuilderBar::buildChart(this, list.dateFilter, monthStats(list), chart_mode::kBoth, chartConfigs());
    column->addWidget(_chart);
}
