#pragma once

#include <QList>
#include <QtGlobal>

class Bill;
class BookConfig;
class DateFilter;
class HomePageDataList;

// The rules of the home's bill list that need no widget.
namespace main_bill_list {

// The kinds of the header rows above the bills.
enum HeadKind {
    kLoginHint = 17,
    kMonthHeader = 18,
    kBudget = 19,
    kBaoXiao = 20,
    kEmpty = 21,
    kWelcome = 22,
    kWeekly = 23,
    kSyncEntry = 24,
    kBanner = 25,
};

// The header rows in order: the welcome panel alone while logged out with
// nothing listed; otherwise the month header, the banner and the sync entry
// (logged in) or the login hint, the budget card, the weekly card (with
// bills), the reimbursement entry (reimbursable spending above 0) and the
// empty view (without bills).
QList<int> headKinds(bool loggedIn, bool empty, double reimbursableBeforeRefunds);

// Whether the bill's time lies in the period (both ends included), with the
// book's month start day.
bool isInPeriod(const Bill& bill, const DateFilter& filter, const BookConfig* config);

// What a saved or changed bill does to the shown list.
enum class BillChange { Nothing, Appended, Updated, Removed };
// "bill.add": appended when in the period and the current book.
BillChange applyAdd(HomePageDataList& list, const Bill& bill, qint64 currentBookId, const BookConfig* config);
// "bill.edit": a listed bill that stays in the period and book is updated,
// one that moved out is removed; an unlisted one that moved in is added.
BillChange applyEdit(HomePageDataList& list, const Bill& bill, qint64 currentBookId, const BookConfig* config);
// "bill.delete": removed when it was in the period and listed.
BillChange applyDelete(HomePageDataList& list, const Bill& bill, const BookConfig* config);

// The time a new bill from a day group starts at: the group's newest bill
// plus 2 seconds, but never past the last second of that day.
qint64 dayGroupEntryTime(qint64 groupTime);

}  // namespace main_bill_list
