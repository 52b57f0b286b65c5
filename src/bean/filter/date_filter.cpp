/*
 * Describes a period in one of several kinds, told apart by which fields are set, and turns it
 * into second bounds, a query key and value, and titles. The makers go through the setters, and
 * each setter clears the fields of the other kinds, so the predicates give one clear answer.
 * Bounds are worked out from calendar days at the time of the call, and everything relative, such
 * as this month or last year, is judged against the program clock's local date.
 */
#include "bean/filter/date_filter.h"

#include <QDate>

#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

// Takes today from the program clock rather than from Qt's own current date, so that the makers
// and predicates share one idea of now.
QDate dateFilterToday() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date(); }

// Local midnight of the day; in a zone whose clocks skip midnight, the first
// moment of the day that exists.
qint64 dateFilterMidnight(const QDate& day) { return day.startOfDay().toSecsSinceEpoch(); }

QDateTime dateFilterMidnightOf(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }

}  // namespace

DateFilter DateFilter::create(qint64 year, std::optional<qint64> month) {
    DateFilter filter;
    // A missing month becomes -1, which makes this a year filter.
    filter.setMonthFilter(year, month.value_or(-1));
    return filter;
}

// The month comes first here but the year comes first in create; both are integers, so a swap
// would compile.
DateFilter DateFilter::newMonthFilter(std::optional<qint64> month, std::optional<qint64> year) {
    if (year && *year > 0 && month && *month > 0) return create(*year, *month);
    const QDate today = dateFilterToday();
    return create(today.year(), today.month());
}

DateFilter DateFilter::newYearFilter(qint64 year) {
    DateFilter filter;
    filter.setYearFilter(year);
    return filter;
}

DateFilter DateFilter::newLastMonthFilter() {
    // addMonths carries the year and shortens the day if needed: 31 March gives the end of
    // February, and only year and month are used.
    const QDate lastMonth = dateFilterToday().addMonths(-1);
    return create(lastMonth.year(), lastMonth.month());
}

std::optional<DateFilter> DateFilter::convertLastDateFilter(const DateFilter& filter) {
    if (filter.isYearFilter()) return newYearFilter(filter.year - 1);
    if (filter.isMonthFilter()) {
        // January steps back over the year: 2024,1 becomes 2023,12.
        if (filter.month == 1) return create(filter.year - 1, 12);
        return create(filter.year, filter.month - 1);
    }
    return std::nullopt;
}

DateFilter& DateFilter::setMonthFilter(qint64 y, qint64 m) {
    year = y;
    month = m;
    // A leftover range would make equal months compare unequal and could satisfy isThis2Year,
    // which looks at start and end only.
    start.reset();
    end.reset();
    return *this;
}

DateFilter& DateFilter::setYearFilter(qint64 y) { return setMonthFilter(y, -1); }

DateFilter& DateFilter::setTimeRangeFilter(const std::optional<QDateTime>& s, const std::optional<QDateTime>& e) {
    start = s;
    end = e;
    // The range and all-time predicates need a year below 1; without this an earlier year or month
    // would still win.
    year = -1;
    month = -1;
    return *this;
}

void DateFilter::setSingleDayFilter(qint64 timeInSec) {
    setTimeRangeFilter(date_utils::toDate(date_utils::getStartOfDay(timeInSec)),
                       date_utils::toDate(date_utils::getEndOfDay(timeInSec)));
}

DateFilter& DateFilter::convertThis2Year() {
    const int thisYear = dateFilterToday().year();
    // The end is the midnight that opens 31 December; getEndDayInSec stretches it to the last
    // second of that day.
    return setTimeRangeFilter(dateFilterMidnightOf(thisYear - 1, 1, 1), dateFilterMidnightOf(thisYear, 12, 31));
}

DateFilter& DateFilter::copy(const DateFilter& other) {
    if (other.isYearFilter()) return setYearFilter(other.year);
    if (other.isMonthFilter()) return setMonthFilter(other.year, other.month);
    if (other.isTimeRange()) return setTimeRangeFilter(other.start, other.end);
    if (other.isAll()) return setTimeRangeFilter(std::nullopt, std::nullopt);
    return *this;
}

bool DateFilter::isThisYear() const { return isYearFilter() && year == dateFilterToday().year(); }

bool DateFilter::isLastYear() const { return isYearFilter() && year == dateFilterToday().year() - 1; }

bool DateFilter::isThisMonth() const {
    const QDate today = dateFilterToday();
    return isMonthFilter() && year == today.year() && month == today.month();
}

bool DateFilter::isLastMonth() const {
    const QDate today = dateFilterToday();
    // In January last month lies in the previous year. Month 12 and a matching year already imply
    // a month filter.
    if (today.month() == 1) return month == 12 && year == today.year() - 1;
    return isMonthFilter() && year == today.year() && month == today.month() - 1;
}

