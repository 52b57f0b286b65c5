#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "bean/repeat_task.h"

// The schedule of a repeat task as the user sees it: the next run, the rule's
// text and the end rule's text. Days are calendar days of the local time
// zone; the clock is read through zelto::clock.
//
// Rule dates:
//   "day"    every day;
//   "week"   the listed weekdays (1 Monday .. 7 Sunday);
//   "month"  the listed days of each month, 32 the last day; a day a month
//            lacks (the 31st in April) skips that month;
//   "year"   the listed "month-day" dates; 2-29 only in leap years;
//   "bystep" every N days counted from the start date (N below 1 counts as 1).
// The next run of a task whose start lies in the future is the first rule
// date on or after the start; otherwise the first rule date after today
// (today's run counts as done).
namespace repeat_task_utils {

// The rule's value as an integer: numeric text parsed, anything else 0.
int valueAsInt(const QString& value);

// None for an unknown kind, a rule without usable values, and a "week",
// "month" or "year" rule whose values never match a date.
std::optional<QDate> getNextRepeatTime(const RepeatConfig& rule, const std::optional<QString>& start);
// The same, with today given (tests and callers that already hold it).
std::optional<QDate> getNextRepeatTime(const RepeatConfig& rule, const std::optional<QString>& start,
                                       const QDate& today);

// "Daily", "Weekly(Mon,Wed,Fri)", "Monthly(5,15,End of Month)",
// "Yearly(3-15,12-1)", "Every 15 Days".
QString getRepeatDescription(const RepeatConfig& rule);
// "Never End", "End after 12 executions.", "End by 2024-06-30", or
// "Not Supported" for an end rule with neither a count nor a date.
QString getRepeatEnd(const std::optional<RepeatEnd>& end);

// Today's local date by the program's clock.
QDate today();

}  // namespace repeat_task_utils
