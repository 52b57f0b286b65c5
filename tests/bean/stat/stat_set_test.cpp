// The sums one bill gives its statistics item, the add rules, merging, and
// what a grouped list adds to a group for the list's asset.
#include "bean/stat/stat_set.h"

#include <gtest/gtest.h>

#include "bean/billlist/range_bill_lists.h"
#include "bean/stat/bill_stat_item.h"
#include "support/bill_fixtures.h"
#include "support/qt_printers.h"

namespace {

using namespace fixtures;

// Pins how bills become sums: what one bill gives its statistics item, how StatSet adds and
// merges, and what a month list kept for one asset adds to a group. A bill passes through
// BillStatItem into a StatSet, and copy or copyIntoRounded merges such sets into larger ones. The
// group tests take the longer path, refreshing a RangeBillListMonth and reading its first group.
// Amounts are compared exactly, so the sets have to round to money as they add and may not carry
// binary leftovers.
constexpr int kNotCount = BillExtra::kFlagNotCount;
constexpr int kNotBudget = BillExtra::kFlagNotBudget;

// The sums a case looks at; every other sum must stay 0.
struct Sums {
    // The zero defaults let a case name just the sums it expects. The cases use designated
    // initializers, which C++ wants in declaration order, so moving a field here can stop the
    // table from compiling.
    double pureSpend = 0, pureIncome = 0, refundIncome = 0, refundSpend = 0;
    double totalBaoXiao = 0, notBaoXiao = 0, hasBaoXiao = 0, baoxiaoWithRefund = 0;
    double baoxiaoSpend = 0, baoxiaoIncome = 0;
    double transfer = 0, creditHuanKuan = 0, refund = 0, edBaoxiao = 0, transferFee = 0, coupon = 0;
    double flagBoth = 0, flagNotBudget = 0, flagNotCount = 0;
    qint64 spendCount = 0, incomeCount = 0;
};

// Compares every field of Sums, so a sum that moves by mistake fails a case that never mentions
// it. A field added to Sums needs its line here, or its expectations go unchecked. The In and Out
// sums of an asset are not part of it; the group tests read those directly.
void expectSums(const StatSet& s, const Sums& e) {
    EXPECT_EQ(s.pureSpend, e.pureSpend);
    EXPECT_EQ(s.pureIncome, e.pureIncome);
    EXPECT_EQ(s.refundIncome, e.refundIncome);
    EXPECT_EQ(s.refundSpend, e.refundSpend);
    EXPECT_EQ(s.totalBaoXiao, e.totalBaoXiao);
    EXPECT_EQ(s.notBaoXiao, e.notBaoXiao);
    EXPECT_EQ(s.hasBaoXiao, e.hasBaoXiao);
    EXPECT_EQ(s.baoxiaoWithRefund, e.baoxiaoWithRefund);
    EXPECT_EQ(s.baoxiaoSpend, e.baoxiaoSpend);
    EXPECT_EQ(s.baoxiaoIncome, e.baoxiaoIncome);
    EXPECT_EQ(s.transfer, e.transfer);
    EXPECT_EQ(s.creditHuanKuan, e.creditHuanKuan);
    EXPECT_EQ(s.refund, e.refund);
    EXPECT_EQ(s.edBaoxiao, e.edBaoxiao);
    EXPECT_EQ(s.transferFee, e.transferFee);
    EXPECT_EQ(s.coupon, e.coupon);
    EXPECT_EQ(s.totalFlagBoth, e.flagBoth);
    EXPECT_EQ(s.totalFlagNotBudget, e.flagNotBudget);
    EXPECT_EQ(s.totalFlagNotCount, e.flagNotCount);
    EXPECT_EQ(s.spendCount, e.spendCount);
    EXPECT_EQ(s.incomeCount, e.incomeCount);
}

// One bill and the sums expected from it. budgetMode decides which flag keeps the amount out of
// spending: not-count outside budget mode, not-budget within it. The flagged amount is noted in
// its flag sum in both modes.
struct ItemCase {
    const char* name;
    Bill bill;
    bool budgetMode;
    Sums expected;
};

TEST(BillStatItem, ContributionOfOneBill) {
    // Refunds are taken off first: 100 less 20 and 10 leaves 70. A refund of 130 moves the bill to
    // the other side, as 30 of refundIncome counted as income, and a refund of exactly 100 leaves
    // no sum and no count.
    const Bill spend = bill(1, Bill::kTypeSpend, 100);
    // Income mirrors this: 80 refunded by 100 becomes 20 of refundSpend and counts as spending.
    const Bill income = bill(2, Bill::kTypeIncome, 80);
    // Nothing reaches spending until something is reimbursed; then 60 of 100 leaves 40 in
    // baoxiaoSpend, and 120 leaves 20 in baoxiaoIncome, or in flagNotCount if the bill is not
    // counted. notBaoXiao holds the full amount before that and 0 after the first part. A refund
    // lowers totalBaoXiao but not baoxiaoWithRefund: 100 with 30 refunded and 50 received gives
    // 70, 100 and 20 left as spending.
    const Bill baoxiao = bill(3, Bill::kTypeBaoxiao, 100);
    // The last argument of a transfer is its fee, and a negative one is a coupon: -2 gives coupon
    // 2 and no count, while 3 gives transferFee 3 and counts as one spending. The not-count flag
    // drops the fee and its count but keeps the transfer itself, and debt bills leave even the
    // flag sums at 0.
    const ItemCase cases[] = {
        {"plain spending", spend, false, {.pureSpend = 100, .spendCount = 1}},
        {"spending with refunds below it", withRefunds(spend, {20, 10}), false, {.pureSpend = 70, .spendCount = 1}},
        {"spending refunded beyond it", withRefunds(spend, {130}), false, {.refundIncome = 30, .incomeCount = 1}},
        {"spending refunded exactly", withRefunds(spend, {100}), false, {}},
        {"income refunded beyond it", withRefunds(income, {100}), false, {.refundSpend = 20, .spendCount = 1}},
        {"income with a refund", withRefunds(income, {30}), false, {.pureIncome = 50, .incomeCount = 1}},
        {"interest paid counts as spending", bill(4, Bill::kTypeInterestPaid, 5), false, {.pureSpend = 5, .spendCount = 1}},
        {"spending not counted", withFlag(spend, kNotCount), false, {.flagNotCount = 100}},
        {"not counted, in budget mode", withFlag(spend, kNotCount), true,
         {.pureSpend = 100, .flagNotCount = 100, .spendCount = 1}},
        {"not in budget, in budget mode", withFlag(spend, kNotBudget), true, {.flagNotBudget = 100}},
        {"not in budget, outside budget mode", withFlag(spend, kNotBudget), false,
         {.pureSpend = 100, .flagNotBudget = 100, .spendCount = 1}},
        {"both flags", withFlag(income, kNotCount | kNotBudget), false, {.flagBoth = 80}},
        {"refunded beyond and not counted", withFlag(withRefunds(spend, {130}), kNotCount), false, {}},
        {"reimbursable, not reimbursed", baoxiao, false, {.totalBaoXiao = 100, .notBaoXiao = 100, .baoxiaoWithRefund = 100}},
        {"reimbursable, flagged, not reimbursed", withFlag(baoxiao, kNotCount), false,
         {.totalBaoXiao = 100, .notBaoXiao = 100, .baoxiaoWithRefund = 100}},
        {"reimbursed in part", withReimbursements(baoxiao, {60}), false,
         {.totalBaoXiao = 100, .hasBaoXiao = 60, .baoxiaoWithRefund = 100, .baoxiaoSpend = 40, .spendCount = 1}},
        {"reimbursed exactly", withReimbursements(baoxiao, {100}), false,
         {.totalBaoXiao = 100, .hasBaoXiao = 100, .baoxiaoWithRefund = 100}},
        {"reimbursed more", withFlag(withReimbursements(baoxiao, {70, 50}), kNotCount), false,
         {.totalBaoXiao = 100, .hasBaoXiao = 120, .baoxiaoWithRefund = 100, .flagNotCount = 20}},
        {"reimbursed more, counted", withReimbursements(baoxiao, {120}), false,
         {.totalBaoXiao = 100, .hasBaoXiao = 120, .baoxiaoWithRefund = 100, .baoxiaoIncome = 20, .incomeCount = 1}},
        {"reimbursable with a refund, then reimbursed", withReimbursements(withRefunds(baoxiao, {30}), {50}), false,
         {.totalBaoXiao = 70, .hasBaoXiao = 50, .baoxiaoWithRefund = 100, .baoxiaoSpend = 20, .spendCount = 1}},
        {"transfer with a coupon", transfer(5, 50, 1, 2, -2), false, {.transfer = 50, .coupon = 2}},
        {"transfer with a fee", transfer(6, 50, 1, 2, 3), false, {.transfer = 50, .transferFee = 3, .spendCount = 1}},
        {"fee of a not counted transfer", withFlag(transfer(7, 50, 1, 2, 3), kNotCount), false, {.transfer = 50}},
        {"repayment", transfer(8, 500, 1, 3, 0, Bill::kTypeCreditRepay), false, {.creditHuanKuan = 500}},
        {"refund bill", bill(9, Bill::kTypeRefund, 12), false, {.refund = 12}},
        {"reimbursement received", bill(10, Bill::kTypeBaoxiaoed, 12), false, {.edBaoxiao = 12}},
        {"debt bills add nothing", withFlag(bill(11, Bill::kTypeDebtBorrow, 900), kNotCount), false, {}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BillStatItem item = BillStatItem::fromBill2(c.bill, c.budgetMode);
        // The type stays that of the bill, even where refunds moved its amount to the other side.
        EXPECT_EQ(item.type, c.bill.type);
        expectSums(item.statSet, c.expected);
    }
}

TEST(BillStatItem, TotalsAndFlagSumsOfAnItem) {
    // Without budget mode the flag keeps the 100 out of totalSpend, and the amount is still
    // available through totalFlagCount.
    const StatSet notCounted = BillStatItem::fromBill(withFlag(bill(1, Bill::kTypeSpend, 100), kNotCount)).statSet;
    EXPECT_EQ(notCounted.totalFlagCount(), 100);
    EXPECT_EQ(notCounted.totalFlagBudget(), 0);
    EXPECT_EQ(notCounted.totalSpend(), 0);

    Bill withImages = bill(2, Bill::kTypeIncome, 1);
    withImages.images = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(BillStatItem::fromBill(withImages).statSet.imageCount, 2);
}

TEST(BillStatItem, FeeInAnotherCurrency) {
    Bill b = transfer(1, 10, 1, 2, 3);
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    // 10 USD against 70 CNY is a rate of 7, so the fee of 3 becomes 21 in the base currency.
    curr.srcValue = 10;
    curr.baseSymbol = QStringLiteral("CNY");
    curr.baseValue = 70;
    // extra has to hold a value before this write, so the transfer fixture must have filled it.
    b.extra->curr = curr;
    EXPECT_EQ(BillStatItem::fromBill(b).statSet.transferFee, 21);
    EXPECT_EQ(BillStatItem::fromBill(b).statSet.transfer, 70);
    // Naming the source currency switches fee and amount together to the source values, 3 and 10,
    // with no conversion.
    const StatSet inDollars = BillStatItem::fromBill(b, QStringLiteral("USD")).statSet;
    EXPECT_EQ(inDollars.transferFee, 3);
    EXPECT_EQ(inDollars.transfer, 10);
}

TEST(StatSet, AddRules) {
    StatSet s;
    // The sums treat zero and negative amounts differently, so every adder is fed the values at
    // its own edge. Spending and refunds accept a negative amount without counting it, income
    // drops it, and a zero transfer is not counted.
    s.addPureSpend(-5);  // added, not counted
    s.addPureIncome(-5);  // dropped
    s.addPureIncome(0);
    s.addRefundSpend(0);
    s.addTotalBaoXiao(0);  // counted at zero
    s.addTotalBaoXiao(-1);
    s.addNotBaoXiao(0);
    s.addTransfer(0);
    s.addTransfer(4);
    s.addRefund(-3);
    // The first amount belongs to both totals and its sign does not reduce them: 5 + 3 gives 8 for
    // the budget and 5 + 1 gives 6 for the count.
    s.setFlag(-5, 3, 1);
    EXPECT_EQ(s.pureSpend, -5);
    EXPECT_EQ(s.spendCount, 0);
    EXPECT_EQ(s.pureIncome, 0);
    EXPECT_EQ(s.incomeCount, 0);
    EXPECT_EQ(s.totalBaoXiao, 0);
    // One, not two: the zero was counted and the -1 was dropped, sum and counter alike.
    EXPECT_EQ(s.totalBaoXiaoCount, 1);
    EXPECT_EQ(s.notBaoXiaoCount, 1);
    EXPECT_EQ(s.transfer, 4);
    EXPECT_EQ(s.transferCount, 1);
    EXPECT_EQ(s.refund, -3);
    EXPECT_EQ(s.refundCount, 0);
    EXPECT_EQ(s.totalFlagBudget(), 8);
    EXPECT_EQ(s.totalFlagCount(), 6);
}

TEST(StatSet, SumsAreMoney) {
    StatSet s;
    s.addPureIncome(0.1);
    s.addRefundIncome(0.2);
    // In plain doubles 0.1 + 0.2 is 0.30000000000000004, so this exact comparison holds only with
    // rounding.
    EXPECT_EQ(s.totalIncome(), 0.3);
    // Ten unrounded additions of 0.1 would end at 0.9999999999999999.
    for (int i = 0; i < 10; ++i) s.addPureSpend(0.1);
    EXPECT_EQ(s.pureSpend, 1.0);
    // Income of 0.3 less spending of 1.0.
    EXPECT_EQ(s.jieYu(), -0.7);
}

TEST(StatSet, CopyAppliesTheRulesAgain) {
    StatSet zero;
    StatSet target;
    // Copying passes each sum through the add rules, so even an empty set moves the two counters
    // that count at zero. Merging an empty set is therefore not a no-op.
    target.copy(zero);
    expectSums(target, {});
    EXPECT_EQ(target.totalBaoXiaoCount, 1);
    EXPECT_EQ(target.notBaoXiaoCount, 1);
    EXPECT_EQ(target.transferCount + target.creditHuanKuanCount + target.refundCount + target.imageCount, 0);

    StatSet item;
    // Writing the fields directly bypasses the adders, which lets the source hold values such as a
    // negative income that they would have dropped.
    item.pureSpend = -4;  // passed on
    item.pureIncome = -4;  // dropped
    item.transfer = 10;
    item.spendCount = 7;  // counters of the other set are not read
    // Unlike the other counters this one is carried over: two copies of 2 give 4.
    item.imageCount = 2;
    item.totalFlagBoth = 3;
    StatSet merged;
    merged.copy(item);
    merged.copy(item);
    EXPECT_EQ(merged.pureSpend, -8);
    EXPECT_EQ(merged.spendCount, 0);
    EXPECT_EQ(merged.pureIncome, 0);
    EXPECT_EQ(merged.transfer, 20);
    // Each copy counts the transfer once, however many bills the source stood for.
    EXPECT_EQ(merged.transferCount, 2);
    EXPECT_EQ(merged.imageCount, 4);
    EXPECT_EQ(merged.totalFlagBoth, 6);
}

// The statistics merge every bill into sets that started at zero: skipping
// the zero sums must give every sum and counter copy gives, also for amounts
// that are no whole cents, halves of a cent, signs and the counters that
// move at zero.
TEST(StatSet, CopyIntoRoundedGivesWhatCopyGives) {
    // 1.005 and 2.675 have no exact double and are stored slightly below the half cent, so the two
    // merges agree only if they round the same way. -0.125 is an exact half, and 0.0049 is a
    // nonzero sum that is less than half a cent.
    StatSet odd;
    odd.pureSpend = 0.005;
    odd.transfer = 1.005;
    odd.refundSpend = 2.675;
    odd.coupon = -0.125;
    odd.totalBaoXiao = -0.0;
    odd.notBaoXiao = 0.0049;
    odd.incomeIn = 4e9 + 0.125;  // past the quick rounding
    odd.imageCount = 3;
    // Mixes sums that pass when negative, such as pureSpend, with ones that are dropped, such as
    // pureIncome and totalBaoXiao; the shortcut has to keep that difference.
    StatSet negative;
    negative.pureSpend = -12.34;
    negative.pureIncome = -1;
    negative.totalBaoXiao = -5;
    negative.totalFlagNotCount = -0.01;
    const Bill spend = bill(1, Bill::kTypeSpend, 100.1);
    const Bill baoxiao = bill(2, Bill::kTypeBaoxiao, 33.33);
    const struct {
        const char* name;
        StatSet other;
    } cases[] = {
        {"an all-zero set", StatSet()},
        {"spending refunded in part", BillStatItem::fromBill(withRefunds(spend, {0.1, 20})).statSet},
        {"spending refunded beyond it", BillStatItem::fromBill(withRefunds(spend, {130.07})).statSet},
        {"reimbursed beyond it, not counted",
         BillStatItem::fromBill(withFlag(withReimbursements(baoxiao, {40}), kNotCount)).statSet},
        {"reimbursable, not reimbursed", BillStatItem::fromBill(baoxiao).statSet},
        {"a transfer with a fee", BillStatItem::fromBill(transfer(3, 50.5, 1, 2, 0.3)).statSet},
        {"a transfer with a coupon", BillStatItem::fromBill(transfer(4, 9.99, 1, 2, -1.01)).statSet},
        {"sums that are no whole cents", odd},
        {"negative sums", negative},
    };
    // Each case into a fresh set, and all of them one after another.
    StatSet copiedAll;
    StatSet mergedAll;
    // The second round merges every case into sums that are already filled, including those that
    // came before it in the table.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            StatSet copied;
            StatSet merged;
            copied.copy(c.other);
            merged.copyIntoRounded(c.other);
            EXPECT_EQ(merged, copied);
            copiedAll.copy(c.other);
            mergedAll.copyIntoRounded(c.other);
            // Comparing after each merge makes a failure name the case where the two totals part,
            // not just the end result.
            EXPECT_EQ(mergedAll, copiedAll);
        }
    }
    // Counted at zero (and at -0.0), not below it.
    EXPECT_EQ(mergedAll.totalBaoXiaoCount, 16);
    // Nine cases in two rounds make 18 merges, and each has a notBaoXiao of zero or more.
    // totalBaoXiao is counted 16 times because the negative set's -5 is dropped in both rounds.
    EXPECT_EQ(mergedAll.notBaoXiaoCount, 18);
}

