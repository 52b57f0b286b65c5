#pragma once

#include <QList>
#include <QWidget>

#include "bean/stat/base_stat.h"
#include "ui/chart/chart_builders.h"

class HomePageDataList;

// All time: per month while the bills cover fewer than 25 months, else per
// year.
class HomePageBarChartYearly : public QWidget {
    Q_OBJECT
public:
    static constexpr int kYearChartMonths = 25;

    // The month and year entries of the list's day groups, in list order.
    struct Entries {
        QList<MonthStat> months;
        QList<YearStat> years;
    };
    static Entries collect(const HomePageDataList& list);
    static bool useYearChart(const Entries& entries) { return entries.months.size() >= kYearChartMonths; }
    // The yearly options by the number of years.
    static ChartConfigs yearlyConfigs(int yearCount);

    explicit HomePageBarChartYearly(const HomePageDataList& list, QWidget* parent = nullptr);
    BarChartView* chart() const { return _chart; }
    bool showsYears() const { return _years; }

private:
    BarChartView* _chart = nullptr;
    bool _years = false;
};
