#pragma once

#include <QList>
#include <QString>

#include "bean/billlist/abs_range_bill_list.h"
#include "ui/chart/bar_chart_view.h"

class QWidget;

// The bars of one subject over time: one per day of a month or one per
// month of a year, each group's spending (type 0) or income (type 1).
// Days or months without bills show a faint bar up to the largest value.
namespace single_stat_bars {

struct Bars {
    QList<BarGroup> groups;  // values: {the value, the faint background}
    double largest = 0;      // 1000 when nothing is above 0
    bool empty = true;
};

// The day groups of the month (1 to its last day).
Bars dayBars(const RangeBillListBase& list, int type, int year, int month);
// The month groups 1 to 12.
Bars monthBars(const RangeBillListBase& list, int type);

}  // namespace single_stat_bars

// The day chart, width to height 1.7, labelled on the 1st, the middle and
// the last day, with a tooltip on touch.
BarChartView* buildDayBarChart(QWidget* parent, int type, int year, int month, const RangeBillListBase& list);
// The month chart with every month's compact amount above its bar.
BarChartView* buildMonthBarChart(QWidget* parent, int type, const RangeBillListBase& list);
