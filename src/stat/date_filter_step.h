#pragma once

#include <QDateTime>
#include <optional>

#include "bean/filter/date_filter.h"

// The rules of the date-step bar: how its arrows move a year or a month
// filter, where its month picker starts and what a pick turns into. Every
// result is a new filter; the one given is never changed.
namespace date_filter_step {

// The arrows step only year and month filters.
bool supportsQuickSwitch(const DateFilter& filter);

// The period before (previous) or after the filter's: the year before or
// after, or the month before or after across the turn of the year. None
// when the filter cannot step, when the year would fall below 0, or when
// the new period would begin after maxDate (for a year: a year after
// maxDate's year; for a month: its first local midnight after maxDate).
std::optional<DateFilter> step(const DateFilter& filter, bool previous,
                               const std::optional<QDateTime>& maxDate = std::nullopt);

// The period the month picker opens on: the filter itself when it is a
// year or month filter, else the current month.
DateFilter pickerStart(const DateFilter& filter);

// The latest year the month picker offers: maxDate's year, or none for the
// picker's own default.
std::optional<int> pickerMaxYear(const std::optional<QDateTime>& maxDate);

// The period a pick gives: a month filter of its year and month, or a
// year filter when the pick has no month.
DateFilter fromPicked(const DateFilter& picked);

}  // namespace date_filter_step
