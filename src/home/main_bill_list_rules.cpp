/*
 * Decides which header rows the home shows and how a single bill change alters the loaded list.
 * The apply functions test the bill against the list's own dateFilter, change the list in place
 * and report what happened, with Nothing when the list did not take the change.
 */
#include "home/main_bill_list_rules.h"

#include <QDateTime>

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book_config.h"
#include "bean/filter/date_filter.h"

namespace main_bill_list {

QList<int> headKinds(bool loggedIn, bool empty, double reimbursableBeforeRefunds) {
    if (!loggedIn && empty) return {kWelcome};
    // Logged in with bills and nothing reimbursable gives 18, 25, 24, 19, 23; logged out with
    // bills gives 18, 17, 19, 23.
    QList<int> kinds{kMonthHeader};
    if (loggedIn) kinds << kBanner << kSyncEntry;
    else kinds << kLoginHint;
    kinds << kBudget;
    if (!empty) kinds << kWeekly;
    if (reimbursableBeforeRefunds > 0) kinds << kBaoXiao;
    if (empty) kinds << kEmpty;
    return kinds;
}

bool isInPeriod(const Bill& bill, const DateFilter& filter, const BookConfig* config) {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    // Fewer than two values means no bounds, so every time counts as inside.
    if (range.size() < 2) return true;
    return bill.time >= range.at(0) && bill.time <= range.at(1);
}

BillChange applyAdd(HomePageDataList& list, const Bill& bill, qint64 currentBookId, const BookConfig* config) {
    if (bill.bookId != currentBookId || !isInPeriod(bill, list.dateFilter, config)) return BillChange::Nothing;
    return list.append(bill) ? BillChange::Appended : BillChange::Nothing;
}

BillChange applyEdit(HomePageDataList& list, const Bill& bill, qint64 currentBookId, const BookConfig* config) {
    const bool belongs = bill.bookId == currentBookId && isInPeriod(bill, list.dateFilter, config);
    if (!belongs) return list.remove(bill) ? BillChange::Removed : BillChange::Nothing;
    // Update comes before append, so a bill already listed is not added a second time.
    if (list.update(bill)) return BillChange::Updated;
    return list.append(bill) ? BillChange::Appended : BillChange::Nothing;
}

BillChange applyDelete(HomePageDataList& list, const Bill& bill, const BookConfig* config) {
    if (!isInPeriod(bill, list.dateFilter, config)) return BillChange::Nothing;
    return list.remove(bill) ? BillChange::Removed : BillChange::Nothing;
}

qint64 dayGroupEntryTime(qint64 groupTime) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(groupTime);
    const qint64 lastOfDay = QDateTime(at.date(), QTime(23, 59, 59)).toSecsSinceEpoch();
    // A group time of 23:59:58 would reach the next day with 2 seconds added, so 23:59:59 is used.
    return std::min(groupTime + 2, lastOfDay);
}

}  // namespace main_bill_list
