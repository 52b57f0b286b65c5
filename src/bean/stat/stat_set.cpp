/*
 * Keeps running sums and counters through small add operations, each applying one of four rules
 * about which amounts are added and which are counted. There are two ways to join sets. The merges
 * replay the other set's sums through these operations, so each sum is treated as one new amount,
 * while plusFields adds sums and counters as they stand and can also take them out again. The
 * totals at the end are computed from the fields on each call, so nothing needs refreshing after a
 * change.
 */
#include "bean/stat/stat_set.h"

#include <cmath>

#include "bean/json_utils.h"
#include "utils/decimal.h"

// plusFields lists every field; a field added to the class must join it.
static_assert(sizeof(StatSet) == 37 * sizeof(double) + 8 * sizeof(qint64));

namespace {

void statSetPlus(double& field, double v) { field = Decimal::add(field, v); }

// Adds always, counts a positive value.
void statSetPlusCounted(double& field, qint64& counter, double v) {
    // A negative amount lowers the sum and leaves the counter alone, so the counter is not the
    // number of additions made.
    field = Decimal::add(field, v);
    if (v > 0) ++counter;
}

// Adds and counts only a positive value.
void statSetPlusPositive(double& field, qint64& counter, double v) {
    if (v <= 0) return;
    field = Decimal::add(field, v);
    ++counter;
}

}  // namespace

void StatSet::addIncomeIn(double v) { statSetPlus(incomeIn, v); }
void StatSet::addBaoxiaoIn(double v) { statSetPlus(baoxiaoIn, v); }
void StatSet::addRefundIn(double v) { statSetPlus(refundIn, v); }
void StatSet::addTransferIn(double v) { statSetPlus(transferIn, v); }
void StatSet::addCreditHuanKuanIn(double v) { statSetPlus(creditHuanKuanIn, v); }
void StatSet::addZhaiwuShouKuanIn(double v) { statSetPlus(zhaiwuShouKuanIn, v); }
void StatSet::addZhaiwuLixiInflow(double v) { statSetPlus(zhaiwuLixiInflow, v); }
void StatSet::addZhaiwuDebtIn(double v) { statSetPlus(zhaiwuDebtIn, v); }
void StatSet::addSpendOut(double v) { statSetPlus(spendOut, v); }
void StatSet::addBaoxiaoOut(double v) { statSetPlus(baoxiaoOut, v); }
void StatSet::addTransferOut(double v) { statSetPlus(transferOut, v); }
void StatSet::addTransferFeeOut(double v) { statSetPlus(transferFeeOut, v); }
void StatSet::addCreditHuanKuanOut(double v) { statSetPlus(creditHuanKuanOut, v); }
void StatSet::addZhaiwuLoanOut(double v) { statSetPlus(zhaiwuLoanOut, v); }
void StatSet::addZhaiwuHuanKuanOut(double v) { statSetPlus(zhaiwuHuanKuanOut, v); }
void StatSet::addZhaiwuLixiOutflow(double v) { statSetPlus(zhaiwuLixiOutflow, v); }
void StatSet::addHasBaoXiao(double v) { statSetPlus(hasBaoXiao, v); }
void StatSet::addBaoxiaoWithRefund(double v) { statSetPlus(baoxiaoWithRefund, v); }
void StatSet::addEDBaoxiao(double v) { statSetPlus(edBaoxiao, v); }
void StatSet::addCoupon(double v) { statSetPlus(coupon, v); }
void StatSet::addTotalFlagBoth(double v) { statSetPlus(totalFlagBoth, v); }
void StatSet::addTotalFlagNotBudget(double v) { statSetPlus(totalFlagNotBudget, v); }
void StatSet::addTotalFlagNotCount(double v) { statSetPlus(totalFlagNotCount, v); }

// Pure spending and fees share spendCount: a set given a spending of 30 and a fee of 2 has counted
// 2, not 1.
void StatSet::addPureSpend(double v) { statSetPlusCounted(pureSpend, spendCount, v); }
void StatSet::addTransferFee(double v) { statSetPlusCounted(transferFee, spendCount, v); }
void StatSet::addTransfer(double v) { statSetPlusCounted(transfer, transferCount, v); }
void StatSet::addCreditHuanKuan(double v) { statSetPlusCounted(creditHuanKuan, creditHuanKuanCount, v); }
void StatSet::addRefund(double v) { statSetPlusCounted(refund, refundCount, v); }

