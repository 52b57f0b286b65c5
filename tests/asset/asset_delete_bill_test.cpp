// Deleting a bill on a real database file: the balances it moved come back,
// its refunds and reimbursements go with it or are unlinked from their
// source, everything sticks in one transaction or not at all, and the asset
// events go out only after the commit.
#include <gtest/gtest.h>

#include <QVariant>

#include "asset/asset_data_helper.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_test_support.h"
#include "utils/session_test_support.h"

namespace {

const QString kDelUser = QStringLiteral("u1");

// 1 and 2 are money accounts (2 in USD), 3 a debt, 4 a loan.
Asset delAsset(qint64 id, double money, int stype = Asset::kSTypeBank, std::optional<QString> currency = std::nullopt) {
    // Balance, principal and amount paid are fixed here, so each expected number further down can
    // be worked out from these values and the bill alone.
    Asset a(kDelUser);
    a.assetId = id;
    a.name = QStringLiteral("Asset %1").arg(id);
    a.money = money;
    a.stype = stype;
    a.currency = std::move(currency);
    // Only debts and loans carry loan info. The principal has the sign the account's balance has
    // in SetUp, -5000 for a debt and 5000 for a loan, and 1000 already counts as paid.
    if (stype == Asset::kSTypeDebt || stype == Asset::kSTypeLoan) {
        a.type = Asset::kTypeDebtLoan;
        LoanInfo loan;
        loan.money = stype == Asset::kSTypeDebt ? -5000 : 5000;
        loan.totalpay = 1000;
        a.loanInfo = loan;
    }
    return a;
}

Bill delBill(qint64 id, int type, double money) {
    Bill b;
    b.id = id;
    b.userid = kDelUser;
    b.type = type;
    b.money = money;
    b.time = 1700000000;
    b.status = Bill::kStatusSynced;
    return b;
}

// The source value stays 0 because the bill's own money is the source amount. The expected
// balances on the foreign account depend on the target value alone.
CurrencyExtra delCurr(const QString& ss, const QString& ts, double tv) {
    CurrencyExtra c;
    c.srcSymbol = ss;
    c.srcValue = 0;
    c.targetSymbol = ts;
    c.targetValue = tv;
    return c;
}

// Each round starts from four seeded assets and an empty event log. The log turns events into
// short strings in arrival order, so a test can compare the whole sequence at once.
class AssetDeleteBillTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // Several tests call TearDown and SetUp again inside a loop on the same fixture object.
        // Listeners left over from the previous round would log every event twice.
        EventBus::resetForTests();
        events.clear();
        _session.userId = kDelUser;
        // The assets are saved before the listeners are added, so nothing the seeding might send
        // can end up in the log.
        saveAssets({delAsset(1, 500), delAsset(2, 500, Asset::kSTypeBank, QStringLiteral("USD")),
                    delAsset(3, -3000, Asset::kSTypeDebt), delAsset(4, 3000, Asset::kSTypeLoan)});
        for (const QString& name : {QString(EventNames::assetDetailChangeSingle), QString(EventNames::assetRefreshLocal)}) {
            // The name is captured by value because the loop variable is gone by the time the
            // event arrives. A refresh is logged as its own name, a single change as the id of the
            // asset it carries, such as "asset 2".
            auto listener = EventBus::makeListener([this, name](const QVariant& arg) {
                events.append(name == EventNames::assetRefreshLocal
                                  ? name
                                  : QStringLiteral("asset %1").arg(arg.value<Asset>().assetId));
            });
            _listeners.append(listener);
            eventBus().addListener(name, listener);
        }
    }
    void TearDown() override {
        EventBus::resetForTests();
        DbFixture::TearDown();
    }
    static void saveAssets(const QList<Asset>& assets) {
        for (const Asset& a : assets) AssetDao().insertOrReplace(a);
    }
    static void saveBills(const QList<Bill>& bills) {
        for (const Bill& b : bills) BillDao().insertOrReplace(b);
    }
    // The result is dereferenced without a check, so the id must exist. That is why the worked
    // cases with the missing account 9 list a balance only for the account that is there.
    static Asset asset(qint64 id) { return *AssetDao().findById(id); }
    static double money(qint64 id) { return asset(id).money; }
    // Returns the pointer itself, so a test can tell a row that is gone from one that is only
    // marked deleted.
    static BillDao::Ptr bill(qint64 id) { return BillDao().findById(id); }

    // Marks the bill deleted in the same transaction, as the bill handler does.
    static bool deleteWithRow(const Bill& b) {
        // The callback works on a copy, so the caller's bill keeps its old status while the row
        // gets the deleted one. Apart from the status, the row is written back with the values the
        // caller passed in.
        return AssetDataHelper::deleteSingleBill(b, [b] {
            Bill deleted = b;
            deleted.status = Bill::kStatusDeleted;
            BillDao().update(deleted);
        });
    }

    QStringList events;
    FakeLoginSession _session;

