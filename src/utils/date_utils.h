#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

// Dates and amounts for the screens. Times are seconds since the epoch,
// read in the device's local time zone; a date is a local QDateTime.
namespace date_utils {

// Text pieces: numbers left-padded with "0" (years to 4, the rest to 2).
QString twoDigits(int n);
QString fourDigits(int n);
// year-month-day with the separation ("-" when none).
QString format2Date(const QDateTime& date, const std::optional<QString>& separation = QStringLiteral("-"));
QString time2Date(qint64 time, const std::optional<QString>& separation = std::nullopt);
// yyyy-MM-dd HH:mm:ss, yyyy-MM-dd HH:mm, MM-dd of a time.
QString time2DateTime(qint64 time);
QString time2DateTimeNoSecond(qint64 time);
QString time2ShortDate(qint64 time);
// MM-dd and HH:mm of a date.
QString date2Short(const QDateTime& date);
QString format2Time(const QDateTime& date);

// The local date of a time, and the time of a local date (truncated to seconds).
QDateTime toDate(qint64 time);
qint64 toTime(const QDateTime& date);
// The local calendar date of a time: toDate(time).date(), without Qt's
// rereading of the zone on every call (a file status query each time), for
// loops that date many times.
QDate localDateOf(qint64 time);
// The local clock's offset from UTC at a time, in seconds, read the same way
// as localDateOf; none outside localtime_r's years (1970 to 2038).
std::optional<qint64> localOffsetAt(qint64 time);

// 00:00:00 and 23:59:59 of the time's local day.
qint64 getStartOfDay(qint64 time);
qint64 getEndOfDay(qint64 time);
// The number of the month's last day (28 to 31).
int getLastDateOfMonth(int year, int month);
// -1 before the month's first second, 1 after its last, 0 inside.
int isInMonth(int year, int month, qint64 time);
// Now, stepped back by whole days of 24 hours until the weekday is
// weekStart (1 Monday .. 7 Sunday); now itself for a weekday outside 1..7.
QDateTime getStartOfWeek(int weekStart);
// The date plus 6 days of 24 hours.
QDateTime getEndOfWeek(const QDateTime& date);

bool isSameYear(qint64 a, qint64 b);
bool isSameMonth(qint64 a, qint64 b);
bool isSameDay(qint64 a, qint64 b);

// The local calendar day or month holding a time, as the seconds from its
// first instant up to the next one's: "same day as t" is one comparison per
// bill instead of two local-time conversions. Days of 23 or 25 hours and
// days that start at 01:00 are handled by the zone rules.
struct LocalRange {
    qint64 start = 0;
    qint64 end = 0;  // the first second after the range
    bool contains(qint64 time) const { return time >= start && time < end; }
};
LocalRange localDayOf(qint64 time);
LocalRange localMonthOf(qint64 time);
bool isSameDay2(const QDateTime& a, const QDateTime& b);
bool isToday(qint64 time);
// Whether the time falls on the local calendar day before today (or the
// one before that), also across daylight-saving changes.
bool isYesterday(qint64 time);
bool isTheDayBeforeYesterday(qint64 time);

// 00:00 local of the next month (three months later), the day clamped to
// the length of that month.
QDateTime addOneMonth(int year, int month, int day);
QDateTime addOneQuarter(int year, int month, int day);

// The seven short weekday names, Monday first; read from the catalog on the
// first call and kept for the run.
QStringList getWeeks();

// Asks for one date in a dialog (now when none is given); the callback gets
// the picked date when the user confirms, and is not called otherwise.
QCoro::Task<> showCupertinoDatePicker(std::optional<QDateTime> date, std::function<void(const QDateTime&)> callback);

// The display text of an amount: the sign the bill type implies (types 0
// and 10 "-", 1 and 11 "+"; "-" for any negative value; none for zero), the
// currency sign, and the digits of |value|. withThousands none follows the
// user's thousands switch; a missing value counts as 0.
QString formatMoney(std::optional<double> value, int billType = -1, const QString& currencySign = QString(),
                    int decimals = 2, bool keepInt = false, std::optional<bool> withThousands = std::nullopt);
// Compact amount text for chart axes: K for thousands, M for millions.
QString formatChartValue(double value, int decimals = 1, bool withSign = true);
// The number rounded to 2 decimals (x * 100, halves away from zero, / 100).
double formatDouble(double x);

}  // namespace date_utils
