#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "bean/stat/stat_set.h"
#include "home/calendar_dashboard_support.h"
#include "stat/lunar_calendar.h"

// One loaded month of the calendar: the bills grouped by local day, the
// month's totals and the lunar day name of every day.
struct CalendarMonthData {
    int year = 0;
    int month = 0;
    calendar_dashboard::DayGroups dayGroups;  // day of the month -> group
    StatSet total;
    QHash<int, QString> lunarNames;  // day of the month -> 初一 … 三十
};

class CalenderHubView {
public:
    virtual ~CalenderHubView() = default;
    // A month was loaded; dayBills is none when the month has no bills.
    virtual void onGetData(int year, int month, const CalendarMonthData& data,
                           const std::optional<QList<Bill>>& dayBills) = 0;
    virtual void onGetBillsOfDay(int year, int month, int day, const QList<Bill>& bills) = 0;
};

// The calendar's loads, from the local database only: the current book's
// bills of a calendar month (no custom month start) and of one local day.
class CalendarHubPresenterImpl {
public:
    explicit CalendarHubPresenterImpl(CalenderHubView* view,
                                      std::shared_ptr<ILunarCalendar> lunar = ILunarCalendar::system());

    void loadMonthData(int year, int month, int day);
    void loadBillsByDay(int year, int month, int day);
    void detachView() { _view = nullptr; }

    CalendarMonthData _loadFromDBOfMonth(int year, int month) const;
    QList<Bill> _loadFromDBOfDay(int year, int month, int day) const;

private:
    CalenderHubView* _view;
    std::shared_ptr<ILunarCalendar> _lunar;
};

namespace calendar_hub {

// "2024-3-5": the numbers without leading zeros.
QString getSchemaKey(int year, int month, int day);
// The rows a month needs with that first weekday (1 Monday, 6 Saturday, 7 Sunday).
int getMaxRowsInCalendar(int year, int month, int weekStartDay);
struct CalendarPos {
    int row = 0;
    int column = 0;
};
CalendarPos getPosInCalendar(const QDate& day, int weekStartDay);
// The stored week start as 1, 6 or 7.
int readWeekStart();
// "mon", "sat" or "sun".
QString weekStartValue(int weekStartDay);
// Stores the week start in the user's settings; posts it to the server only
// while logged in (without waiting for the reply).
void saveWeekStart(int weekStartDay);
// A day of that month keeping the day of the month of `from` (the 1st
// when the month is shorter) and the time of day of `now`.
QDateTime changeMonth(const QDateTime& from, int year, int month, const QDateTime& now);
// The page's first selected day: today's day in that month (the 1st when
// the month is shorter), or today for 0 and 0.
QDateTime startDay(int year, int month, const QDateTime& now);

}  // namespace calendar_hub
