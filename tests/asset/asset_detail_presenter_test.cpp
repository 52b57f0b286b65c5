// The asset detail base on a real database file: which bills it lists
// (transfers both ways, never deleted ones), which grouped list each kind of
// asset gets, which events reload it (its own asset only), and the
// installment plans kept when a newer copy of the asset arrives.
#include <gtest/gtest.h>

#include <QVariant>

#include "asset/asset_detail_presenter_impl.h"
#include "core/eventbus/event_names.h"
#include "currency/currency_test_support.h"
#include "database/bill_dao.h"

namespace {

// Assets and bills here belong to the same user as the base fixture's.
const QString kDetailUser = currencytest::kCurrencyTestUser;

class AssetDetailPresenterTest : public currencytest::CurrencyServerTest {
protected:
    static Asset asset(qint64 id, int type) {
        Asset a(kDetailUser);
        a.assetId = id;
        a.name = QStringLiteral("A%1").arg(id);
        a.type = type;
        // A credit asset gets a statement day here, while the other types have no credit info.
        if (type == Asset::kTypeCredit) {
            CreditInfo credit;
            credit.statedate = 5;
            a.creditInfo = credit;
        }
        return a;
    }
    static Bill bill(qint64 id, qint64 assetId, qint64 from, qint64 target, int status, qint64 time) {
        // The source id picks the type: 0 or above makes a transfer, below that a spending.
        // Callers pass -1 for the roles a bill does not use.
        Bill b = Bill::newInstance(kDetailUser, from >= 0 ? Bill::kTypeTransfer : Bill::kTypeSpend, std::nullopt, 1, time, std::nullopt);
        b.id = id;
        b.assetid = assetId;
        b.fromid = from;
        b.targetid = target;
        b.status = status;
        // The bill is stored at once, so tests can call this for its effect and ignore the result.
        BillDao().insertOrReplace(b);
        return b;
    }
};

TEST_F(AssetDetailPresenterTest, ListsTheAssetsBillsInItsGroupedList) {
    // The three bills to be listed lie about 35 days apart, so no two share a month. Bill 4 would
    // be the newest of asset 7 but is deleted, and bill 5 belongs to asset 9.
    bill(1, 7, -1, -1, Bill::kStatusSynced, 1717000000);
    bill(2, -1, 7, 8, Bill::kStatusChanged, 1714000000);  // out of the asset
    bill(3, -1, 8, 7, Bill::kStatusSynced, 1711000000);   // into it
    bill(4, 7, -1, -1, Bill::kStatusDeleted, 1717000100);
    bill(5, 9, -1, -1, Bill::kStatusSynced, 1717000200);
    struct Case {
        int type;
        AbsAssetDetailState::Kind kind;
        bool collapsible;
    };
    const Case cases[] = {{Asset::kTypeMoney, AbsAssetDetailState::Kind::Common, true},
                          {Asset::kTypeCredit, AbsAssetDetailState::Kind::Credit, true},
                          {Asset::kTypeDebtLoan, AbsAssetDetailState::Kind::Debt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        AbsAssetDetailState presenter(asset(7, c.type));
        EXPECT_EQ(presenter.kind(), c.kind);
        // The list is read only after this call, which loads the bills from the database.
        presenter.doRefresh();
        QList<qint64> ids;
        for (const Bill& b : presenter.billList().bills()) ids.append(b.id);
        // The order counts too: newest first, across the groups.
        EXPECT_EQ(ids, (QList<qint64>{1, 2, 3}));
        EXPECT_EQ(presenter.billList().collapseEnabled, c.collapsible);
    }
}

TEST_F(AssetDetailPresenterTest, ReloadsForItsOwnAssetOnly) {
    Asset card = asset(7, Asset::kTypeCredit);
    Installment plan;
    plan.dataId = 1;
    // Only the presenter's first copy has a plan. The newer copy below is built without any, which
    // the last checks rely on.
    card.installmentList = QList<Installment>{plan};
    AbsAssetDetailState presenter(card);
    Asset other = asset(8, Asset::kTypeCredit);
    Asset newer = asset(7, Asset::kTypeCredit);
    newer.name = QStringLiteral("Renamed");
    newer.money = -40;
    struct Case {
        const char* name;
        QLatin1String event;
        QVariant argument;
        bool reload;
    };
    // An event without an asset is treated differently by name: a single change then reloads,
    // since it may concern this asset, while a submit does not.
    const Case cases[] = {
        {"submit of another asset", EventNames::assetSubmit, QVariant::fromValue(other), false},
        {"change of another asset", EventNames::assetDetailChangeSingle, QVariant::fromValue(other), false},
        {"change without asset", EventNames::assetDetailChangeSingle, QVariant(), true},
        {"submit without asset", EventNames::assetSubmit, QVariant(), false},
        {"bill added", EventNames::billAdd, QVariant(), true},
        {"bill edited", EventNames::billEdit, QVariant(), true},
        {"bill deleted", EventNames::billDelete, QVariant(), true},
        {"sync", EventNames::billOnSyncSuccess, QVariant(), true},
        {"a newer copy", EventNames::assetSubmit, QVariant::fromValue(newer), true},
    };
    // All rows run against one presenter, so state carries over. The newer copy comes last, and
    // the checks after the loop see what it left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(presenter.onEvent(c.event, c.argument), c.reload);
    }
    EXPECT_EQ(presenter.asset().name, QStringLiteral("Renamed"));
    EXPECT_DOUBLE_EQ(presenter.asset().money, -40);
    // The name and balance come from the newer copy, but the plan list it lacks is kept from the
    // old one. The assert guards the dereference below.
    ASSERT_TRUE(presenter.asset().installmentList.has_value());
    EXPECT_EQ(presenter.asset().installmentList->size(), 1);
}

}  // namespace
