// The header card of an asset's detail page and the in and out summary of
// its bill groups: captions by balance, the installment chip, the three
// credit-card cells (limit, shared limit, statement day, next repayment
// date on a fixed clock), and which menu rows a group's sums give.
#include <gtest/gtest.h>

#include <QDateTime>

#include "asset/asset_detail_texts.h"
#include "bean/installment.h"
#include "bean/stat/stat_set.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

// A limit or statement day of -1 means not set, whereas a limit of 0 is a real value. The defaults
// therefore give a card with nothing filled in.
Asset detailTextsCard(double money, std::optional<double> limit = std::nullopt, int statedate = -1,
                      std::optional<QString> payDate = std::nullopt) {
    Asset a(QStringLiteral("u1"));
    a.assetId = 7;
    a.type = Asset::kTypeCredit;
    a.stype = Asset::kSTypeCreditBank;
    a.money = money;
    CreditInfo credit;
    credit.limit = limit.value_or(-1);
    credit.statedate = statedate;
    credit.payDate = std::move(payDate);
    a.creditInfo = credit;
    return a;
}

Installment detailTextsPlan(double money, int status = Installment::kStatusRunning) {
    Installment plan;
    plan.money = money;
    plan.status = status;
    plan.inCount = 1;
    return plan;
}

class AssetDetailTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Noon of 4 March 2026, local time.
        const qint64 now = QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toMSecsSinceEpoch();
        // The next repayment date depends on today, so the clock is fixed to keep the expected
        // dates valid whenever the tests run.
        zelto::clock::setForTests([now] { return now; });
    }
    // An empty function removes the fixed time again, so that it does not reach other tests.
    void TearDown() override { zelto::clock::setForTests({}); }
};

}  // namespace