// The four operations that raise incomeCount match the four sums in totalIncome, and the five that
// raise spendCount match those in totalSpend. A new kind of income or spending has to enter both
// places, or counter and total drift apart.
void StatSet::addPureIncome(double v) { statSetPlusPositive(pureIncome, incomeCount, v); }
void StatSet::addBaoxiaoIncome(double v) { statSetPlusPositive(baoxiaoIncome, incomeCount, v); }
void StatSet::addRefundIncome(double v) { statSetPlusPositive(refundIncome, incomeCount, v); }
void StatSet::addZhaiwuLixiIncome(double v) { statSetPlusPositive(zhaiwuLixiIncome, incomeCount, v); }
void StatSet::addBaoxiaoSpend(double v) { statSetPlusPositive(baoxiaoSpend, spendCount, v); }
void StatSet::addRefundSpend(double v) { statSetPlusPositive(refundSpend, spendCount, v); }
void StatSet::addZhaiwuLixiSpend(double v) { statSetPlusPositive(zhaiwuLixiSpend, spendCount, v); }

void StatSet::addTotalBaoXiao(double v) {
    // Zero passes this test: a reimbursable bill whose refunds cover it entirely adds no money but
    // still counts as one bill.
    if (v < 0) return;
    statSetPlus(totalBaoXiao, v);
    ++totalBaoXiaoCount;
}

void StatSet::addNotBaoXiao(double v) {
    if (v < 0) return;
    statSetPlus(notBaoXiao, v);
    ++notBaoXiaoCount;
}

void StatSet::setFlag(double both, double notBudget, double notCount) {
    addTotalFlagBoth(both);
    addTotalFlagNotBudget(notBudget);
    addTotalFlagNotCount(notCount);
}

