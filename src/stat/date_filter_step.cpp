/*
 * Works out the neighbour of a year or month filter by plain arithmetic on its numbers, and builds
 * the filters a month picker starts from and returns. The functions share no state.
 */
#include "stat/date_filter_step.h"

#include <QDate>

namespace date_filter_step {

bool supportsQuickSwitch(const DateFilter& filter) { return filter.year >= 1; }

std::optional<DateFilter> step(const DateFilter& filter, bool previous, const std::optional<QDateTime>& maxDate) {
    if (filter.isYearFilter()) {
        const qint64 year = previous ? filter.year - 1 : filter.year + 1;
        if (year < 0) return std::nullopt;
        if (maxDate && year > maxDate->date().year()) return std::nullopt;
        return DateFilter::newYearFilter(year);
    }
    if (filter.isMonthFilter()) {
        qint64 year = filter.year;
        qint64 month = filter.month;
        // The year turns with the month: December 2024 stepped forward reaches month 13 and
        // becomes January 2025, January 2024 stepped back reaches month 0 and becomes December
        // 2023.
        if (previous) {
            if (--month < 1) {
                month = 12;
                --year;
            }
        } else if (++month > 12) {
            month = 1;
            ++year;
        }
        if (year < 0) return std::nullopt;
        // Only the start of the month counts: with maxDate on 15 March 2024, March passes although
        // it ends later, and April gives none.
        if (maxDate) {
            const QDateTime first = QDate(int(year), int(month), 1).startOfDay();
            if (first > *maxDate) return std::nullopt;
        }
        return DateFilter::create(year, month);
    }
    return std::nullopt;
}

DateFilter pickerStart(const DateFilter& filter) {
    if (filter.isYearFilter()) return DateFilter::newYearFilter(filter.year);
    if (filter.isMonthFilter()) return DateFilter::create(filter.year, filter.month);
    return DateFilter::newMonthFilter();
}

std::optional<int> pickerMaxYear(const std::optional<QDateTime>& maxDate) {
    if (!maxDate) return std::nullopt;
    return maxDate->date().year();
}

DateFilter fromPicked(const DateFilter& picked) {
    if (picked.month < 1) return DateFilter::newYearFilter(picked.year);
    return DateFilter::create(picked.year, picked.month);
}

}  // namespace date_filter_step
