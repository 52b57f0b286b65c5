#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "bean/billlist/range_bill_lists.h"

// One loaded week of the home page's weekly card: the week's bills by day
// and one chart row per day.
class WeeklyEntryData {
public:
    int type = -1;  // the code it was loaded for
    std::shared_ptr<RangeBillListDay> dayList = std::make_shared<RangeBillListDay>(false, false);
    // Per day of the week in date order: "index", "type" ("spend", "income"
    // or "balance"), "value" and "day" (1 Monday to 7 Sunday).
    QList<QVariantMap> chartData;

    // Takes the code and the week's bills, and builds the rows again.
    void refresh(int code, const QList<Bill>& bills);
    // One saved, changed or deleted bill; true when the week was touched,
    // so the caller reloads it.
    bool add(const Bill& bill);
    bool update(const Bill& bill);
    bool remove(const Bill& bill);

    // Whether the bill is in the current book and inside the week.
    bool isInRange(const Bill& bill) const;
};

// The weekly card's stored choice, week ranges, loading and chart rows.
namespace WeeklyEntryHelper {

constexpr int kHidden = -1;
// The per-user key of a book's code.
QString weeklyEntryKey(qint64 bookId);
// The stored code of the book; 1 when nothing is stored.
int showWeeklyEntry(qint64 bookId);
void setWeeklyEntry(qint64 bookId, int code);
// Whether the code is one of this week's (1, 12, 13) or last 7 days' (2, 22, 23).
bool isThisWeek(int code);
bool isLast7Days(int code);
// "spend", "income", "balance"; empty for other codes.
QString dataTypeOf(int code);
// The week of the code: this week from the most recent week-start day,
// last 7 days ending today, each from local midnight to 23:59:59 of its
// seventh calendar day; both ends now for other codes.
std::pair<QDateTime, QDateTime> getWeeklyDateRange(int code);
// The calendar days of the code's week, in order.
QList<QDate> weekDays(int code);
// The chart rows of the code from the day list.
QList<QVariantMap> processData(int code, const RangeBillListDay& dayList);
// The week's bills of the book; none for code -1.
QCoro::Task<std::optional<WeeklyEntryData>> loadData(int code, qint64 bookId);
// The week's total of the code's data type.
std::optional<double> totalOf(const WeeklyEntryData& data);

}  // namespace WeeklyEntryHelper
