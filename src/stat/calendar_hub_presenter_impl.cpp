/*
 * Loads a month or a day of bills from the local database and hands it to the view, and does the
 * date arithmetic of the calendar grid. The loads run synchronously: the presenter queries, builds
 * the data and calls the view before it returns. The calendar_hub functions share one convention
 * for the first weekday, Qt's day numbers limited to 1, 6 and 7, which readWeekStart() guarantees
 * for what it returns.
 */
#include "stat/calendar_hub_presenter_impl.h"

#include "account/account_manager.h"
#include "bean/billlist/range_bill_lists.h"
#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/network/api/user_api.h"
#include "database/bill_dao.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

// The view is a plain pointer that is not owned, so detachView() must be called before the view
// goes away.
CalendarHubPresenterImpl::CalendarHubPresenterImpl(CalenderHubView* view, std::shared_ptr<ILunarCalendar> lunar)
    : _view(view), _lunar(std::move(lunar)) {}

CalendarMonthData CalendarHubPresenterImpl::_loadFromDBOfMonth(int year, int month) const {
    CalendarMonthData data;
    data.year = year;
    data.month = month;
    const DateFilter period = DateFilter::create(year, month);
    data.dayGroups = calendar_dashboard::loadDayGroups(period);
    for (const auto& group : data.dayGroups) data.total.copy(group->statSet);
    // The lunar day names are Chinese words with no counterpart in other
    // languages: only a Chinese interface shows them.
    const QDate first(year, month, 1);
    // Zero for other languages, so the loop below does not run and lunarNames stays empty.
    const int lunarDays = DeviceUtils::languageIsChinese() ? first.daysInMonth() : 0;
    for (int d = 1; d <= lunarDays; ++d) {
        const int lunarDay = _lunar ? _lunar->lunarDay(QDate(year, month, d)) : 0;
        data.lunarNames.insert(d, ILunarCalendar::dayName(lunarDay));
    }
    logger::logd(QStringLiteral("calendar month %1-%2 days=%3").arg(year).arg(month).arg(data.dayGroups.size()));
    return data;
}

QList<Bill> CalendarHubPresenterImpl::_loadFromDBOfDay(int year, int month, int day) const {
    const QString userId = AccountManager::instance().getLoginUserId();
    DateFilter filter;
    // The day is given by the second at which it starts in local time.
    filter.setSingleDayFilter(QDate(year, month, day).startOfDay().toSecsSinceEpoch());
    const BookFilter books(Book(BookManager::instance().getCurrentBookId(), userId));
    const BillDao::List rows = BillDao().listByDay(userId, filter, books);
    QList<Bill> bills;
    bills.reserve(rows.size());
    // Copies each bill out of its pointer, so the result does not depend on the rows of the query.
    for (const auto& b : rows) bills.append(*b);
    logger::logd(QStringLiteral("calendar day %1-%2-%3 user=%4 count=%5")
                     .arg(year).arg(month).arg(day).arg(userId).arg(bills.size()));
    return bills;
}

void CalendarHubPresenterImpl::loadMonthData(int year, int month, int day) {
    const CalendarMonthData data = _loadFromDBOfMonth(year, month);
    std::optional<QList<Bill>> dayBills;
    // A month without bills skips the second query and passes none. An empty list means something
    // else: the month has bills, but this day has not.
    if (!data.dayGroups.isEmpty()) dayBills = _loadFromDBOfDay(year, month, day);
    if (_view) _view->onGetData(year, month, data, dayBills);
}

void CalendarHubPresenterImpl::loadBillsByDay(int year, int month, int day) {
    const QList<Bill> bills = _loadFromDBOfDay(year, month, day);
    if (_view) _view->onGetBillsOfDay(year, month, day, bills);
}

namespace calendar_hub {

QString getSchemaKey(int year, int month, int day) {
    return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day);
}

int getMaxRowsInCalendar(int year, int month, int weekStartDay) {
    const QDate first(year, month, 1);
    // The cells left blank before the 1st, brought into 0 to 6. September 2024 starts on a Sunday
    // (7): a Monday start gives 6, a Sunday start gives 0.
    const int offset = ((first.dayOfWeek() - weekStartDay) % 7 + 7) % 7;
    // Adding 6 rounds up to whole weeks. For that month of 30 days, (6+30+6)/7 is 6 rows from
    // Monday and (0+30+6)/7 is 5 from Sunday.
    return (offset + first.daysInMonth() + 6) / 7;
}

CalendarPos getPosInCalendar(const QDate& day, int weekStartDay) {
    const QDate first(day.year(), day.month(), 1);
    const int offset = (first.dayOfWeek() - weekStartDay + 7) % 7;
    // 15 September 2024 with a Monday start has offset 6 and index 20, so row 2 and column 6, both
    // counted from 0.
    const int index = offset + day.day() - 1;
    return {index / 7, index % 7};
}

int readWeekStart() {
    const int start = UserApiConfigs::getWeekStart();
    // Any other stored number falls back to Monday.
    return start == 6 || start == 7 ? start : 1;
}

QString weekStartValue(int weekStartDay) {
    if (weekStartDay == 6) return QStringLiteral("sat");
    if (weekStartDay == 7) return QStringLiteral("sun");
    return QStringLiteral("mon");
}

namespace {

// Takes its arguments by value because the caller does not wait; the reply is not looked at.
QCoro::Task<> calendarHubPostWeekStart(QString userId, nlohmann::ordered_json map) {
    co_await UserAPI().updateConfig(userId, map);
}

}  // namespace

void saveWeekStart(int weekStartDay) {
    nlohmann::ordered_json map = {{"weekstart", weekStartValue(weekStartDay).toStdString()}};
    // Saved locally first, so the choice holds whatever becomes of the request.
    UserApiConfigs::saveConfigs(map);
    // The server keeps the setting of a user; nobody logged in has none.
    if (AccountManager::instance().isLogin()) {
        calendarHubPostWeekStart(AccountManager::instance().getLoginUserId(), map);
    }
}

QDateTime changeMonth(const QDateTime& from, int year, int month, const QDateTime& now) {
    const QDate first(year, month, 1);
    // A day the month lacks becomes the 1st, not the last day: from 31 January, February gives 1
    // February.
    const int day = from.date().day() > first.daysInMonth() ? 1 : from.date().day();
    return QDateTime(QDate(year, month, day), now.time());
}

QDateTime startDay(int year, int month, const QDateTime& now) {
    // Zero or a negative number in either argument means no month was chosen.
    if (year <= 0 || month <= 0) return now;
    return changeMonth(now, year, month, now);
}

}  // namespace calendar_hub
