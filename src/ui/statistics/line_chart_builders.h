#pragma once

#include <QList>
#include <memory>

#include "bean/book_config.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/base_stat.h"

class QWidget;

// The day series of the statistics as lines: spending, income, both, or
// the balance (every other type), a point per day of the range.
class DailyChartBuilderLine {
public:
    explicit DailyChartBuilderLine(double lineWidth = 1.0) : lineWidth(lineWidth) {}
    // The chart, or an empty widget without statistics.
    QWidget* buildDailyChart(QWidget* parent, const DateFilter& filter, const BookConfig* config,
                             const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) const;

    double lineWidth;
};

// The twelve months of a year as lines: spending, income, the balance, or
// both (every other type).
class MonthChartBuilderLine {
public:
    explicit MonthChartBuilderLine(double lineWidth = 0.5) : lineWidth(lineWidth) {}
    QWidget* buildChart(QWidget* parent, const DateFilter& filter, const QList<std::shared_ptr<TimeGroupStat>>& stats,
                        int type) const {
        return buildMonthChart(parent, filter, stats, type);
    }
    QWidget* buildMonthChart(QWidget* parent, const DateFilter& filter,
                             const QList<std::shared_ptr<TimeGroupStat>>& stats, int type) const;

    double lineWidth;
};
