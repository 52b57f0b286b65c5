/*
 * Keeps the date panel's working period and answers what each chip says, whether it is lit and
 * what a tap does. Everything is derived from _working on each call: selected classifies it, label
 * builds on selected, and the choose, apply and pick methods replace it. A period is either a year
 * or month filter, the two-year range, a custom range or all time, and a year below 1 outside the
 * two-year range is what customRange goes by.
 */
#include "search/date_filter_choice.h"

#include <QDateTime>

#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"

namespace {

// convertThis2Year changes the filter it is called on, so a fresh one is built and label can ask
// for the title without touching _working.
DateFilter choiceThis2Year() {
    DateFilter filter;
    filter.convertThis2Year();
    return filter;
}

}  // namespace

QDate DateFilterChoice::today() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date(); }

int DateFilterChoice::lastPickerYear() { return today().year() + 10; }

QString DateFilterChoice::label(Chip chip) const {
    const S& s = S::current();
    switch (chip) {
        case Chip::all: return s.all();
        case Chip::thisMonth: return s.date_filter_this_month();
        case Chip::lastMonth: return s.date_filter_last_month();
        case Chip::thisYear: return s.date_filter_this_year();
        case Chip::lastYear: return s.date_filter_last_year();
        case Chip::this2Year: return choiceThis2Year().getTitle(false);
        case Chip::year:
            // The first of January only carries the year into the formatter. The chip shows its
            // generic text unless it is the selected one.
            return selected(Chip::year) ? DateTimeExtension::formattedYear(QDate(int(_working.year), 1, 1).startOfDay())
                                        : s.x_year();
        case Chip::month:
            return selected(Chip::month)
                       ? DateTimeExtension::formattedMonth(QDate(int(_working.year), int(_working.month), 1).startOfDay())
                       : s.x_year_y_month();
        case Chip::start:
            // Dereferencing is fine here because selected is true for this chip only when start
            // has a value; the end chip relies on the same check.
            return selected(Chip::start) ? DateTimeExtension::formattedDate(*_working.start) : s.common_start_date();
        case Chip::end:
            return selected(Chip::end) ? DateTimeExtension::formattedDate(*_working.end) : s.common_end_date();
    }
    return QString();
}

bool DateFilterChoice::selected(Chip chip) const {
    const DateFilter& w = _working;
    switch (chip) {
        case Chip::all: return w.isAll();
        case Chip::thisMonth: return w.isMonthFilter() && w.isThisMonth();
        case Chip::lastMonth: return w.isMonthFilter() && w.isLastMonth();
        case Chip::thisYear: return w.isYearFilter() && w.isThisYear();
        case Chip::lastYear: return w.isYearFilter() && w.isLastYear();
        case Chip::this2Year: return w.isThis2Year();
        // This year and last year light their own chips, so this one is left with the others. With
        // today in 2025, a filter for 2025 or 2024 does not light it, but 2023 does. The month
        // chip works the same way.
        case Chip::year: return w.isYearFilter() && !w.isThisYear() && !w.isLastYear();
        case Chip::month: return w.isMonthFilter() && !w.isThisMonth() && !w.isLastMonth();
        // Start and end are judged separately, so both chips can be lit at once, or just one while
        // the range is half picked.
        case Chip::start: return customRange() && w.start.has_value();
        case Chip::end: return customRange() && w.end.has_value();
    }
    return false;
}

bool DateFilterChoice::showConfirm() const { return customRange() && _working.isTimeRange(); }

void DateFilterChoice::choosePeriod(Chip chip) {
    const QDate now = today();
    switch (chip) {
        case Chip::all: _working = DateFilter(); break;
        case Chip::thisMonth: _working = DateFilter::create(now.year(), now.month()); break;
        case Chip::lastMonth: {
            // addMonths moves to the last valid day where needed, so 31 March gives the end of
            // February and not a day in March. In January it also steps back a year, which is why
            // the year is taken from the result.
            const QDate last = now.addMonths(-1);
            _working = DateFilter::create(last.year(), last.month());
            break;
        }
        case Chip::thisYear: _working = DateFilter::newYearFilter(now.year()); break;
        case Chip::lastYear: _working = DateFilter::newYearFilter(now.year() - 1); break;
        case Chip::this2Year: _working = choiceThis2Year(); break;
        // The year, month, start and end chips need a picker first, so a call with one of them
        // leaves the period unchanged.
        default: break;
    }
}

DateFilter DateFilterChoice::yearPickerStart() const {
    // Opens at the chosen year if a year filter is active; a month filter or a range opens at the
    // current year.
    return DateFilter::newYearFilter(_working.isYearFilter() ? _working.year : today().year());
}

DateFilter DateFilterChoice::monthPickerStart() const {
    if (_working.isMonthFilter()) return DateFilter::create(_working.year, _working.month);
    return DateFilter::create(today().year(), today().month());
}

void DateFilterChoice::applyPicked(const DateFilter& picked) { _working.copy(picked); }

QDate DateFilterChoice::startPickerDay() const { return _working.start ? _working.start->date() : today(); }

QDate DateFilterChoice::endPickerDay() const { return _working.end ? _working.end->date() : today(); }

void DateFilterChoice::pickStartDay(const QDate& day) {
    std::optional<QDateTime> end;
    // The other end survives only from a custom range. If the period was the year 2024 and 5 March
    // is picked, the result starts on 5 March with no end. The value is copied out before
    // setTimeRangeFilter rewrites _working.
    if (!_working.isThis2Year() && _working.year < 1) end = _working.end;
    _working.setTimeRangeFilter(day.startOfDay(), end);
}

void DateFilterChoice::pickEndDay(const QDate& day) {
    std::optional<QDateTime> start;
    // Mirrors pickStartDay: the start is kept only when the period was already a custom range,
    // otherwise the new range has just an end.
    if (!_working.isThis2Year() && _working.year < 1) start = _working.start;
    _working.setTimeRangeFilter(start, day.startOfDay());
}