private:
    QList<EventBus::Listener> _listeners;
};

// One row of the table of worked amounts. Balances are those expected after the deletion, and an
// account that is not listed is not checked.
struct WorkedAmount {
    const char* name;
    Bill bill;
    QList<std::pair<qint64, double>> balances;  // asset id, expected balance
    // Both loan values are read from the asset in the bill's assetid, so they are set only for
    // bills whose assetid is a debt or a loan. Left empty, they skip the check.
    std::optional<double> principal;            // of the bill's current asset
    std::optional<double> totalpay;
};

Bill withTransfer(Bill b, qint64 from, qint64 to, double fee = 0, std::optional<CurrencyExtra> curr = std::nullopt) {
    b.fromid = from;
    b.targetid = to;
    // A plain transfer gets no extra at all, so the table also covers bills without one. A
    // negative fee stands for a coupon.
    if (fee != 0 || curr) {
        b.extra.emplace();
        b.extra->transfee = fee;
        b.extra->curr = curr;
    }
    return b;
}

// An id of -1 means that the bill has no account in that role.
Bill withAssets(Bill b, qint64 assetId, qint64 fromId = -1, qint64 targetId = -1) {
    b.assetid = assetId;
    b.fromid = fromId;
    b.targetid = targetId;
    return b;
}

}  // namespace