// What a bill adds to its group, seen through a month list of one asset.
class GroupAccumulation : public ::testing::Test {
protected:
    // The id decides which side of a bill the group sees, so tests call this with the sending or
    // the receiving asset of the same bill.
    static Asset account(qint64 id, const std::optional<QString>& currency = std::nullopt) {
        Asset a;
        a.assetId = id;
        a.currency = currency;
        return a;
    }
    // Refreshes a month list of the asset and returns a copy of its first group's sums, as the
    // list dies with the call. Bills that should add up must land in that one group. A fatal gtest
    // assertion cannot be used in a function that returns a value, so an empty list is reported
    // and then answered with an empty set, without calling first().
    static StatSet groupOf(const Asset& asset, const QList<Bill>& bills) {
        RangeBillListMonth list(asset);
        list.refresh(bills);
        EXPECT_FALSE(list.items.isEmpty());
        return list.items.isEmpty() ? StatSet() : list.items.first().group->statSet;
    }
};

TEST_F(GroupAccumulation, TransfersOnBothSides) {
    // A coupon of 2 makes the two sides differ: asset 2 receives 50 + 2 = 52 while asset 1 pays
    // 50. The group's transfer sum is 52 from either side, whereas the item of such a bill holds
    // 50.
    const Bill t = transfer(1, 50, 1, 2, -2);
    const StatSet target = groupOf(account(2), {t});
    EXPECT_EQ(target.transferIn, 52);
    EXPECT_EQ(target.transfer, 52);
    EXPECT_EQ(target.transferOut, 0);
    EXPECT_EQ(target.coupon, 2);
    const StatSet source = groupOf(account(1), {t});
    EXPECT_EQ(source.transferOut, 50);
    EXPECT_EQ(source.transfer, 52);
    EXPECT_EQ(source.transferIn, 0);

    // The paying side bears the fee: 50 + 3 gives an outflow of 53, and the 3 alone is spending,
    // since a repayment is not. The card takes in 50 and has no fee outflow.
    const Bill fee = transfer(2, 50, 1, 2, 3, Bill::kTypeCreditRepay);
    const StatSet payer = groupOf(account(1), {fee});
    EXPECT_EQ(payer.creditHuanKuanOut, 50);
    EXPECT_EQ(payer.transferFee, 3);
    EXPECT_EQ(payer.transferFeeOut, 3);
    EXPECT_EQ(payer.spendCount, 1);
    EXPECT_EQ(payer.totalSpend(), 3);
    const StatSet card = groupOf(account(2), {fee});
    EXPECT_EQ(card.creditHuanKuanIn, 50);
    EXPECT_EQ(card.transferFeeOut, 0);
    EXPECT_EQ(card.getInflow(), 50);
    EXPECT_EQ(payer.getOutflow(), 53);
}