TEST_F(AssetDetailTextsTest, CaptionAndAmountFollowTheBalanceNetOfInstallments) {
    const S& s = S::current();
    struct Case {
        const char* name;
        Asset asset;
        QString caption;
        bool accent;
        QString amount;
    };
    // The two running plans add to the debt, -800 - 300 - 200 = -1300. The finished plan of 999
    // must not count, or the amount would be -2299.
    Asset withPlans = detailTextsCard(-800);
    withPlans.installmentList = QList<Installment>{detailTextsPlan(300), detailTextsPlan(200),
                                                   detailTextsPlan(999, Installment::kStatusDone)};
    // The account is a card with only its type changed, so it still carries credit info. That lets
    // the last check show that the type decides whether there are cells.
    Asset account = detailTextsCard(250.5);
    account.type = Asset::kTypeMoney;
    Asset debt = detailTextsCard(-1200);
    debt.type = Asset::kTypeDebtLoan;
    debt.stype = Asset::kSTypeDebt;
    // The caption follows the sign of a card's balance, and only a balance above zero is accented.
    // A card in debt keeps its minus sign, while a debt account is shown without one.
    const Case cases[] = {
        {"card without debt", detailTextsCard(0), s.asset_credit_no_debt(), false, QStringLiteral("0.00")},
        {"card paid beyond its debt", detailTextsCard(20), s.asset_credit_over(), true, QStringLiteral("20.00")},
        {"card in debt", detailTextsCard(-20), s.account_credit_debt(), false, QStringLiteral("-20.00")},
        {"card with running plans", withPlans, s.account_credit_debt(), false, date_utils::formatMoney(-1300.00)},
        {"account", account, s.yue(), false, QStringLiteral("250.50")},
        {"debt shows its size", debt, s.yue(), false, date_utils::formatMoney(1200.00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssetDetailHeaderTexts t = AssetDetailHeaderTexts::of(c.asset, QString());
        EXPECT_EQ(t.caption, c.caption);
        EXPECT_EQ(t.captionAccent, c.accent);
        EXPECT_EQ(t.amount, c.amount);
    }
    const AssetDetailHeaderTexts plans = AssetDetailHeaderTexts::of(withPlans, QStringLiteral("$"));
    // The chip names the running plans' sum alone, 300 + 200 = 500, with the currency sign passed
    // in.
    EXPECT_EQ(plans.installment, s.asset_detail_has_installment_prefix() + date_utils::formatMoney(500, -1, QStringLiteral("$")) +
                                     s.asset_detail_has_installment_suffix());
    // Without a running plan the chip has no value at all, not an empty text.
    EXPECT_FALSE(AssetDetailHeaderTexts::of(detailTextsCard(-20), QString()).installment);
    EXPECT_TRUE(AssetDetailHeaderTexts::of(account, QString()).cells.isEmpty()) << "only cards have cells";
}

TEST_F(AssetDetailTextsTest, CreditCellsShowLimitStatementAndNextRepayment) {
    const S& s = S::current();
    const auto cells = [](const Asset& a) { return AssetDetailHeaderTexts::of(a, QString()).cells; };

    const auto bare = cells(detailTextsCard(-20));
    // The cells are read by position from here on: limit, statement day, repayment date. The
    // assert keeps the index access in range.
    ASSERT_EQ(bare.size(), 3);
    for (const AssetDetailHeaderCell& cell : bare) {
        EXPECT_EQ(cell.value, s.common_not_set()) << cell.title.toStdString();
        EXPECT_FALSE(cell.isSet);
    }
    EXPECT_EQ(bare[0].title, s.account_credit_limit_short());
    EXPECT_FALSE(bare[0].opensShared);

    const auto full = cells(detailTextsCard(-20, 5000, 3, QStringLiteral("5")));
    EXPECT_EQ(full[0].value, date_utils::formatMoney(5000.00));
    // The statement day is padded to two digits.
    EXPECT_EQ(full[1].value, QStringLiteral("03"));
    EXPECT_TRUE(full[2].isSet);
    // On the 4th a fixed payment day of 5 is this month's 5th, of 3 next month's 3rd.
    EXPECT_EQ(full[2].value, DateTimeExtension::formattedMonthDate(QDate(2026, 3, 5).startOfDay()));
    // Day 3 has already passed on 4 March, so the date moves on to 3 April.
    EXPECT_EQ(cells(detailTextsCard(-20, 0, 3, QStringLiteral("3")))[2].value,
              DateTimeExtension::formattedMonthDate(QDate(2026, 4, 3).startOfDay()));
    EXPECT_EQ(cells(detailTextsCard(-20, 0, 3, QStringLiteral("3")))[0].value, QStringLiteral("0.00"))
        << "a limit of 0 is set";

    // A card that uses another card's limit shows that card's limit and opens the group.
    Asset main = detailTextsCard(-100, 8000);
    // The member has a limit of 100 of its own, so showing 8000 proves that the shared card's
    // limit wins.
    Asset member = detailTextsCard(-20, 100);
    // The shared card is copied into the pointer, so changing main after this line would not
    // affect the member.
    member.creditInfo->shareAsset = std::make_shared<const Asset>(main);
    const auto shared = cells(member);
    EXPECT_EQ(shared[0].title, s.account_credit_limit_shared());
    EXPECT_EQ(shared[0].value, date_utils::formatMoney(8000.00));
    EXPECT_TRUE(shared[0].opensShared);
    Asset mainOfGroup = detailTextsCard(-100, 8000);
    // The card that provides the limit has no shared asset of its own. The shared balance is what
    // marks it as part of a group, and its cell opens the group too.
    mainOfGroup.creditInfo->shareMoney = -120;
    EXPECT_TRUE(cells(mainOfGroup)[0].opensShared);
}

TEST(AssetInOutDetailsTest, MenuRowsFollowTheGroupSums) {
    const S& s = S::current();
    StatSet incomeOnly;
    incomeOnly.addIncomeIn(30);
    incomeOnly.addTransferIn(103);
    InOutDetails d = InOutDetails::of(incomeOnly);
    // The inflow is the sum of its rows, 30 + 103 = 133.
    EXPECT_DOUBLE_EQ(d.inflow, 133);
    EXPECT_DOUBLE_EQ(d.outflow, 0);
    ASSERT_EQ(d.inflowRows.size(), 2);
    EXPECT_EQ(d.inflowRows[0].label, s.income());
    EXPECT_EQ(d.inflowRows[1].label, s.transfer_in());
    EXPECT_DOUBLE_EQ(d.inflowRows[1].amount, 103);
    // A sum of zero gives no row, yet the summary text still prints 0.00.
    EXPECT_TRUE(d.outflowRows.isEmpty());
    EXPECT_EQ(InOutDetails::outflowText(d.outflow, QString()), s.outflow() + QStringLiteral(": 0.00"));

    StatSet both;
    both.addTransferOut(100);
    both.addTransferFeeOut(2);
    // Interest is entered twice, as an outflow and as spending, but must count once: 100 + 2 + 5 =
    // 107, not 112.
    both.addZhaiwuLixiOutflow(5);
    both.addZhaiwuLixiSpend(5);
    both.addRefundIn(4);
    d = InOutDetails::of(both);
    EXPECT_DOUBLE_EQ(d.outflow, 107);
    QStringList labels;
    for (const InOutDetailRow& row : d.outflowRows) labels << row.label;
    // Rows come in a fixed order, and the interest gives one row despite its two entries.
    EXPECT_EQ(labels, (QStringList{s.transfer_out(), s.fee(), s.zhaiwu_lixi_outcome()}));
    ASSERT_EQ(d.inflowRows.size(), 1);
    // The refund of 4 goes to the inflow side and does not reduce the outflow.
    EXPECT_EQ(d.inflowRows[0].label, s.refund_inflow());

    // A group without any sums gives two empty menus.
    d = InOutDetails::of(StatSet{});
    EXPECT_TRUE(d.inflowRows.isEmpty());
    EXPECT_TRUE(d.outflowRows.isEmpty());
}