TEST_F(AssetDeleteBillTest, WorkedAmountsComeBackOnTheirAssets) {
    // Accounts 1 and 2 start at 500. A transfer of 100 with a fee of 2 gives the source 500 + 100
    // + 2 = 602 and takes the target to 400. A coupon of 3 had raised the target by 103, so it
    // falls to 397 while the source gets only its 100. With a currency the target loses its own
    // amount: 500 - 700 = -200. A fee of 0.126 comes back rounded to cents, hence 600.13.
    const WorkedAmount cases[] = {
        {"transfer with a fee", withTransfer(delBill(10, Bill::kTypeTransfer, 100), 1, 2, 2), {{1, 602}, {2, 400}}},
        {"transfer with a coupon", withTransfer(delBill(10, Bill::kTypeTransfer, 100), 1, 2, -3), {{1, 600}, {2, 397}}},
        {"transfer to a foreign account",
         withTransfer(delBill(10, Bill::kTypeTransfer, 100), 1, 2, 0, delCurr("CNY", "USD", 700)), {{1, 600}, {2, -200}}},
        {"fee in cents", withTransfer(delBill(10, Bill::kTypeTransfer, 100), 1, 2, 0.126), {{1, 600.13}, {2, 400}}},
        {"credit repayment", withTransfer(delBill(10, Bill::kTypeCreditRepay, 100), 1, 2), {{1, 600}, {2, 400}}},
        {"spending", withAssets(delBill(10, Bill::kTypeSpend, 50), 1), {{1, 550}}},
        {"interest paid", withAssets(delBill(10, Bill::kTypeInterestPaid, 50), 1, 3), {{1, 550}, {3, -3000}}},
        {"income", withAssets(delBill(10, Bill::kTypeIncome, 50), 1), {{1, 450}}},
        {"reimbursable", withAssets(delBill(10, Bill::kTypeBaoxiao, 50), 1), {{1, 550}}},
        {"borrow", withAssets(delBill(10, Bill::kTypeDebtBorrow, 1000), 3, -1, 1), {{3, -2000}, {1, -500}}, -4000, 1000},
        {"lend", withAssets(delBill(10, Bill::kTypeDebtLend, 1000), 4, 1), {{4, 2000}, {1, 1500}}, 4000, 1000},
        {"repayment of a debt", withAssets(delBill(10, Bill::kTypeDebtRepay, 200), 3, 1), {{3, -3200}, {1, 700}}, -5000, 800},
        {"payment received on a loan", withAssets(delBill(10, Bill::kTypeDebtReceive, 200), 4, -1, 1),
         {{4, 3200}, {1, 300}}, 5000, 800},
        {"missing source still undoes the target", withTransfer(delBill(10, Bill::kTypeTransfer, 100), 9, 2), {{2, 400}}},
        {"missing target leaves the source undone", withTransfer(delBill(10, Bill::kTypeTransfer, 100), 1, 9), {{1, 600}}},
    };
    for (const WorkedAmount& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses bill id 10 and expects the seeded balances, so the database is rebuilt
        // first. The order keeps SetUp and TearDown paired with the calls the test framework makes
        // around the test.
        TearDown();
        SetUp();
        saveBills({c.bill});
        ASSERT_TRUE(deleteWithRow(c.bill));
        // For the debt and loan rows the same reversal works on signed balances. Undoing a
        // borrowed 1000 moves the debt from -3000 to -2000 and takes the 1000 out of account 1,
        // 500 - 1000 = -500.
        for (const auto& [id, expected] : c.balances) EXPECT_DOUBLE_EQ(money(id), expected) << "asset " << id;
        // Only borrowing and lending change the principal: -5000 becomes -4000 for the debt, 5000
        // becomes 4000 for the loan. Undoing a repayment leaves it alone.
        if (c.principal) { EXPECT_DOUBLE_EQ(*asset(c.bill.assetid).loanInfo->money, *c.principal); }
        // Repayments count against the amount paid instead, so undoing one of 200 takes it from
        // 1000 to 800.
        if (c.totalpay) { EXPECT_DOUBLE_EQ(*asset(c.bill.assetid).loanInfo->totalpay, *c.totalpay); }
        EXPECT_EQ(bill(10)->status, Bill::kStatusDeleted);
        // last() must not be called on an empty list, so this check has to stop the test first.
        ASSERT_FALSE(events.isEmpty());
        EXPECT_EQ(events.last(), QString(EventNames::assetRefreshLocal));
        // However many assets a deletion writes, there is one refresh, and it comes after the
        // single changes.
        EXPECT_EQ(events.count(QString(EventNames::assetRefreshLocal)), 1);
    }
}

TEST_F(AssetDeleteBillTest, ForeignRefundLeavesItsTargetAmountAndItsSourceLink) {
    Bill source = withAssets(delBill(100, Bill::kTypeSpend, 40), 1);
    source.extra.emplace();
    // The map goes from the refund's bill id to its amount. With one entry, removing the refund
    // empties it.
    source.extra->rfds = BillAmountMap{{101, 30}};
    // The source starts as changed rather than synced, so an unlink that reset the status would
    // show.
    source.status = Bill::kStatusChanged;
    Bill refund = withAssets(delBill(101, Bill::kTypeRefund, 30), 2);
    refund.extra.emplace();
    // This is the link back from the refund to its source, the counterpart of the map entry above.
    refund.extra->refundsid = 100;
    refund.extra->curr = delCurr("CNY", "USD", 210);
    saveBills({source, refund});

    ASSERT_TRUE(deleteWithRow(refund));
    // The refund had brought 210 in the account's own currency, so 500 - 210 = 290. Taking off the
    // bill's money of 30 would give 470.
    EXPECT_DOUBLE_EQ(money(2), 290);
    EXPECT_DOUBLE_EQ(money(1), 500);
    const BillDao::Ptr after = bill(100);
    EXPECT_FALSE(after->extra->rfds.has_value()) << "the last refund leaves no empty map";
    EXPECT_EQ(after->status, Bill::kStatusChanged) << "the source keeps its status";
    // No event names account 1: the source bill is rewritten, but its account's balance is not
    // touched.
    EXPECT_EQ(events, (QStringList{"asset 2", "asset.refresh_local"}));
}

