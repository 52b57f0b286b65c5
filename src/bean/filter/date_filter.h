#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "bean/filter/base_filter.h"

// The period of bill queries, statistics, search, export, budgets and the
// home page: a year, a month of a year, a range of days, or all time. All
// dates are local dates of the device; "now" is the program clock.
//
//   year filter      year > 0, month < 1
//   month filter     year > 0, month > 0
//   day range        year < 1, start and end set
//   all time         year < 1, neither start nor end set
//   incomplete       year < 1, only one of start and end set
class DateFilter : public TextFilter {
public:
    qint64 year = -1;
    qint64 month = -1;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;

    // All time.
    DateFilter() = default;

    // --- makers -------------------------------------------------------------
    static DateFilter create(qint64 year, std::optional<qint64> month = std::nullopt);
    // That month when year and month are both above 0, else the current month.
    static DateFilter newMonthFilter(std::optional<qint64> month = std::nullopt,
                                     std::optional<qint64> year = std::nullopt);
    static DateFilter newYearFilter(qint64 year);
    static DateFilter newLastMonthFilter();
    // The year or month before a year or month filter; none for other kinds.
    static std::optional<DateFilter> convertLastDateFilter(const DateFilter& filter);

    // --- setters ------------------------------------------------------------
    DateFilter& setMonthFilter(qint64 year, qint64 month);
    DateFilter& setYearFilter(qint64 year);
    DateFilter& setTimeRangeFilter(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
    // The one local day of the time.
    void setSingleDayFilter(qint64 timeInSec);
    // 1 January of last year to 31 December of this year, both at midnight.
    DateFilter& convertThis2Year();
    // Takes over the other filter's kind; an incomplete range changes nothing.
    DateFilter& copy(const DateFilter& other);

    // --- kinds and predicates (against today's local date) -------------------
    bool isYearFilter() const { return year > 0 && month < 1; }
    bool isMonthFilter() const { return year > 0 && month > 0; }
    bool isTimeRange() const { return year < 1 && start.has_value() && end.has_value(); }
    bool isAll() const { return year < 1 && !start.has_value() && !end.has_value(); }
    bool isThisYear() const;
    bool isLastYear() const;
    bool isThisMonth() const;
    bool isLastMonth() const;
    bool isThis2Year() const;

    // --- bounds, seconds since the epoch ----------------------------------------
    // Local midnight of the first day; 0 without a start.
    qint64 getStartDayInSec() const;
    // One second before local midnight of the day after the last day; without
    // an end, ten times the current time less one second.
    qint64 getEndDayInSec() const;

    // --- filter parameter ---------------------------------------------------
    // "month", "year" or "date".
    QString getKey() const override;
    // "year,month", "year", "-1" without both bounds, else "first,last" second.
    QString getValue() const override;

    // --- counts for averages ------------------------------------------------
    // Today's day of the month for the current month, else the month's days.
    int getDayCountOfMonthFilter() const;
    // The current month number for the current year, else 12.
    int getMonthCountOfYearFilter() const;

    // --- titles -------------------------------------------------------------
    QString getTitle(bool isShort = false) const;
    QString getTitleForStat() const;

    bool operator==(const DateFilter& other) const {
        return year == other.year && month == other.month && start == other.start && end == other.end;
    }
};
