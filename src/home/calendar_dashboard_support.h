#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "bean/filter/date_filter.h"

class BillGroupDay;
class BillGroupMonth;
class HomePageDataList;

// The shape of one month on the daily calendar: Monday first, `blanks`
// empty cells before the 1st, then `days` day cells.
struct CalendarMonthGrid {
    int blanks = 0;
    int days = 0;

    int cellCount() const { return blanks + days; }
    int rowCount() const { return (cellCount() + 6) / 7; }
    // The day of the month in the cell; -1 for a blank or a cell past the end.
    int dayAt(int cell) const { return cell >= blanks && cell < cellCount() ? cell - blanks + 1 : -1; }
    // The cell of the day of the month.
    int cellOf(int day) const { return blanks + day - 1; }
};

// One line of a day's values: the text and the bill type whose colour it
// takes (0 spending, 1 income).
struct CalendarValueLine {
    QString text;
    int billType = 0;
    bool operator==(const CalendarValueLine&) const = default;
};

namespace calendar_dashboard {

CalendarMonthGrid monthGrid(int year, int month);

// The width-to-height ratio of a day cell for the window's width.
double dailyCellRatio(double windowWidth);

// The value lines of a day with these totals: "-" and the spending, "+" and
// the income, each only when above 0; whole amounts without decimals, no
// currency sign; thousands grouped by withThousands (none: the user's
// switch).
QList<CalendarValueLine> dayValueLines(double spend, double income,
                                       std::optional<bool> withThousands = std::nullopt);

// An amount as a plain decimal number with at least one decimal digit
// ("0.0", "1234.5", "12.25").
QString plainDecimal(double value);

// The seven weekday texts of the calendar, Monday first.
QStringList weekdayTexts();

// Day of the month -> that day's group, for the local days of the bills.
using DayGroups = QMap<int, std::shared_ptr<const BillGroupDay>>;
// Month number -> that month's group.
using MonthGroups = QMap<int, std::shared_ptr<const BillGroupMonth>>;

// The calendar month's bills of the current book and the logged-in user
// (from the first to the last day of the month, whatever month start day
// the book has), grouped by local day. Empty for a period that is not a
// month.
DayGroups loadDayGroups(const DateFilter& period);

// The same groups from the desktop home's published list, when that list was
// read for exactly this month, user and book with the calendar month's
// range (a book whose months start on day 1): the month is not read twice.
// None otherwise.
std::optional<DayGroups> publishedDayGroups(const DateFilter& period);
// The published groups when there are, else loadDayGroups.
DayGroups dayGroupsFor(const DateFilter& period);

// The month groups among the rows of a home list (a year's list).
MonthGroups monthGroupsOf(const HomePageDataList& list);

}  // namespace calendar_dashboard
