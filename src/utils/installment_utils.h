#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "bean/bill.h"
#include "bean/installment.h"

// The arithmetic of an installment plan as the program shows it before the
// server books anything: how the principal and the fee split over the
// periods, the bills the plan will make, and the next due day. Amounts are
// worked in whole cents, so a split never leaves a stray fraction of a cent.
// Dates are days of the local time zone.
namespace installment_utils {

// The largest number of bills a plan preview builds.
constexpr int kMaxPlanBills = 120;

// Whether the remainder rule puts the remainder on the first period
// ("first", "rndf", "intf") or on the last ("last", "rnd", "intl").
bool isFirstGroup(const std::optional<QString>& leftType);
bool isLastGroup(const std::optional<QString>& leftType);

// The split of `total` over `count` periods (count at least 1) as [a, b]:
// for the first group a is the first period and b every later one; for the
// last group a is every period but the last and b the last. A total whose
// average is whole cents gives [avg, avg] under every rule; an unknown rule
// otherwise gives [0, 0].
QList<double> getInstallmentLeftValue(double total, int count, const std::optional<QString>& leftType);

// The plan's bills, one a period in period order, at most kMaxPlanBills.
// The first bill is at the start time itself; each later one falls on the
// start's day of month (the month's last day when shorter) at 00:00.
QList<Bill> generatePlanBills(const Installment& installment);

// The bills the plan-bills sheet lists: the plan's bills, and for a plan
// paid off early (its data's "prepay" at 1 or more) only the periods that
// fell due by the prepayment, since the plan ends there and the later
// periods are never billed.
QList<Bill> shownPlanBills(const Installment& installment);

// The local day the next period falls due after `reference`: the start's
// day of month, clamped to the month; a due day that is the reference's own
// day counts as passed. Before the start it is the start's own day.
QDate getInstallmentNextRepeatDate(qint64 startInSec, const QDateTime& reference);

// The date of period `index` (0 the start) of a plan due on the start's day.
QDate periodDate(const QDate& start, int index);

// The periods whose date (the start, then the start's day each month,
// clamped to the month) lies before `today`; at most `totalCount` when that
// is above 0.
int executedCount(const QDate& start, const QDate& today, int totalCount = 0);

}  // namespace installment_utils
