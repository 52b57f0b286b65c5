/*
 * Loads a week of bills for the weekly card and turns it into seven chart rows. A stored code
 * picks both the window (this week or the last 7 days) and the figure (spend, income or balance).
 * loadData() gets the range from the code, reads the bills and lets WeeklyEntryData::refresh()
 * group them by day and call processData(). Later single-bill changes touch only the day list;
 * chartData keeps its rows until the next refresh().
 */
#include "home/weekly_entry_helper.h"

#include <QDate>
#include <QHash>

#include "bean/book.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "utils/clock.h"
#include "utils/login_session.h"

namespace {

QDateTime weeklyNow() { return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()); }

// Both bill groups and week days are turned into this key, so they match by local calendar date.
QString weeklyDayKey(const QDate& day) { return day.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

namespace WeeklyEntryHelper {

QString weeklyEntryKey(qint64 bookId) { return QStringLiteral("main_week_entry_") + QString::number(bookId); }

// A stored -1 comes back as it is and hides the card; only a missing value becomes 1.
int showWeeklyEntry(qint64 bookId) { return int(KV::getUserInt(weeklyEntryKey(bookId), 1).value_or(1)); }

void setWeeklyEntry(qint64 bookId, int code) { KV::saveUserInt(weeklyEntryKey(bookId), code); }

bool isThisWeek(int code) { return code == 1 || code == 12 || code == 13; }
bool isLast7Days(int code) { return code == 2 || code == 22 || code == 23; }

QString dataTypeOf(int code) {
    switch (code) {
    case 1:
    case 2: return QStringLiteral("spend");
    case 12:
    case 22: return QStringLiteral("income");
    case 13:
    case 23: return QStringLiteral("balance");
    default: return QString();
    }
}

QList<QDate> weekDays(int code) {
    QList<QDate> days;
    const QDate today = weeklyNow().date();
    QDate first;
    if (isThisWeek(code)) {
        const int start = UserApiConfigs::getWeekStart();
        // Steps back to the latest start day, today included. With a start of 7 (Sunday) and today
        // a Wednesday, it goes back three days.
        first = today;
        while (first.dayOfWeek() != start) first = first.addDays(-1);
    } else if (isLast7Days(code)) {
        // Today is the seventh day, so the window starts six days earlier.
        first = today.addDays(-6);
    } else {
        return days;
    }
    for (int i = 0; i < 7; ++i) days.append(first.addDays(i));
    return days;
}

std::pair<QDateTime, QDateTime> getWeeklyDateRange(int code) {
    const QList<QDate> days = weekDays(code);
    if (days.isEmpty()) {
        const QDateTime now = weeklyNow();
        return {now, now};
    }
    // Calendar days from local midnight: a week across a clock change still
    // has seven days.
    return {days.first().startOfDay(), days.last().endOfDay().addMSecs(-999)};
}

QList<QVariantMap> processData(int code, const RangeBillListDay& dayList) {
    QList<QVariantMap> rows;
    const QString type = dataTypeOf(code);
    if (type.isEmpty()) return rows;
    // The pointers belong to dayList, which must not change while the rows are built.
    QHash<QString, const BillGroupDay*> groups;
    for (qsizetype i = 0; i < dayList.items.size(); ++i) {
        const BillGroupDay* g = dayList.groupAt(i);
        if (g) groups.insert(weeklyDayKey(QDateTime::fromSecsSinceEpoch(g->time).date()), g);
    }
    const QList<QDate> days = weekDays(code);
    for (int j = 0; j < days.size(); ++j) {
        const BillGroupDay* g = groups.value(weeklyDayKey(days.at(j)), nullptr);
        // A day without bills still gets a row, from an empty StatSet, so the chart keeps all
        // seven days.
        const StatSet s = g ? g->statSet : StatSet();
        double value = 0;
        if (type == QLatin1String("spend")) value = s.totalSpend();
        else if (type == QLatin1String("income")) value = s.totalIncome();
        else value = s.jieYu();
        rows.append(QVariantMap{{QStringLiteral("index"), j},
                                {QStringLiteral("type"), type},
                                {QStringLiteral("value"), value},
                                {QStringLiteral("day"), days.at(j).dayOfWeek()}});
    }
    return rows;
}

QCoro::Task<std::optional<WeeklyEntryData>> loadData(int code, qint64 bookId) {
    if (code == kHidden) co_return std::nullopt;
    const auto [start, end] = getWeeklyDateRange(code);
    const QString user = LoginSession::current().loginUserId();
    const BookFilter books(Book(bookId, user));
    DateFilter range;
    // The explicit range carries the bounds, so no book configuration is passed to the read.
    range.setTimeRangeFilter(start, end);
    BillTimeListOptions options;
    options.sortByTimeDesc = false;
    const BillDao::List list = BillDao().listByTime(user, books, range, nullptr, options);
    QList<Bill> bills;
    for (const auto& b : list) bills.append(*b);
    WeeklyEntryData data;
    data.refresh(code, bills);
    co_return data;
}

std::optional<double> totalOf(const WeeklyEntryData& data) {
    const QString type = dataTypeOf(data.type);
    const StatSet& s = data.dayList->totalStat;
    if (type == QLatin1String("spend")) return s.totalSpend();
    if (type == QLatin1String("income")) return s.totalIncome();
    if (type == QLatin1String("balance")) return s.jieYu();
    // Reached for codes without a data type, such as the -1 of data that was never refreshed.
    return std::nullopt;
}

}  // namespace WeeklyEntryHelper

void WeeklyEntryData::refresh(int code, const QList<Bill>& bills) {
    type = code;
    // A new list is made instead of clearing the old one, because copies of this object share
    // dayList and keep theirs.
    dayList = std::make_shared<RangeBillListDay>(false, false);
    dayList->refresh(bills);
    chartData = WeeklyEntryHelper::processData(code, *dayList);
}

bool WeeklyEntryData::isInRange(const Bill& bill) const {
    if (bill.bookId != BookManager::instance().getCurrentBookId()) return false;
    // The window is worked out from the clock at the time of the call, not from when the data was
    // loaded.
    const auto [start, end] = WeeklyEntryHelper::getWeeklyDateRange(type);
    const qint64 t = bill.time;
    return start.toSecsSinceEpoch() <= t && t <= end.toSecsSinceEpoch();
}

bool WeeklyEntryData::add(const Bill& bill) {
    if (!isInRange(bill)) return false;
    dayList->append({bill});
    return true;
}

bool WeeklyEntryData::update(const Bill& bill) {
    if (bill.bookId != BookManager::instance().getCurrentBookId()) return false;
    // A listed bill is updated in place and never reaches add(), which would append it again.
    if (dayList->update(bill)) return true;
    // A bill moved into the week by the edit comes in too.
    return add(bill);
}

// No book or range check: the result depends only on whether the day list held the bill.
bool WeeklyEntryData::remove(const Bill& bill) { return dayList->remove(bill); }
