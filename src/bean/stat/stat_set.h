#pragma once

#include <QString>
#include <QtGlobal>

// The sums of some bills, one per kind of money movement, and counters of
// the amounts that went into them. Sums are money (every addition rounded
// to 2 decimals); a new set is all zero. Sets are values: merging copies.
//
// Fields ending in In/Out/Inflow/Outflow are the movements into and out of
// the asset of the list that holds the set.
class StatSet {
public:
    double incomeIn = 0;
    double baoxiaoIn = 0;
    double refundIn = 0;
    double transferIn = 0;          // coupon included
    double creditHuanKuanIn = 0;    // coupon included
    double zhaiwuShouKuanIn = 0;    // lent money coming back (type 4)
    double zhaiwuLixiInflow = 0;
    double pureIncome = 0;          // income less its refunds
    double baoxiaoIncome = 0;       // reimbursed beyond the reimbursable spending
    double refundIncome = 0;        // refunds beyond the spending refunded
    double refundSpend = 0;         // refunds beyond the income refunded
    double zhaiwuDebtIn = 0;        // borrowed (type 6)
    double zhaiwuLixiIncome = 0;    // interest income (type 11)
    double spendOut = 0;
    double baoxiaoOut = 0;
    double transferOut = 0;
    double transferFeeOut = 0;
    double creditHuanKuanOut = 0;
    double zhaiwuLoanOut = 0;       // lent (type 7)
    double zhaiwuHuanKuanOut = 0;   // repaid (type 9)
    double zhaiwuLixiOutflow = 0;
    double pureSpend = 0;           // spending less its refunds
    double baoxiaoSpend = 0;        // reimbursed spending the reimbursement did not cover
    double transferFee = 0;         // positive fees
    double zhaiwuLixiSpend = 0;     // interest expense (type 10)
    double totalBaoXiao = 0;        // reimbursable spending less its refunds
    double notBaoXiao = 0;          // reimbursable spending not yet reimbursed
    double hasBaoXiao = 0;          // reimbursed amounts
    double baoxiaoWithRefund = 0;   // reimbursable spending before refunds
    double transfer = 0;
    qint64 transferCount = 0;
    double creditHuanKuan = 0;
    qint64 creditHuanKuanCount = 0;
    qint64 spendCount = 0;
    qint64 incomeCount = 0;
    qint64 totalBaoXiaoCount = 0;
    qint64 notBaoXiaoCount = 0;
    double coupon = 0;              // negative fees, as positive amounts
    double edBaoxiao = 0;           // reimbursements received (type 21)
    double refund = 0;              // refunds (type 20)
    qint64 refundCount = 0;
    double totalFlagBoth = 0;       // flagged not counted and not in budget
    double totalFlagNotBudget = 0;  // flagged not in budget only
    double totalFlagNotCount = 0;   // flagged not counted only
    qint64 imageCount = 0;

    // --- always added ---------------------------------------------------------
    void addIncomeIn(double v);
    void addBaoxiaoIn(double v);
    void addRefundIn(double v);
    void addTransferIn(double v);
    void addCreditHuanKuanIn(double v);
    void addZhaiwuShouKuanIn(double v);
    void addZhaiwuLixiInflow(double v);
    void addZhaiwuDebtIn(double v);
    void addSpendOut(double v);
    void addBaoxiaoOut(double v);
    void addTransferOut(double v);
    void addTransferFeeOut(double v);
    void addCreditHuanKuanOut(double v);
    void addZhaiwuLoanOut(double v);
    void addZhaiwuHuanKuanOut(double v);
    void addZhaiwuLixiOutflow(double v);
    void addHasBaoXiao(double v);
    void addBaoxiaoWithRefund(double v);
    void addEDBaoxiao(double v);
    void addCoupon(double v);
    void addTotalFlagBoth(double v);
    void addTotalFlagNotBudget(double v);
    void addTotalFlagNotCount(double v);
    void addImageCount(qint64 n) { imageCount += n; }

    // --- always added, counted when above 0 -----------------------------------
    void addPureSpend(double v);     // spendCount
    void addTransferFee(double v);   // spendCount
    void addTransfer(double v);      // transferCount
    void addCreditHuanKuan(double v);// creditHuanKuanCount
    void addRefund(double v);        // refundCount

    // --- added and counted only when above 0 ----------------------------------
    void addPureIncome(double v);       // incomeCount
    void addBaoxiaoIncome(double v);    // incomeCount
    void addRefundIncome(double v);     // incomeCount
    void addZhaiwuLixiIncome(double v); // incomeCount
    void addBaoxiaoSpend(double v);     // spendCount
    void addRefundSpend(double v);      // spendCount
    void addZhaiwuLixiSpend(double v);  // spendCount

    // --- added and counted only when 0 or above -------------------------------
    void addTotalBaoXiao(double v);  // totalBaoXiaoCount
    void addNotBaoXiao(double v);    // notBaoXiaoCount

    // Adds to the three flag sums.
    void setFlag(double both, double notBudget, double notCount);

    // Merges the other set in: every sum goes through this set's add
    // operation for it (so its rule applies again); counters of the other
    // set are not read.
    void copy(const StatSet& other);
    // The same merge for a set whose sums are all rounded already, as those
    // of a set that started at zero and took only add operations and merges:
    // adding 0 leaves such a sum as it is, so the other set's zero sums are
    // skipped (their counters still move where copy moves them).
    void copyIntoRounded(const StatSet& other);
    // copyIntoRounded of the other set into each of `count` distinct sets,
    // the other set's fields read once.
    static void copyIntoRounded(StatSet* const* targets, qsizetype count, const StatSet& other);

    // Adds sign times every sum and every counter of the other set, field by
    // field and without the rules: what a holder that received both sets'
    // additions would hold (sign -1 takes a set's additions back out).
    void plusFields(const StatSet& other, int sign = 1);

    double totalIncome() const;
    double totalSpend() const;
    // The balance: income less spending.
    double jieYu() const;
    double totalFlagBudget() const;
    double totalFlagCount() const;

    // Movements into and out of the list's asset.
    double getInflow() const;
    double getOutflow() const;

    QString toString() const;

    bool operator==(const StatSet&) const = default;
};
