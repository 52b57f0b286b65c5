// The debt and loan rules on a real database file: what a borrowing,
// lending, repayment, collection or interest bill does to the debt and to
// the money account, the bills' descriptions, and the local removal of a
// deleted asset with its bills in one transaction.
#include <gtest/gtest.h>

#include "asset/asset_data_helper.h"
#include "bean/bill.h"
#include "core/database/sqlite_connection.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/base_dao.h"
#include "database/bill_dao.h"

namespace {

// Owner of the rows built by the helpers below, and the user whose bills and assets the deletion
// tests work on.
const QString kDebtUser = currencytest::kCurrencyTestUser;

// The name carries the id, so account 1 is Acc1; the description test relies on that form.
Asset debtAccount(qint64 id, double money) {
    Asset a(kDebtUser);
    a.assetId = id;
    a.name = QStringLiteral("Acc%1").arg(id);
    a.money = money;
    return a;
}

// In the tables stype 51 goes with debts the user owes, held as negative balances, and 52 with
// money lent, held as positive ones. Principal and paid total stay optional so that a row can
// leave them out.
Asset debtOf(int stype, double money, std::optional<double> principal, std::optional<double> totalpay) {
    Asset a(kDebtUser);
    a.assetId = 50;
    a.name = QStringLiteral("Debt");
    a.type = Asset::kTypeDebtLoan;
    a.stype = stype;
    a.money = money;
    LoanInfo loan;
    loan.money = principal;
    loan.totalpay = totalpay;
    a.loanInfo = loan;
    return a;
}

class AssetDebtRulesTest : public currencytest::CurrencyServerTest {};

// Repayments and collections move the balance and the paid total but not the principal: -1000
// becomes -970 with 30 paid. Borrowing and lending move balance and principal together: lending
// 100 more turns 460 and 500 into 560 and 600.
TEST_F(AssetDebtRulesTest, DebtAssetTable) {
    struct Case {
        const char* name;
        int type;
        // The amount the bill had before an edit, 0 for a new one. It is taken back first: -600 +
        // 100 - 80 = -580.
        double money, previous;
        Asset debt;
        double balance, principal, totalpay;
    };
    const Case cases[] = {
        {"repay 30", Bill::kTypeDebtRepay, 30, 0, debtOf(51, -1000, -1000, 0), -970, -1000, 30},
        {"collect 30", Bill::kTypeDebtReceive, 30, 0, debtOf(52, 1000, 1000, 0), 970, 1000, 30},
        {"collect entered as -30", Bill::kTypeDebtReceive, -30, 0, debtOf(52, 1000, 1000, 0), 970, 1000, 30},
        {"borrow 100 more", Bill::kTypeDebtBorrow, 100, 0, debtOf(51, -500, -500, 0), -600, -600, 0},
        {"borrow edited 100 to 80", Bill::kTypeDebtBorrow, 80, 100, debtOf(51, -600, -600, 0), -580, -580, 0},
        {"lend 100 with 40 collected", Bill::kTypeDebtLend, 100, 0, debtOf(52, 460, 500, 40), 560, 600, 40},
        {"loan data without amounts", Bill::kTypeDebtLend, 100, 0, debtOf(52, 0, std::nullopt, std::nullopt), 100, 100, 0},
        {"interest leaves the debt", Bill::kTypeInterestPaid, 5, 0, debtOf(51, -1000, -1000, 0), -1000, -1000, 0},
        {"rounding of cents", Bill::kTypeDebtRepay, 0.1, 0, debtOf(51, -0.3, -0.3, 0.1), -0.2, -0.3, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call changes the asset through the pointer, so it works on a copy and the table row
        // stays as written.
        Asset debt = c.debt;
        AssetDataHelper::handleDebtCurrentAssetData(c.type, c.money, &debt, c.previous);
        EXPECT_DOUBLE_EQ(debt.money, c.balance);
        // Absent amounts count as 0. The row without loan amounts starts from there and ends with
        // a principal of 100.
        EXPECT_DOUBLE_EQ(debt.loanInfo->money.value_or(0), c.principal);
        EXPECT_DOUBLE_EQ(debt.loanInfo->totalpay.value_or(0), c.totalpay);
    }
    AssetDataHelper::handleDebtCurrentAssetData(Bill::kTypeDebtRepay, 1, nullptr, 0);  // no asset: nothing
}

// Interest moves with the main amount: a repayment takes 30 + 2 from 500 and leaves 468, a
// collection adds them and gives 532. When an edited bill changes its account, the old one gets
// its amount back: 500 - 100 = 400 for a borrowing, while the new one takes the full 150.
TEST_F(AssetDebtRulesTest, MoneyAccountTableStoresEachAccount) {
    struct Case {
        const char* name;
        int type;
        double money, interest, previous;
        bool sameAccount, withPrevious;
        double account, previousAccount;
    };
    const Case cases[] = {
        {"repay 30 with 2 interest", Bill::kTypeDebtRepay, 30, 2, 0, false, false, 468, 500},
        {"collect 30 with 2 interest", Bill::kTypeDebtReceive, 30, 2, 0, false, false, 532, 500},
        {"collect -30 counts 30", Bill::kTypeDebtReceive, -30, 0, 0, false, false, 530, 500},
        {"borrow 100", Bill::kTypeDebtBorrow, 100, 0, 0, false, false, 600, 500},
        {"borrow edited 100 to 150, same account", Bill::kTypeDebtBorrow, 150, 0, 100, true, true, 550, 550},
        {"borrow edited 100 to 80, same account", Bill::kTypeDebtBorrow, 80, 0, 100, true, true, 480, 480},
        {"borrow moved to another account", Bill::kTypeDebtBorrow, 150, 0, 100, false, true, 650, 400},
        {"lend moved to another account", Bill::kTypeDebtLend, 150, 0, 100, false, true, 350, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Asset account = debtAccount(1, 500);
        // For the same account this is a second object with the same id. The edit must land once
        // on the one row: 500 - 100 + 150 = 550.
        Asset previous = c.sameAccount ? debtAccount(1, 500) : debtAccount(2, 500);
        // Writes both rows afresh, because the round before has changed their balances.
        AssetDao().update(account);
        AssetDao().update(debtAccount(2, 500));
        AssetDataHelper::handleDebtAboutAssetData(c.type, c.money, c.interest, &account, c.withPrevious ? &previous : nullptr,
                                                  c.previous);
        // Reads the row back from the database, so a change made just to the object in memory
        // would not pass.
        EXPECT_DOUBLE_EQ(AssetDao().findById(1)->money, c.account);
        // With the same account this looks at row 1 again, which is why both result columns are
        // equal in those rows.
        EXPECT_DOUBLE_EQ(AssetDao().findById(c.sameAccount ? 1 : 2)->money, c.previousAccount);
    }
}

// The arrow follows the money: types 4 and 6 run from the debt to the account, 7 and 9 the other
// way. Types 10 and 11 name the account alone.
TEST_F(AssetDebtRulesTest, Descriptions) {
    const Asset debt = debtOf(51, 0, 0, 0);
    const Asset account = debtAccount(1, 0);
    const std::pair<int, const char*> cases[] = {{4, "Debt->Acc1"}, {6, "Debt->Acc1"}, {7, "Acc1->Debt"},
                                                 {9, "Acc1->Debt"}, {10, "Acc1"},       {11, "Acc1"}};
    for (const auto& [type, text] : cases) {
        Bill bill;
        bill.type = type;
        AssetDataHelper::handleDebtBillDesc(bill, &debt, &account);
        EXPECT_EQ(bill.descinfo.value_or(QString()), QString::fromLatin1(text)) << type;
    }
    // The type is left at its default, which is not a debt type, so no description is written.
    Bill spend;
    AssetDataHelper::handleDebtBillDesc(spend, &debt, &account);
    EXPECT_FALSE(spend.descinfo);
    // Type 6 needs both names; without the account the description stays unset and is not half
    // filled.
    Bill orphan;
    orphan.type = 6;
    AssetDataHelper::handleDebtBillDesc(orphan, &debt, nullptr);
    EXPECT_FALSE(orphan.descinfo);
}

// Builds small bills that refer to assets through three fields and lists what a deletion leaves of
// them.
class AssetDeleteCascadeTest : public currencytest::CurrencyServerTest {
protected:
    // The value -1 means that the field names no asset, and detaching a bill writes the same value
    // back.
    static Bill cascadeBill(qint64 id, int type, qint64 assetid, qint64 fromid = -1, qint64 targetid = -1,
                            int status = Bill::kStatusSynced) {
        Bill b;
        b.id = id;
        b.userid = kDebtUser;
        b.type = type;
        b.money = 10;
        b.time = 1700000000 + id;
        b.assetid = assetid;
        b.fromid = fromid;
        b.targetid = targetid;
        b.status = status;
        return b;
    }
    // Each bill left: "id:assetid/fromid/targetid".
    static QStringList left() {
        QStringList out;
        // Lists this user's bills of any status, so bill 10, already marked as deleted, still
        // shows up in the result.
        for (const BillDao::Ptr& b : BillDao().listAll({QStringLiteral("userid")}, {kDebtUser}))
            out << QStringLiteral("%1:%2/%3/%4").arg(b->id).arg(b->assetid).arg(b->fromid).arg(b->targetid);
        // Sorted as text, not by number, so "10:" comes before "3:" in the expected lists.
        out.sort();
        return out;
    }
};

// Which field names the asset is not enough to decide: in a borrowing assetid is the debt and
// targetid the account, while for interest assetid is the account and fromid the debt. So X in
// assetid deletes bill 5 but merely detaches bill 7.
TEST_F(AssetDeleteCascadeTest, DeletesWhatMovesThroughTheAssetAndDetachesTheRest) {
    const qint64 x = 7;
    AssetDao().update(debtAccount(x, 100));
    AssetDao().update(debtAccount(8, 100));
    const QList<Bill> bills = {
        cascadeBill(1, Bill::kTypeTransfer, -1, 8, x),          // transfer into X: deleted
        cascadeBill(2, Bill::kTypeCreditRepay, -1, x, 8),       // repayment from X: deleted
        cascadeBill(3, Bill::kTypeSpend, x),                    // spending: kept, detached
        cascadeBill(4, Bill::kTypeIncome, x, -1, x),            // income naming X twice: both cleared
        cascadeBill(5, Bill::kTypeDebtBorrow, x, -1, 8),        // X is the debt of a borrowing: deleted
        cascadeBill(6, Bill::kTypeDebtBorrow, 9, -1, x),        // X is the account of a borrowing: kept
        cascadeBill(7, Bill::kTypeInterestPaid, x, 9),          // X is the interest's account: kept
        cascadeBill(8, Bill::kTypeInterestPaid, 8, x),          // X is the interest's debt: deleted
        cascadeBill(9, Bill::kTypeSpend, 8),                    // another asset: untouched
        cascadeBill(10, Bill::kTypeSpend, x, -1, -1, Bill::kStatusDeleted),  // already deleted: untouched
    };
    for (const Bill& b : bills) BillDao().insertOrReplace(b);
    // Has the same shape as bill 1 but another owner, so it must survive with its reference to X.
    Bill other = cascadeBill(11, Bill::kTypeTransfer, -1, 8, x);
    other.userid = QStringLiteral("someone else");
    BillDao().insertOrReplace(other);

    ASSERT_TRUE(AssetDataHelper().deleteAsset(kDebtUser, x));
    // Bills 1, 2, 5 and 8 are gone. Bills 3, 4, 6 and 7 lose just the fields that named X; bill 7
    // keeps its debt 9.
    EXPECT_EQ(left(), (QStringList{"10:7/-1/-1", "3:-1/-1/-1", "4:-1/-1/-1", "6:9/-1/-1", "7:-1/9/-1", "9:8/-1/-1"}));
    EXPECT_EQ(AssetDao().findById(x), nullptr);
    EXPECT_NE(AssetDao().findById(8), nullptr);
    EXPECT_EQ(BillDao().findById(11)->targetid, x);
}

// A trigger makes the update of assetid fail, which the spending bill needs in order to be
// detached. The deletions made before it must then be rolled back.
TEST_F(AssetDeleteCascadeTest, AFailureMidWayChangesNothing) {
    const qint64 x = 7;
    AssetDao().update(debtAccount(x, 100));
    BillDao().insertOrReplace(cascadeBill(1, Bill::kTypeTransfer, -1, 8, x));
    BillDao().insertOrReplace(cascadeBill(2, Bill::kTypeSpend, x));
    // The detaching step fails after the asset row and the transfer went.
    BaseDaoCore::database().exec(QStringLiteral(
        "CREATE TRIGGER fail_detach BEFORE UPDATE OF assetid ON user_bill BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_FALSE(AssetDataHelper().deleteAsset(kDebtUser, x));
    EXPECT_NE(AssetDao().findById(x), nullptr);
    // The transfer is back with both references and the spending bill still names X, so neither
    // step left a trace.
    EXPECT_EQ(left(), (QStringList{"1:-1/8/7", "2:7/-1/-1"}));
}

}  // namespace