bool DateFilter::isThis2Year() const {
    if (!start || !end) return false;
    const int thisYear = dateFilterToday().year();
    // Compares exact moments, so a range ending at another time on 31 December does not count,
    // though its bounds are the same.
    return *start == dateFilterMidnightOf(thisYear - 1, 1, 1) && *end == dateFilterMidnightOf(thisYear, 12, 31);
}

qint64 DateFilter::getStartDayInSec() const {
    if (isYearFilter()) return dateFilterMidnight(QDate(int(year), 1, 1));
    if (isMonthFilter()) return dateFilterMidnight(QDate(int(year), int(month), 1));
    if (!start) return 0;
    // Only the date of the start counts; its time of day is dropped.
    return dateFilterMidnight(start->date());
}

qint64 DateFilter::getEndDayInSec() const {
    // For 2023 this is midnight of 1 January 2024 less one second, the last second of 2023.
    if (isYearFilter()) return dateFilterMidnight(QDate(int(year) + 1, 1, 1)) - 1;
    // Adding a month to the first day also crosses the year: December 2023 ends one second before
    // 1 January 2024.
    if (isMonthFilter()) return dateFilterMidnight(QDate(int(year), int(month), 1).addMonths(1)) - 1;
    // The bound lies far ahead of now, so later dates are still included: at 1700000000 seconds it
    // is 16999999999.
    if (!end) return zelto::clock::nowMs() * 10 / 1000 - 1;
    // The next calendar day, not 24 hours on: days of 23 and 25 hours exist.
    return dateFilterMidnight(end->date().addDays(1)) - 1;
}

QString DateFilter::getKey() const {
    if (isMonthFilter()) return QStringLiteral("month");
    if (isYearFilter()) return QStringLiteral("year");
    return QStringLiteral("date");
}

QString DateFilter::getValue() const {
    if (isMonthFilter()) return QString::number(year) + QLatin1Char(',') + QString::number(month);
    if (isYearFilter()) return QString::number(year);
    // All time and an incomplete range share this value.
    if (!start || !end) return QStringLiteral("-1");
    return QString::number(getStartDayInSec()) + QLatin1Char(',') + QString::number(getEndDayInSec());
}

int DateFilter::getDayCountOfMonthFilter() const {
    // The running month counts only the days reached so far, today included. Other calls need a
    // month filter, since without a month the date is invalid and the count is 0.
    if (isThisMonth()) return dateFilterToday().day();
    return QDate(int(year), int(month), 1).daysInMonth();
}

int DateFilter::getMonthCountOfYearFilter() const {
    const QDate today = dateFilterToday();
    return year == today.year() ? today.month() : 12;
}

QString DateFilter::getTitle(bool isShort) const {
    const S& s = S::current();
    if (isAll()) return s.all();
    if (isYearFilter()) {
        if (isThisYear()) return s.date_filter_this_year();
        if (isLastYear()) return s.date_filter_last_year();
        return DateTimeExtension::formattedYear(dateFilterMidnightOf(int(year), 1, 1));
    }
    if (isMonthFilter()) {
        if (isThisMonth()) return s.date_filter_this_month();
        if (isLastMonth()) return s.date_filter_last_month();
        return DateTimeExtension::formattedMonth(dateFilterMidnightOf(int(year), int(month), 1));
    }
    // Year, month and all-time filters have returned by now, so this catches a range with one
    // bound missing.
    if (!start || !end) return QStringLiteral("ErrorDate");
    if (isThis2Year()) {
        const int thisYear = dateFilterToday().year();
        // In 2024 the short form is 2023~2024.
        if (isShort) return QString::number(thisYear - 1) + QLatin1Char('~') + QString::number(thisYear);
        return DateTimeExtension::formattedYear(dateFilterMidnightOf(thisYear - 1, 1, 1)) + QStringLiteral(" ~ ") +
               DateTimeExtension::formattedYear(dateFilterMidnightOf(thisYear, 1, 1));
    }
    // Other ranges get a general title without dates; getTitleForStat spells the dates out.
    return s.date_title_custom();
}

QString DateFilter::getTitleForStat() const {
    if (isYearFilter()) return DateTimeExtension::formattedYear(dateFilterMidnightOf(int(year), 1, 1));
    if (isMonthFilter()) return DateTimeExtension::formattedMonth(dateFilterMidnightOf(int(year), int(month), 1));
    if (isThis2Year()) {
        // Both bounds are known to be set here, because isThis2Year is false without them.
        return QString::number(start->date().year()) + QStringLiteral(" ~ ") + QString::number(end->date().year());
    }
    if (!start || !end) return isAll() ? S::current().all() : S::current().statistics_title();
    return DateTimeExtension::formattedDate(*start) + QStringLiteral(" ~ ") + DateTimeExtension::formattedDate(*end);
}