TEST_F(AssetDeleteBillTest, SourceTakesItsRefundsAndReimbursementsWithIt) {
    // Two refunds on account 2 (read once, written once), a reimbursement on
    // account 1, and one recorded id that no longer exists.
    Bill source = withAssets(delBill(100, Bill::kTypeBaoxiao, 100), 1);
    source.extra.emplace();
    source.extra->rfds = BillAmountMap{{101, 10}, {102, 20}, {199, 5}};
    source.extra->bxs = BillAmountMap{{103, 60}};
    saveBills({source, withAssets(delBill(101, Bill::kTypeRefund, 10), 2), withAssets(delBill(102, Bill::kTypeRefund, 20), 2),
               withAssets(delBill(103, Bill::kTypeBaoxiaoed, 60), 1)});

    ASSERT_TRUE(deleteWithRow(source));
    // The source's spending of 100 returns and the reimbursement of 60 is taken back, both on
    // account 1, which ends at 540.
    EXPECT_DOUBLE_EQ(money(1), 500 + 100 - 60);
    // Both refunds come off the same account: 500 - 10 - 20 = 470. If each started from its own
    // copy of the account, the later write would lose the earlier one. The 5 recorded for the
    // missing id 199 moves nothing.
    EXPECT_DOUBLE_EQ(money(2), 470);
    for (qint64 id : {101, 102, 103}) {
        // Marked for the push, so that no pull brings the refund back.
        ASSERT_NE(bill(id), nullptr) << id;
        EXPECT_EQ(bill(id)->status, Bill::kStatusDeleted) << id;
    }
    // Account 2 appears once because its two refunds share a write. Account 1 appears twice
    // because the spending and the reimbursement are separate steps.
    EXPECT_EQ(events, (QStringList{"asset 1", "asset 2", "asset 1", "asset.refresh_local"}));
}

TEST_F(AssetDeleteBillTest, LegacyRefundLinkCountsOnlyWithoutRefundMap) {
    for (bool withMap : {false, true}) {
        SCOPED_TRACE(withMap ? "map and legacy link" : "legacy link only");
        TearDown();
        SetUp();
        Bill source = withAssets(delBill(100, Bill::kTypeSpend, 100), 1);
        source.extra.emplace();
        // The older form of the link holds one refund as an id and an amount, where the map can
        // hold several.
        source.extra->refundid = 101;
        source.extra->refundv = 15;
        if (withMap) source.extra->rfds = BillAmountMap{{102, 20}};
        // Both refunds exist in both rounds, so the one that is not followed can be seen to stay
        // as it was.
        saveBills({source, withAssets(delBill(101, Bill::kTypeRefund, 15), 2),
                   withAssets(delBill(102, Bill::kTypeRefund, 20), 2)});
        ASSERT_TRUE(deleteWithRow(source));
        EXPECT_EQ(bill(101)->status == Bill::kStatusDeleted, !withMap);
        EXPECT_EQ(bill(102)->status == Bill::kStatusDeleted, withMap);
        // With the map only refund 102 is undone, 500 - 20 = 480. Without it only refund 101 is,
        // 500 - 15 = 485.
        EXPECT_DOUBLE_EQ(money(2), withMap ? 480 : 485);
    }
}

