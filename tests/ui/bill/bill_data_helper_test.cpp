// The amounts a bill row and the bill preview show, for every bill type with
// fees, coupons, refunds, reimbursements and other currencies. The multi-
// currency switch is off here, so amounts carry no currency sign.
#include <gtest/gtest.h>

#include "bean/bill.h"
#include "bill_view_fixture.h"
#include "support/qt_printers.h"
#include "ui/bill/bill_data_helper.h"

namespace {

// One bill and what is expected for it. The cases fill it by position, so a change in the order of
// the members changes the meaning of every row in the table.
struct DisplayMoneyCase {
    const char* name;
    int type;
    double money;
    double fee = 0;
    QList<double> refunds = {};
    QList<double> reimbursements = {};
    std::optional<CurrencyExtra> curr = std::nullopt;
    // The type the amount is shown as, which can differ from the bill's own: spending of 100 with
    // 120 refunded is shown as income, type 1.
    int moneyType;
    // What is left after refunds and reimbursements, while totalMoneyStr leaves them out. Spending
    // of 100 with 30 refunded gives "-70.00" here and "-100.00" there.
    QString moneyStr;
    QString totalMoneyStr;
    QStringList extraTexts;  // with the actual-amount text
    // Stays empty when no converted amount is to be shown.
    std::optional<QString> converted = std::nullopt;
};

Bill displayMoneyBill(const DisplayMoneyCase& c) {
    Bill b;
    b.id = 1;
    b.type = c.type;
    b.money = c.money;
    // This condition must cover every write below, because each one goes through b.extra, which is
    // otherwise empty. Plain bills keep no extra at all.
    if (c.fee != 0 || !c.refunds.isEmpty() || !c.reimbursements.isEmpty() || c.curr) b.extra.emplace();
    if (c.fee != 0) b.extra->transfee = c.fee;
    if (c.curr) b.extra->curr = c.curr;
    // The ids run on from the refunds into the reimbursements, so no linked record appears twice.
    qint64 id = 100;
    if (!c.refunds.isEmpty()) {
        b.extra->rfds.emplace();
        for (double r : c.refunds) b.extra->rfds->append({id++, r});
    }
    if (!c.reimbursements.isEmpty()) {
        b.extra->bxs.emplace();
        for (double r : c.reimbursements) b.extra->bxs->append({id++, r});
    }
    return b;
}

// The target and base symbols may be left out with std::nullopt, as in the foreign transfer case,
// which has no base currency.
CurrencyExtra displayCurr(QString ss, double sv, std::optional<QString> ts, double tv, std::optional<QString> bs, double bv) {
    CurrencyExtra c;
    c.srcSymbol = ss;
    c.srcValue = sv;
    c.targetSymbol = ts;
    c.targetValue = tv;
    c.baseSymbol = bs;
    c.baseValue = bv;
    return c;
}

}  // namespace

using BillDataHelperTest = BillViewFixture;