TEST_F(GroupAccumulation, DebtsInAnotherCurrencyCountInBaseAmounts) {
    // The flag does not keep a debt out of its own sum, and borrowed money is not income.
    Bill debt = withFlag(bill(1, Bill::kTypeDebtBorrow, 10, 1700000000, 5), kNotCount);
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    curr.srcValue = 10;
    curr.baseSymbol = QStringLiteral("CNY");
    curr.baseValue = 70;
    debt.extra->curr = curr;
    // The asset is kept in USD, yet the group adds the base amount of 70 and not the 10 of the
    // bill.
    const StatSet s = groupOf(account(5, QStringLiteral("USD")), {debt});
    EXPECT_EQ(s.zhaiwuDebtIn, 70);
    EXPECT_EQ(s.totalIncome(), 0);
}

TEST_F(GroupAccumulation, MovementsOfTheListsAsset) {
    Bill interest = bill(3, Bill::kTypeInterestPaid, 4, 1700000000, 7);
    Bill oldMark = bill(4, Bill::kTypeBaoxiao, 100, 1700000000, 9);
    // The writes below need a value in extra, so it is created first; emplace would also replace
    // anything already there.
    oldMark.extra.emplace();
    oldMark.extra->baoxiaoed = 1;
    oldMark.extra->baoxiaov = 80;
    // The bill itself was paid from asset 9. Its targetid alone links it to asset 7, which is why
    // the 80 arrives in baoxiaoIn while spendOut stays at 30.
    oldMark.targetid = 7;
    const StatSet s = groupOf(account(7), {bill(1, Bill::kTypeSpend, 30, 1700000000, 7),
                                          bill(2, Bill::kTypeIncome, 20, 1700000000, 8), interest, oldMark,
                                          bill(5, Bill::kTypeRefund, 6, 1700000000, 7)});
    EXPECT_EQ(s.spendOut, 30);
    // The income went to asset 8, so it is no inflow of asset 7. The list does not filter by
    // asset, and the 20 still appears in totalIncome below.
    EXPECT_EQ(s.incomeIn, 0);
    EXPECT_EQ(s.zhaiwuLixiSpend, 4);
    // In a bill's own item, interest paid is pureSpend; in a group it has its own sum, which
    // totalSpend adds back, so it must not be in both.
    EXPECT_EQ(s.pureSpend, 30);  // interest reaches a group as interest
    EXPECT_EQ(s.zhaiwuLixiOutflow, 4);
    EXPECT_EQ(s.baoxiaoIn, 80);
    EXPECT_EQ(s.refundIn, 6);
    EXPECT_EQ(s.refund, 6);
    // An old-style reimbursement mark carries no received amounts.
    EXPECT_EQ(s.baoxiaoSpend, 100);
    // 30 spent, 4 of interest and the full 100 of the old mark make 134. The refund of 6 is not
    // taken off, and neither it nor the 80 received counts as income.
    EXPECT_EQ(s.totalSpend(), 134);
    EXPECT_EQ(s.totalIncome(), 20);
}

}  // namespace