TEST_F(AssetDeleteBillTest, LegacyReimbursementToTheSameAccountIsWrittenUnchanged) {
    // The bill is spent from account 1 and reimbursed to account 1, with the target id naming the
    // receiving account and no separate reimbursement bill.
    Bill b = withAssets(delBill(10, Bill::kTypeBaoxiao, 80), 1, -1, 1);
    b.extra.emplace();
    b.extra->baoxiaoed = 1;
    saveBills({b});
    ASSERT_TRUE(deleteWithRow(b));
    // The 80 returned and the 80 taken back must meet on the same balance. Working on two copies
    // would end at 580 or 420, depending on which was written last.
    EXPECT_DOUBLE_EQ(money(1), 500);
    EXPECT_EQ(events, (QStringList{"asset 1", "asset.refresh_local"}));

    // Reimbursed to another account: the spending account gets the money
    // back and the receiving account gives it up.
    events.clear();
    Bill other = withAssets(delBill(11, Bill::kTypeBaoxiao, 80), 1, -1, 2);
    other.extra.emplace();
    other.extra->baoxiaoed = 1;
    saveBills({other});
    ASSERT_TRUE(deleteWithRow(other));
    EXPECT_DOUBLE_EQ(money(1), 580);
    EXPECT_DOUBLE_EQ(money(2), 420);
    // The receiving account is announced before the spending account.
    EXPECT_EQ(events, (QStringList{"asset 2", "asset 1", "asset.refresh_local"}));
}

TEST_F(AssetDeleteBillTest, ReimbursementUnlinksFromItsSourceAndKeepsALegacyRefund) {
    Bill source = withAssets(delBill(100, Bill::kTypeBaoxiao, 100), 1);
    source.extra.emplace();
    // Two reimbursements are recorded so that the map survives the removal of one. Entry 104 needs
    // no row of its own, as only the link is checked.
    source.extra->bxs = BillAmountMap{{103, 60}, {104, 10}};
    source.extra->refundid = 105;
    source.extra->refundv = 5;
    Bill received = withAssets(delBill(103, Bill::kTypeBaoxiaoed, 60), 1);
    received.extra.emplace();
    received.extra->bxsid = 100;
    saveBills({source, received});
    ASSERT_TRUE(deleteWithRow(received));
    const BillDao::Ptr after = bill(100);
    EXPECT_EQ(*after->extra->bxs, (BillAmountMap{{104, 10}}));
    EXPECT_EQ(after->extra->refundid, 105) << "a reimbursement is not the legacy refund";
    // Only the received 60 is taken back. The source is still a valid bill, so its own 100 stays
    // spent.
    EXPECT_DOUBLE_EQ(money(1), 440);
}