namespace {

// copy and copyIntoRounded: every sum through each target's add operation
// for it, the targets one after the other for each sum (each target sees its
// adds in the same order as a merge into it alone); kSkipZero leaves out the
// adds of 0, which change no rounded sum.
template <bool kSkipZero>
void statSetMerge(StatSet* const* targets, qsizetype count, const StatSet& o) {
    // Inlined: a bill's set is mostly zero sums, each then a compare alone.
    const auto plus = [targets, count](void (StatSet::*add)(double), double v) __attribute__((always_inline)) {
        // Leaving out a 0 is right for every operation called through here, because none of them
        // moves a counter at 0. The two that do are handled separately below. Without kSkipZero
        // the 0 is still added, which rounds a target's sum that was not yet rounded.
        if (kSkipZero && v == 0) return;
        for (qsizetype i = 0; i < count; ++i) (targets[i]->*add)(v);
    };
    // Each sum arrives as a single amount. If the other set holds a pureSpend of 100 gathered from
    // 5 bills, the target's spendCount rises by 1 for it, not by 5. Counters therefore follow the
    // number of bills only when sets of single bills are merged.
    plus(&StatSet::addIncomeIn, o.incomeIn);
    plus(&StatSet::addBaoxiaoIn, o.baoxiaoIn);
    plus(&StatSet::addRefundIn, o.refundIn);
    plus(&StatSet::addTransferIn, o.transferIn);
    plus(&StatSet::addCreditHuanKuanIn, o.creditHuanKuanIn);
    plus(&StatSet::addZhaiwuShouKuanIn, o.zhaiwuShouKuanIn);
    plus(&StatSet::addZhaiwuLixiInflow, o.zhaiwuLixiInflow);
    plus(&StatSet::addPureIncome, o.pureIncome);
    plus(&StatSet::addBaoxiaoIncome, o.baoxiaoIncome);
    plus(&StatSet::addRefundIncome, o.refundIncome);
    plus(&StatSet::addRefundSpend, o.refundSpend);
    plus(&StatSet::addZhaiwuDebtIn, o.zhaiwuDebtIn);
    plus(&StatSet::addZhaiwuLixiIncome, o.zhaiwuLixiIncome);
    plus(&StatSet::addSpendOut, o.spendOut);
    plus(&StatSet::addBaoxiaoOut, o.baoxiaoOut);
    plus(&StatSet::addTransferOut, o.transferOut);
    plus(&StatSet::addTransferFeeOut, o.transferFeeOut);
    plus(&StatSet::addCreditHuanKuanOut, o.creditHuanKuanOut);
    plus(&StatSet::addZhaiwuLoanOut, o.zhaiwuLoanOut);
    plus(&StatSet::addZhaiwuHuanKuanOut, o.zhaiwuHuanKuanOut);
    plus(&StatSet::addZhaiwuLixiOutflow, o.zhaiwuLixiOutflow);
    plus(&StatSet::addPureSpend, o.pureSpend);
    plus(&StatSet::addBaoxiaoSpend, o.baoxiaoSpend);
    plus(&StatSet::addTransferFee, o.transferFee);
    plus(&StatSet::addZhaiwuLixiSpend, o.zhaiwuLixiSpend);
    // Counted at 0 too.
    for (qsizetype i = 0; i < count; ++i) {
        StatSet& s = *targets[i];
        // Does what addTotalBaoXiao does with 0, minus the addition: the counter goes up and the
        // sum stays. Both variants of the template thus leave the same counters. Skipping the 0
        // altogether, as plus does, would lose that count.
        if (kSkipZero && o.totalBaoXiao == 0) ++s.totalBaoXiaoCount;
        else s.addTotalBaoXiao(o.totalBaoXiao);
        if (kSkipZero && o.notBaoXiao == 0) ++s.notBaoXiaoCount;
        else s.addNotBaoXiao(o.notBaoXiao);
    }
    plus(&StatSet::addHasBaoXiao, o.hasBaoXiao);
    plus(&StatSet::addBaoxiaoWithRefund, o.baoxiaoWithRefund);
    plus(&StatSet::addTransfer, o.transfer);
    plus(&StatSet::addCreditHuanKuan, o.creditHuanKuan);
    plus(&StatSet::addCoupon, o.coupon);
    plus(&StatSet::addEDBaoxiao, o.edBaoxiao);
    plus(&StatSet::addRefund, o.refund);
    plus(&StatSet::addTotalFlagBoth, o.totalFlagBoth);
    plus(&StatSet::addTotalFlagNotBudget, o.totalFlagNotBudget);
    plus(&StatSet::addTotalFlagNotCount, o.totalFlagNotCount);
    // The image count has no sum to derive it from, so it is the one counter taken over from the
    // other set.
    for (qsizetype i = 0; i < count; ++i) targets[i]->addImageCount(o.imageCount);
}

}  // namespace

// Despite the name, what this set already holds is kept and the other set is added to it.
void StatSet::copy(const StatSet& o) {
    StatSet* const self = this;
    statSetMerge<false>(&self, 1, o);
}

// Call this only on a set with rounded sums. A field assigned directly, say 1.005, would keep its
// third decimal wherever the other set has 0, while copy would round it.
void StatSet::copyIntoRounded(const StatSet& o) {
    StatSet* const self = this;
    statSetMerge<true>(&self, 1, o);
}

// A target listed twice receives everything twice. The other set must not be one of several
// targets either: its totalBaoXiao is read again for each target, so after 10 was added to itself
// the following targets would receive 20.
void StatSet::copyIntoRounded(StatSet* const* targets, qsizetype count, const StatSet& o) {
    statSetMerge<true>(targets, count, o);
}

