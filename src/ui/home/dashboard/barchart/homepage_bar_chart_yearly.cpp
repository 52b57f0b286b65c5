/*
 * Draws all bills by month or by year. collect goes through the day groups once and fills month
 * and year entries side by side; useYearChart then looks at the number of months, and the
 * constructor builds the chart that fits.
 */
#include "ui/home/dashboard/barchart/homepage_bar_chart_yearly.h"

#include <QDateTime>
#include <QVBoxLayout>
#include <optional>

#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "ui/home/dashboard/barchart/homepage_bar_chart_monthly.h"
#include "utils/date_time_extension.h"

HomePageBarChartYearly::Entries HomePageBarChartYearly::collect(const HomePageDataList& list) {
    Entries e;
    std::optional<int> year;
    std::optional<std::pair<int, int>> yearMonth;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto* day = dynamic_cast<const BillGroupDay*>(list.item(i).group.get());
        if (!day) continue;
        const QDateTime at = QDateTime::fromSecsSinceEpoch(day->time);
        const QDate date = at.date();
        // A new entry starts when the year differs from that of the previous day group. Days of
        // one year must stand together: 2024, 2023, 2024 would give three entries. The first day
        // finds the optional empty and appends, so last() below has an entry.
        if (year != date.year()) {
            year = date.year();
            YearStat y;
            y.label = DateTimeExtension::formattedYear(at);
            y.year = date.year();
            e.years.append(y);
        }
        e.years.last().statSet.copy(day->statSet);
        const std::pair<int, int> ym{date.year(), date.month()};
        // Year and month are compared together, so January 2023 right after January 2024 still
        // opens its own entry.
        if (yearMonth != ym) {
            yearMonth = ym;
            MonthStat m;
            m.label = DateTimeExtension::formattedMonthShort(at);
            m.month = date.month();
            e.months.append(m);
        }
        e.months.last().statSet.copy(day->statSet);
    }
    return e;
}

ChartConfigs HomePageBarChartYearly::yearlyConfigs(int yearCount) {
    ChartConfigs c;
    c.showLeftTitle = false;
    c.aspectRatio = 3.5;
    // More years get thinner bars: 10 years are 12 wide and 3 apart, 20 years 12 wide and 2 apart,
    // 31 years 6 wide and 1 apart.
    if (yearCount >= 31) {
        c.space = 1;
        c.barWidth = 6;
        c.topRadius = 1.5;
    } else {
        c.space = yearCount >= 13 ? 2 : 3;
        c.barWidth = 12;
        c.topRadius = 3;
    }
    return c;
}

HomePageBarChartYearly::HomePageBarChartYearly(const HomePageDataList& list, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const Entries e = collect(list);
    // Months without a day group do not count: 24 months with bills spread over five years still
    // show by month, a 25th switches to years.
    _years = useYearChart(e);
    if (_years) {
        _chart = YearChartBuilderBar::buildChart(this, e.years, chart_mode::kBoth, yearlyConfigs(int(e.years.size())));
    } else {
        _chart = MonthChartBuilderBar::buildChart(this, list.dateFilter, e.months, chart_mode::kBoth,
                                                  HomePageBarChartMonthly::chartConfigs());
    }
    column->addWidget(_chart);
}