TEST_F(AssetDeleteBillTest, LegacyRefundLinkClearsOnlyForThatRefund) {
    struct Case {
        const char* name;
        qint64 deletedId;
        bool cleared;
    };
    // Both refunds point back to source 100, so the back link alone cannot decide. The source's
    // stored refund id has to match the deleted bill.
    for (const Case& c : {Case{"the linked refund", 105, true}, Case{"another refund of the source", 106, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Bill source = withAssets(delBill(100, Bill::kTypeSpend, 100), 1);
        source.extra.emplace();
        source.extra->refundid = 105;
        source.extra->refundv = 5;
        Bill refund = withAssets(delBill(c.deletedId, Bill::kTypeRefund, 5), 1);
        refund.extra.emplace();
        refund.extra->refundsid = 100;
        saveBills({source, refund});
        ASSERT_TRUE(deleteWithRow(refund));
        const BillDao::Ptr after = bill(100);
        // A cleared link is an id of -1, and its amount may be either unset or 0.
        EXPECT_EQ(after->extra->refundid, c.cleared ? -1 : 105);
        EXPECT_DOUBLE_EQ(after->extra->refundv.value_or(0), c.cleared ? 0 : 5);
    }
}

TEST_F(AssetDeleteBillTest, DeletedRepaymentLeavesTheCardAtItsNewestRemainingRepayment) {
    Asset card = delAsset(5, -800, Asset::kSTypeCreditBank);
    // The card's last payment time matches the newest repayment below, the one deleted first.
    card.lastPayTime = 1700003000;
    saveAssets({card});
    Bill older = withTransfer(delBill(20, Bill::kTypeCreditRepay, 100), 1, 5);
    older.time = 1700001000;
    Bill gone = withTransfer(delBill(21, Bill::kTypeCreditRepay, 100), 1, 5);
    gone.time = 1700002000;
    gone.status = Bill::kStatusDeleted;
    Bill newest = withTransfer(delBill(22, Bill::kTypeCreditRepay, 100), 1, 5);
    newest.time = 1700003000;
    // The four times differ so that each wrong choice gives its own value: counting the deleted
    // repayment would give 1700002000, counting this transfer 1700002500.
    Bill elsewhere = withTransfer(delBill(23, Bill::kTypeTransfer, 100), 1, 5);
    elsewhere.time = 1700002500;
    saveBills({older, gone, newest, elsewhere});

    ASSERT_TRUE(deleteWithRow(newest));
    EXPECT_EQ(asset(5).lastPayTime.value_or(-1), 1700001000) << "deleted bills and plain transfers do not count";
    EXPECT_DOUBLE_EQ(money(5), -900);
    ASSERT_TRUE(deleteWithRow(older));
    // Both repayments deleted here now have the deleted status, and no other counts, so the time
    // falls back to unset.
    EXPECT_EQ(asset(5).lastPayTime.value_or(-1), -1);
}

TEST_F(AssetDeleteBillTest, PackAndUnknownTypesOnlyRefresh) {
    for (int type : {Bill::kTypeBaoxiaoPack, 8, 30}) {
        events.clear();
        // The database is not rebuilt in this loop, so the type is added to the id to keep the
        // rows apart.
        Bill b = withAssets(delBill(10 + type, type, 50), 1);
        saveBills({b});
        ASSERT_TRUE(deleteWithRow(b));
        EXPECT_EQ(events, QStringList{"asset.refresh_local"}) << type;
        EXPECT_DOUBLE_EQ(money(1), 500);
    }
}

TEST_F(AssetDeleteBillTest, LoggedOutMarksTheBillButLeavesTheAssets) {
    // The user is cleared only after SetUp has stored the assets, so they exist and are left alone
    // just because nobody is logged in. The callback still runs and the deletion still reports
    // success.
    _session.userId.clear();
    Bill b = withAssets(delBill(10, Bill::kTypeSpend, 50), 1);
    saveBills({b});
    ASSERT_TRUE(deleteWithRow(b));
    EXPECT_EQ(bill(10)->status, Bill::kStatusDeleted);
    EXPECT_DOUBLE_EQ(money(1), 500);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(AssetDeleteBillTest, FailedWriteChangesNothingAndAnnouncesNothing) {
    Bill source = withTransfer(delBill(10, Bill::kTypeTransfer, 100), 1, 2, 2);
    saveBills({source});
    // The target's write fails after the bill row and the source were written.
    dbtest::exec(dbPath(), QStringLiteral("CREATE TRIGGER fail_target BEFORE UPDATE ON user_asset WHEN NEW.id = 2 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                                          "CREATE TRIGGER fail_target_insert BEFORE INSERT ON user_asset WHEN NEW.id = 2 "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    EXPECT_FALSE(deleteWithRow(source));
    EXPECT_EQ(bill(10)->status, Bill::kStatusSynced);
    // Had the source's write stuck, account 1 would hold 602.
    EXPECT_DOUBLE_EQ(money(1), 500);
    EXPECT_DOUBLE_EQ(money(2), 500);
    EXPECT_TRUE(events.isEmpty());
}