void StatSet::plusFields(const StatSet& o, int sign) {
    // The order of the entries is free, since each field is handled on its own. The size check at
    // the top notices a new field in the class but not an entry absent from these tables, and such
    // a field would silently stay out of plusFields.
    static constexpr double StatSet::*kSums[] = {
        &StatSet::incomeIn,          &StatSet::baoxiaoIn,         &StatSet::refundIn,
        &StatSet::transferIn,        &StatSet::creditHuanKuanIn,  &StatSet::zhaiwuShouKuanIn,
        &StatSet::zhaiwuLixiInflow,  &StatSet::pureIncome,        &StatSet::baoxiaoIncome,
        &StatSet::refundIncome,      &StatSet::refundSpend,       &StatSet::zhaiwuDebtIn,
        &StatSet::zhaiwuLixiIncome,  &StatSet::spendOut,          &StatSet::baoxiaoOut,
        &StatSet::transferOut,       &StatSet::transferFeeOut,    &StatSet::creditHuanKuanOut,
        &StatSet::zhaiwuLoanOut,     &StatSet::zhaiwuHuanKuanOut, &StatSet::zhaiwuLixiOutflow,
        &StatSet::pureSpend,         &StatSet::baoxiaoSpend,      &StatSet::transferFee,
        &StatSet::zhaiwuLixiSpend,   &StatSet::totalBaoXiao,      &StatSet::notBaoXiao,
        &StatSet::hasBaoXiao,        &StatSet::baoxiaoWithRefund, &StatSet::transfer,
        &StatSet::creditHuanKuan,    &StatSet::coupon,            &StatSet::edBaoxiao,
        &StatSet::refund,            &StatSet::totalFlagBoth,     &StatSet::totalFlagNotBudget,
        &StatSet::totalFlagNotCount,
    };
    static constexpr qint64 StatSet::*kCounters[] = {
        &StatSet::transferCount,     &StatSet::creditHuanKuanCount, &StatSet::spendCount,
        &StatSet::incomeCount,       &StatSet::totalBaoXiaoCount,   &StatSet::notBaoXiaoCount,
        &StatSet::refundCount,       &StatSet::imageCount,
    };
    for (double StatSet::*f : kSums) {
        // No sign test here, unlike in the add operations: a sum may go down or below 0. Taking a
        // set out again depends on that, as with 30 less 30 giving 0.
        if (o.*f != 0) this->*f = Decimal::add(this->*f, sign * (o.*f));
    }
    // Counters move by their full value, so a set with spendCount 5 raises this one by 5, where
    // copy would add at most one for each spending sum.
    for (qint64 StatSet::*c : kCounters) this->*c += sign * (o.*c);
}

// Transfers, credit repayments and coupons are in neither this total nor totalSpend.
double StatSet::totalIncome() const { return Decimal::addM({pureIncome, baoxiaoIncome, refundIncome, zhaiwuLixiIncome}); }

double StatSet::totalSpend() const {
    return Decimal::addM({pureSpend, baoxiaoSpend, refundSpend, transferFee, zhaiwuLixiSpend});
}

// Negative when spending exceeds income: 200 of income and 250 of spending give -50.
double StatSet::jieYu() const { return Decimal::sub(totalIncome(), totalSpend()); }

// Each part is made positive before adding, so opposite signs do not cancel: -5 and 3 give 8.
// totalFlagBoth is part of this total and of totalFlagCount, so adding the two totals would take
// it in twice.
double StatSet::totalFlagBudget() const { return Decimal::addM({std::fabs(totalFlagBoth), std::fabs(totalFlagNotBudget)}); }

double StatSet::totalFlagCount() const { return Decimal::addM({std::fabs(totalFlagBoth), std::fabs(totalFlagNotCount)}); }

// Uses just the fields for movements of the asset, which are filled separately from those behind
// totalIncome. A set that received no such movements gives 0 here even when its income is large.
double StatSet::getInflow() const {
    return Decimal::addM({incomeIn, baoxiaoIn, refundIn, transferIn, creditHuanKuanIn, zhaiwuDebtIn, zhaiwuShouKuanIn,
                          zhaiwuLixiInflow});
}

// The counterpart of getInflow. Fees have their own field here, transferFeeOut, apart from the
// transferFee that totalSpend uses.
double StatSet::getOutflow() const {
    return Decimal::addM({spendOut, baoxiaoOut, transferOut, transferFeeOut, creditHuanKuanOut, zhaiwuLoanOut,
                          zhaiwuHuanKuanOut, zhaiwuLixiOutflow});
}

QString StatSet::toString() const {
    using json_utils::numberText;
    return QStringLiteral("StatSet{income=") + numberText(totalIncome()) + QStringLiteral(", spend=") +
           numberText(totalSpend()) + QStringLiteral(", transfer=") + numberText(transfer) +
           QStringLiteral(", baoxiao=") + numberText(totalBaoXiao) + QLatin1Char('}');
}
