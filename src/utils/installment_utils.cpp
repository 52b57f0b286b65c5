#include "utils/installment_utils.h"

#include <QTime>
#include <cmath>

#include "generated/l10n/s.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

namespace installment_utils {

namespace {

using i128 = __int128;

// One cent in units of the average's 8 decimals.
constexpr qint64 kCentUnits = 1000000;

qint64 toCents(double value) { return std::llround(Decimal::round(value, 2) * 100.0); }

double fromCents(i128 cents) { return double(qint64(cents)) / 100.0; }

// a / b rounded to the nearest integer, halves away from zero (b > 0).
i128 roundedDiv(i128 a, i128 b) { return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b); }

// a / b rounded toward minus infinity (b > 0).
i128 floorDiv(i128 a, i128 b) {
    const i128 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

QList<double> pair(i128 a, i128 b) { return {fromCents(a), fromCents(b)}; }

// The money text of a bill's principal and interest parts.
QString planDescription(double principal, double fee) {
    const S& s = S::current();
    const QString p = s.installment_bill_principal() + QLatin1Char(' ') + date_utils::formatMoney(principal);
    const QString f = s.installment_bill_interest() + QLatin1Char(' ') + date_utils::formatMoney(fee);
    if (principal > 0 && fee > 0) return p + QStringLiteral(" + ") + f;
    if (principal > 0) return p;
    if (fee > 0) return f;
    return QString();
}

Bill _generatePlanBill(qint64 time, const std::optional<Category>& category, const std::optional<QString>& remark,
                       double principal, double fee, const QList<Tag>& tags) {
    Bill bill;
    bill.type = Bill::kTypeSpend;
    bill.status = 1;
    bill.time = time;
    bill.money = Decimal::add(principal, fee);
    bill.category = category;
    bill.cateid = category && category->id ? *category->id : -1;
    bill.remark = remark;
    const QString description = planDescription(principal, fee);
    if (!description.isEmpty()) bill.descinfo = description;
    if (!tags.isEmpty()) bill.tagList = tags;
    return bill;
}

}  // namespace

bool isFirstGroup(const std::optional<QString>& leftType) {
    return leftType && (*leftType == InstallmentData::kLeftAveFirst || *leftType == InstallmentData::kLeftRoundFirst ||
                        *leftType == InstallmentData::kLeftIntFirst);
}

bool isLastGroup(const std::optional<QString>& leftType) {
    return leftType && (*leftType == InstallmentData::kLeftAveLast || *leftType == InstallmentData::kLeftRoundLast ||
                        *leftType == InstallmentData::kLeftIntLast);
}

QList<double> getInstallmentLeftValue(double total, int count, const std::optional<QString>& leftType) {
    if (count < 1) count = 1;
    const i128 x = toCents(total);
    // The average to 8 decimals, in hundred-millionths of the unit.
    const i128 avg = roundedDiv(x * kCentUnits, count);
    const i128 t = avg / kCentUnits;  // cut to cents toward zero
    if (t * kCentUnits == avg) return pair(t, t);
    const i128 k = count - 1;
    const QString rule = leftType.value_or(QString());
    if (rule == InstallmentData::kLeftAveFirst) return pair(x - k * t, t);
    if (rule == InstallmentData::kLeftAveLast) return pair(t, x - k * t);
    if (rule == InstallmentData::kLeftRoundFirst || rule == InstallmentData::kLeftRoundLast) {
        const bool first = rule == InstallmentData::kLeftRoundFirst;
        const i128 r = roundedDiv(avg, kCentUnits);
        const i128 rest = x - k * r;
        if (rest >= 0) return first ? pair(rest, r) : pair(r, rest);
        return first ? pair(x - k * t, t) : pair(t, x - k * t);
    }
    if (rule == InstallmentData::kLeftIntFirst || rule == InstallmentData::kLeftIntLast) {
        const i128 f = floorDiv(avg, 100 * kCentUnits) * 100;  // whole units, in cents
        return rule == InstallmentData::kLeftIntFirst ? pair(x - k * f, f) : pair(f, x - k * f);
    }
    return {0.0, 0.0};
}

QDate periodDate(const QDate& start, int index) {
    const QDate month = QDate(start.year(), start.month(), 1).addMonths(index);
    return QDate(month.year(), month.month(), qMin(start.day(), month.daysInMonth()));
}

QList<Bill> generatePlanBills(const Installment& installment) {
    const int n = qMax(1, installment.totalCount.value_or(1));
    const int m = qMin(n, kMaxPlanBills);
    const InstallmentData data = installment.data.value_or(InstallmentData());
    const QList<double> principal = getInstallmentLeftValue(installment.totalMoney, n, data.lefttype);
    const QList<double> fee = getInstallmentLeftValue(installment.totalFee, n, data.lefttype);
    const bool first = isFirstGroup(data.lefttype);
    const bool last = isLastGroup(data.lefttype);
    const QString feeType = data.feetype.value_or(QString());

    const qint64 startSec = installment.startInSec.value_or(0);
    const QDate start = QDateTime::fromSecsSinceEpoch(startSec).date();
    QList<Bill> bills;
    bills.reserve(m);
    for (int i = 0; i < m; ++i) {
        double p = 0, f = 0;
        if (first || last) {
            const bool isFirst = i == 0, isLast = i == n - 1;
            if (first) p = isFirst ? principal[0] : principal[1];
            else p = isLast ? principal[1] : principal[0];
            if (feeType == InstallmentData::kFeeTypeAverage) {
                if (first) f = isFirst ? fee[0] : fee[1];
                else f = isLast ? fee[1] : fee[0];
            } else if (feeType == InstallmentData::kFeeTypeFirst) {
                f = isFirst ? installment.totalFee : 0;
            } else if (feeType == InstallmentData::kFeeTypeLast) {
                f = isLast ? installment.totalFee : 0;
            }
        }
        const qint64 time = i == 0 ? startSec : QDateTime(periodDate(start, i), QTime(0, 0)).toSecsSinceEpoch();
        bills.append(_generatePlanBill(time, data.category, data.remark, p, f, data.tagList));
    }
    return bills;
}

QList<Bill> shownPlanBills(const Installment& installment) {
    QList<Bill> bills = generatePlanBills(installment);
    const qint64 prepay = installment.data ? installment.data->prepay.value_or(0) : 0;
    if (prepay >= 1) bills.removeIf([prepay](const Bill& bill) { return bill.time > prepay; });
    return bills;
}

QDate getInstallmentNextRepeatDate(qint64 startInSec, const QDateTime& reference) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(startInSec);
    // The first period is still to come.
    if (reference < start) return start.date();
    const QDate ref = reference.date();
    const int day = start.date().day();
    const QDate thisMonth(ref.year(), ref.month(), 1);
    const QDate dueThisMonth(ref.year(), ref.month(), qMin(day, thisMonth.daysInMonth()));
    if (ref < dueThisMonth) return dueThisMonth;
    const QDate next = thisMonth.addMonths(1);
    return QDate(next.year(), next.month(), qMin(day, next.daysInMonth()));
}

int executedCount(const QDate& start, const QDate& today, int totalCount) {
    if (!start.isValid() || !today.isValid() || today <= start) return 0;
    // Whole months between the two, then the step back when this month's
    // due day has not come before today.
    int months = (today.year() - start.year()) * 12 + today.month() - start.month();
    int count = months + 1;
    if (!(periodDate(start, months) < today)) --count;
    if (totalCount > 0) count = qMin(count, totalCount);
    return count;
}

}  // namespace installment_utils
