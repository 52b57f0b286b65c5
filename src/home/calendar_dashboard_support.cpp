/*
 * Prepares what a bill calendar draws: the cell layout, the text of a day's totals, and bill
 * groups keyed by day or month. For a month's bills, dayGroupsFor first tries the home list
 * already in memory, which is used only if its period, user, book and time range all match, and
 * otherwise reads the database. Both paths end in dayGroupsOf, so the caller gets the same kind of
 * map either way.
 */
#include "home/calendar_dashboard_support.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "account/account_manager.h"
#include "bean/billlist/abs_bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/billlist/range_bill_lists.h"
#include "bean/filter/book_filter.h"
#include "book/book_manager.h"
#include "home/home_data_provider.h"
#include "database/bill_dao.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace calendar_dashboard {

CalendarMonthGrid monthGrid(int year, int month) {
    const QDate first(year, month, 1);
    if (!first.isValid()) return {};
    // dayOfWeek() counts Monday as 1, so a month that starts on a Wednesday (3) gets 2 blanks.
    return CalendarMonthGrid{first.dayOfWeek() - 1, date_utils::getLastDateOfMonth(year, month)};
}

double dailyCellRatio(double w) {
    // The order of the tests matters: narrow limits go upwards, wide ones downwards. A width of
    // 1400 stops at the 1300 test and gives 1.1; widths from 960 to 1100 pass every test and give
    // 0.85.
    if (w < 930) return 0.7;
    if (w < 960) return 0.75;
    if (w > 1500) return 1.35;
    if (w > 1300) return 1.1;
    if (w > 1100) return 1.0;
    return 0.85;
}

QList<CalendarValueLine> dayValueLines(double spend, double income, std::optional<bool> withThousands) {
    QList<CalendarValueLine> lines;
    const auto money = [&](double v) { return date_utils::formatMoney(v, -1, QString(), 2, true, withThousands); };
    if (spend > 0) lines.append({QStringLiteral("-") + money(spend), 0});
    if (income > 0) lines.append({QStringLiteral("+") + money(income), 1});
    return lines;
}

QString plainDecimal(double value) { return Decimal::plainText(value); }

QStringList weekdayTexts() { return date_utils::getWeeks(); }

namespace {

DayGroups dayGroupsOf(const QList<BillListRow>& rows) {
    DayGroups groups;
    for (const BillListRow& row : rows) {
        auto day = std::dynamic_pointer_cast<const BillGroupDay>(row.group);
        if (!day) continue;
        // The key is the day number alone, so groups of two months would overwrite each other.
        // Both callers therefore turn away periods that are not a month.
        groups.insert(date_utils::localDateOf(day->time).day(), day);
    }
    return groups;
}

}  // namespace

DayGroups loadDayGroups(const DateFilter& period) {
    if (!period.isMonthFilter()) return {};
    const QString userId = AccountManager::instance().getLoginUserId();
    const Book book(BookManager::instance().getCurrentBookId(), userId);
    // The grouped list takes the loaded bills over; nobody else holds them.
    RangeBillListDay list(false, false);
    list.refreshShared(BillDao().listByTime(userId, BookFilter(book), period, nullptr));
    return dayGroupsOf(list.items);
}

std::optional<DayGroups> publishedDayGroups(const DateFilter& period) {
    if (!period.isMonthFilter()) return std::nullopt;
    HomeDataProvider& provider = homeDataProvider();
    const std::optional<HomeDataSource>& source = provider.source();
    if (!source) return std::nullopt;
    const std::shared_ptr<const HomePageDataList> list = provider.shared();
    // A month list is grouped by day without years, as the calendar groups.
    if (!(list->dateFilter == period)) return std::nullopt;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(period, nullptr);
    // value() gives 0 for a missing bound, so a short range leads to a comparison with 0 instead
    // of an out-of-range access.
    const HomeDataSource wanted{AccountManager::instance().getLoginUserId(), BookManager::instance().getCurrentBookId(),
                                range.value(0), range.value(1)};
    if (!(*source == wanted)) return std::nullopt;
    return dayGroupsOf(list->list().items);
}

DayGroups dayGroupsFor(const DateFilter& period) {
    if (std::optional<DayGroups> published = publishedDayGroups(period)) return std::move(*published);
    return loadDayGroups(period);
}

MonthGroups monthGroupsOf(const HomePageDataList& list) {
    MonthGroups groups;
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto month = std::dynamic_pointer_cast<const BillGroupMonth>(list.item(i).group);
        if (!month) continue;
        // The time is in seconds and read as local time. Keyed by month number only, so for two
        // groups of the same month in different years the later row wins.
        groups.insert(QDateTime::fromSecsSinceEpoch(month->time).date().month(), month);
    }
    return groups;
}

}  // namespace calendar_dashboard
