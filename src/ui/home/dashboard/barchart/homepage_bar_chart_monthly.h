#pragma once

#include <QList>
#include <QWidget>

#include "bean/stat/base_stat.h"
#include "ui/chart/chart_builders.h"

class HomePageDataList;

// The home year's spending and income per month, January to December.
class HomePageBarChartMonthly : public QWidget {
    Q_OBJECT
public:
    explicit HomePageBarChartMonthly(const HomePageDataList& list, QWidget* parent = nullptr);
    // One entry per month group of the list, in list order.
    static QList<MonthStat> monthStats(const HomePageDataList& list);
    static ChartConfigs chartConfigs();
    BarChartView* chart() const { return _chart; }

private:
    BarChartView* _chart = nullptr;
};
