#pragma once

#include <QList>
#include <QWidget>

#include "bean/stat/base_stat.h"
#include "ui/chart/chart_builders.h"

class HomePageDataList;

// The home month's spending and income per day of the book month.
class HomePageBarChartDaily : public QWidget {
    Q_OBJECT
public:
    explicit HomePageBarChartDaily(const HomePageDataList& list, QWidget* parent = nullptr);
    // One entry per day group of the list, in list order.
    static QList<DayStat> dayStats(const HomePageDataList& list);
    static ChartConfigs chartConfigs();
    BarChartView* chart() const { return _chart; }

private:
    BarChartView* _chart = nullptr;
};