TEST_F(BillDataHelperTest, DisplayMoneyOfEveryKindOfBill) {
    const QString usd = QStringLiteral("USD"), cny = QStringLiteral("CNY");
    // A positive fee is added to the amount and a negative one is a coupon whose size is added
    // back: a transfer of 100 with a fee of 2 shows 102.00, spending of 95 with a coupon of 5 has
    // a total of 100.00. Refunds are held against the amount in cents, so 100.001 back on 100
    // counts as fully refunded. A converted amount starts with "≈" when it comes from the base
    // currency and with "=" when it comes from the target currency.
    const DisplayMoneyCase cases[] = {
        {"plain spending", 0, 100, 0, {}, {}, {}, 0, "-100.00", "-100.00", {}},
        {"plain income", 1, 100, 0, {}, {}, {}, 1, "+100.00", "+100.00", {}},
        {"interest paid", 10, 8, 0, {}, {}, {}, 10, "-8.00", "-8.00", {}},
        {"transfer with a fee shows the total", 2, 100, 2, {}, {}, {}, 2, "102.00", "102.00",
         {"Fee 2.00", "Actual transfer in 100.00"}},
        {"repayment with a coupon", 3, 95, -5, {}, {}, {}, 3, "100.00", "100.00",
         {"Coupon 5.00", "Actual transfer out 95.00"}},
        {"spending with a coupon", 0, 95, -5, {}, {}, {}, 0, "-95.00", "-100.00",
         {"Coupon 5.00", "Actual Expense 95.00"}},
        {"refunds beyond the amount flip to income", 0, 100, 0, {60, 60}, {}, {}, 1, "+20.00", "-100.00",
         {"Refunded 120.00", "Actual income 20.00"}},
        {"refunded income flips to spending", 1, 50, 0, {80}, {}, {}, 0, "-30.00", "+50.00",
         {"Refunded 80.00", "Actual Expense 30.00"}},
        {"partly refunded", 0, 100, 0, {30}, {}, {}, 0, "-70.00", "-100.00", {"Refunded 30.00", "Actual Expense 70.00"}},
        {"refunds equal to the net of the fee", 0, 98, -2, {98}, {}, {}, 0, "0.00", "-100.00",
         {"Fully refunded", "Coupon 2.00", "Actual Expense 0.00"}},
        {"refund equal in cents only", 0, 100, 0, {100.001}, {}, {}, 0, "0.00", "-100.00",
         {"Fully refunded", "Actual Expense 0.00"}},
        {"reimbursable partly reimbursed", 5, 100, 0, {}, {80}, {}, 0, "-20.00", "100.00",
         {"Reimbursed 80.00", "Actual Expense 20.00"}},
        {"reimbursable fully reimbursed", 5, 100, 0, {}, {100}, {}, 5, "0.00", "100.00",
         {"Fully Reimbursed", "Actual Expense 0.00"}},
        {"reimbursed beyond the amount", 5, 100, 0, {}, {130}, {}, 1, "+30.00", "100.00",
         {"Reimbursed 130.00", "Actual income 30.00"}},
        {"refund and reimbursement leaving a net", 5, 100, 0, {20}, {50}, {}, 5, "30.00", "100.00",
         {"Refunded 20.00", "Reimbursed 50.00", "Actual Expense 30.00"}},
        {"refund and reimbursement beyond", 5, 100, 0, {60}, {50}, {}, 1, "+10.00", "100.00",
         {"Refunded 60.00", "Reimbursed 50.00", "Actual income 10.00"}},
        {"refund bill itself", 20, 30, 0, {}, {}, {}, 20, "30.00", "30.00", {}},
        {"debt borrow", 6, 1000, 0, {}, {}, {}, 6, "1000.00", "1000.00", {}},
        {"foreign spending shows the base amount", 0, 700, 0, {}, {}, displayCurr(usd, 100, cny, 700, cny, 700), 0,
         "-100.00", "-100.00", {}, "≈-700.00"},
        {"base equal to source falls back to the target", 0, 100, 0, {}, {},
         displayCurr(usd, 100, QStringLiteral("EUR"), 90, usd, 100), 0, "-100.00", "-100.00", {}, "=-90.00"},
        {"no base or target value: no conversion", 0, 100, 0, {}, {}, displayCurr(usd, 100, cny, 0, cny, 0), 0,
         "-100.00", "-100.00", {}},
        {"foreign transfer with a fee", 2, 98, 2, {}, {}, displayCurr(usd, 100, cny, 700, std::nullopt, 0), 2, "100.00",
         "100.00", {"Fee 2.00", "Actual transfer in 98.00"}, "=700.00"},
    };
    // Each bill is asked for twice, with and without the actual-amount text, so a new case covers
    // both forms.
    for (const DisplayMoneyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bill bill = displayMoneyBill(c);
        const BillMoneyItems withReal = BillDataHelper::getDisplayMoney(bill, true);
        EXPECT_EQ(withReal.moneyType, c.moneyType);
        EXPECT_EQ(withReal.moneyStr, c.moneyStr);
        EXPECT_EQ(withReal.totalMoneyStr, c.totalMoneyStr);
        EXPECT_EQ(withReal.extraTexts, c.extraTexts);
        EXPECT_EQ(withReal.convertedMoneyStr, c.converted);
        // Rows never get the actual-amount text; the rest is the same.
        const BillMoneyItems row = BillDataHelper::getDisplayMoney(bill);
        QStringList expectedRow = c.extraTexts;
        // The actual-amount text stands last, so dropping one entry is enough: "Fee 2.00" and
        // "Actual transfer in 100.00" become "Fee 2.00" alone. The empty check is needed because
        // last() must not be called on an empty list.
        if (!expectedRow.isEmpty() && expectedRow.last().startsWith(QStringLiteral("Actual"))) expectedRow.removeLast();
        EXPECT_EQ(row.extraTexts, expectedRow);
        EXPECT_EQ(row.moneyStr, c.moneyStr);
    }
}

TEST_F(BillDataHelperTest, LegacyReimbursementCountsTheWholeBillOrItsAmount) {
    Bill b;
    b.type = Bill::kTypeBaoxiao;
    b.money = 100;
    b.extra.emplace();
    // The flag without an amount counts as the full 100.
    b.extra->baoxiaoed = 1;  // the whole bill
    EXPECT_EQ(BillDataHelper::getDisplayMoney(b).extraTexts, QStringList{"Fully Reimbursed"});
    // Once an amount is set it takes over from the flag, although the flag is still 1: 100 - 40
    // leaves 60, shown as spending.
    b.extra->baoxiaov = 40;
    const BillMoneyItems part = BillDataHelper::getDisplayMoney(b);
    EXPECT_EQ(part.extraTexts, QStringList{"Reimbursed 40.00"});
    EXPECT_EQ(part.moneyStr, "-60.00");
}
