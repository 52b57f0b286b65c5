/*
 * Sorts one bill's amount, refunds, fee and images into a fresh StatSet, choosing the sums by the
 * bill's type. Refunds come off first, then the rest goes to the sums of that type, and a net
 * amount other than 0 is recorded once more under the bill's exclusion flags. The flag of the
 * chosen mode holds back spending, income and fees, while the transfer, repayment, refund and
 * reimbursement totals are filled regardless.
 */
#include "bean/stat/bill_stat_item.h"

#include <cmath>

#include "bean/bill.h"
#include "utils/decimal.h"

BillStatItem BillStatItem::fromBill(const Bill& bill, const std::optional<QString>& convertCurrency) {
    return fromBill2(bill, false, convertCurrency);
}

BillStatItem BillStatItem::fromBill2(const Bill& bill, bool budgetMode, const std::optional<QString>& convertCurrency) {
    BillStatItem item(bill.type);
    StatSet& s = item.statSet;

    const double money = bill.getMoneyInBase(convertCurrency);
    const double refunds = bill.getTotalRefundMoneyStat(convertCurrency);
    double fee = bill.extra ? bill.extra->transfee : 0;
    // Scales the fee by the bill's own rate: a fee of 2 with baseValue 7 and srcValue 1 becomes
    // 14. Testing srcValue for more than 0 also keeps the division from dividing by zero.
    if (fee != 0 && !convertCurrency && bill.extra && bill.extra->curr && bill.extra->curr->srcValue > 0) {
        fee = Decimal::multiple(fee, Decimal::div(bill.extra->curr->baseValue, bill.extra->curr->srcValue));
    }
    const bool counted = budgetMode ? !bill.isNotBudget() : !bill.isNotCount();

    // The amount left after refunds; refunds beyond it go to `excess`.
    const auto afterRefunds = [&](void (StatSet::*excess)(double)) {
        if (refunds <= 0) return money;
        const double d = Decimal::sub(money, refunds);
        if (d > 0) return d;
        // A spending of 100 with refunds of 130 gives d = -30: 30 goes to refundIncome and nothing
        // is left as spending.
        if (counted) (s.*excess)(std::fabs(d));
        return 0.0;
    };

    double net = 0;
    if (bill.isAllSpend()) {
        net = afterRefunds(&StatSet::addRefundIncome);
        if (counted) s.addPureSpend(net);
    } else if (bill.isAllIncome()) {
        net = afterRefunds(&StatSet::addRefundSpend);
        if (counted) s.addPureIncome(net);
    } else if (bill.type == Bill::kTypeBaoxiao) {
        const double rest = afterRefunds(&StatSet::addRefundIncome);
        s.addTotalBaoXiao(rest);
        s.addBaoxiaoWithRefund(money);
        if (!bill.hasBaoxiaoedCompat()) {
            s.addNotBaoXiao(rest);
        } else {
            const double got = bill.getBaoXiaoedMoneyStat(convertCurrency);
            // With 80 left and 100 reimbursed, r is -20 and the surplus of 20 becomes income. In
            // the branch above net stays 0, so a bill still waiting for its reimbursement enters
            // no flag sum.
            const double r = Decimal::sub(rest, got);
            s.addHasBaoXiao(got);
            if (r > 0) {
                if (counted) s.addBaoxiaoSpend(r);
                net = r;
            } else {
                if (counted) s.addBaoxiaoIncome(std::fabs(r));
                net = std::fabs(r);
            }
        }
    } else if (bill.type == Bill::kTypeTransfer) {
        s.addTransfer(money);
    } else if (bill.type == Bill::kTypeCreditRepay) {
        s.addCreditHuanKuan(money);
    } else if (bill.type == Bill::kTypeRefund) {
        s.addRefund(money);
    } else if (bill.type == Bill::kTypeBaoxiaoed) {
        s.addEDBaoxiao(money);
    }

    if (counted && fee > 0) s.addTransferFee(fee);
    if (counted && fee < 0) s.addCoupon(std::fabs(fee));
    s.addImageCount(bill.images ? bill.images->size() : 0);

    if (net != 0) {
        const bool notBudget = bill.isNotBudget();
        const bool notCount = bill.isNotCount();
        if (notBudget && notCount) {
            s.addTotalFlagBoth(net);
        } else if (notBudget) {
            s.addTotalFlagNotBudget(net);
        } else if (notCount) {
            s.addTotalFlagNotCount(net);
        }
    }
    return item;
}
