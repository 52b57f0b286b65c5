#include "bean/grace_period.h"

#include <QDateTime>
#include <algorithm>

#include "utils/clock.h"

namespace {

QDate gracePeriodToday() { return QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date(); }

// Day `day` of the month `offset` months after the month of `base`; a day
// past the month's end rolls into the next month, as pay dates do.
QDate graceRolledDay(const QDate& base, int offset, int day) {
    return QDate(base.year(), base.month(), 1).addMonths(offset).addDays(day - 1);
}

}  // namespace

QDate GracePeriod::statementDay(const CreditInfo& credit, const QDate& today, int monthOffset) {
    return graceRolledDay(today, monthOffset, credit.statedate);
}

QDate GracePeriod::repaymentDay(const CreditInfo& credit, const QDate& today, int monthOffset) {
    const QString payDate = credit.payDate.value_or(QString());
    const int n = CreditInfo::getPayDateInt(payDate);
    const QDate statement = statementDay(credit, today, monthOffset);
    if (CreditInfo::isLaterPayDate(credit.payDate)) return statement.addDays(n);
    // A fixed payment day before the statement day falls in the month after.
    return graceRolledDay(today, n < credit.statedate ? monthOffset + 1 : monthOffset, n);
}

int GracePeriod::currentGracePeriodOn(const CreditInfo& credit, const QDate& today) {
    const int day = today.day();
    const bool thisMonth = day < credit.statedate || (day == credit.statedate && credit.statein == 1);
    const QDate due = repaymentDay(credit, today, thisMonth ? 0 : 1);
    return int(today.daysTo(due)) + 1;
}

int GracePeriod::maxGracePeriodOn(const CreditInfo& credit, const QDate& today) {
    QDate start = statementDay(credit, today, 0);
    if (credit.statein == 1) start = start.addDays(1);
    return int(start.daysTo(repaymentDay(credit, today, 1))) + 1;
}

int GracePeriod::calculateCurrentGracePeriod(const CreditInfo& credit) {
    return currentGracePeriodOn(credit, gracePeriodToday());
}

int GracePeriod::calculateMaxGracePeriod(const CreditInfo& credit) {
    return maxGracePeriodOn(credit, gracePeriodToday());
}

void GracePeriod::sort(QList<GracePeriod>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const GracePeriod& a, const GracePeriod& b) { return a.current > b.current; });
}
