/*
 * Keeps a user's accounts and bills in two places, the server and the local database, so that a
 * test can run the code under test and compare both sides afterwards. serverAsset and syncedBill
 * write to the server first and then store the local row; the other helpers read one side back.
 * API calls block until their answer is there, so a helper returns with its work done. SetUp has
 * to log in kBxUser first, because the requests are made for that user.
 */
#pragma once

// A temporary home with the database, a logged-in user, recorded toasts and
// events, and zelto-server behind ZELTO_API_HOST; helpers that put bills and
// assets on both sides.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "bean/asset.h"
#include "bean/asset_diff_params.h"
#include "bean/bill.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/bill_api.h"
#include "core/network/api/sync_api.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "support/logged_in_server_test.h"
#include "support/test_home.h"

namespace bxtest {

inline const QString kBxUser = QStringLiteral("u55");

class BxServerTest : public LoggedInServerTest {
protected:
    void SetUp() override {
        LoggedInServerTest::SetUp();
        // A fatal failure in the base only ends its own SetUp, so nothing more may run on a broken
        // setup.
        if (HasFatalFailure()) return;
        loginAs(kBxUser);
        recordEvents({EventNames::assetRefreshLocal, EventNames::billMainRefreshLocal, EventNames::billBaoxiaoChange,
                      EventNames::assetDetailChangeSingle, EventNames::billAdd, EventNames::billEdit});
    }

    // An asset made on the server and stored locally as the server holds it.
    Asset serverAsset(const QString& name, double money, const std::optional<QString>& currency = std::nullopt) {
        Asset a(kBxUser);
        a.name = name;
        a.icon = QStringLiteral("assettype_11.png");
        a.money = money;
        a.currency = currency;
        const APIResult made = QCoro::waitFor(AssetAPI().submit(kBxUser, a, std::nullopt, std::nullopt));
        EXPECT_TRUE(made.isSuccess()) << made.em.value_or(QString()).toStdString();
        // The account is looked up again by name, because the stored copy should carry the id and
        // values the server gave it. The first match wins, so names must be unique within a test.
        for (const Asset& stored : serverAssets()) {
            if (stored.name != name) continue;
            AssetDao().update(stored);
            return stored;
        }
        ADD_FAILURE() << "no asset " << name.toStdString();
        return a;
    }
    QList<Asset> serverAssets() {
        const APIResult listed = QCoro::waitFor(AssetAPI().list(kBxUser, 0));
        const auto* list = listed.dataAs<QList<Asset>>();
        // A failed listing gives an empty list, and the callers then report the account as
        // missing.
        return list ? *list : QList<Asset>();
    }
    double serverMoney(qint64 assetId) {
        for (const Asset& a : serverAssets())
            if (a.assetId == assetId) return a.money;
        ADD_FAILURE() << "no server asset " << assetId;
        return -1;
    }
    static double localMoney(qint64 assetId) {
        const auto found = AssetDao().findById(assetId);
        // A missing row gives -1 without a failure of its own; the comparison in the test has to
        // catch it.
        return found ? found->money : -1;
    }

    // A bill pushed to the server and stored locally as synchronised.
    static Bill syncedBill(const Bill& bill) {
        const APIResult pushed = QCoro::waitFor(BillAPI().syncAll(kBxUser, {bill}, {}));
        EXPECT_TRUE(pushed.isSuccess()) << pushed.em.value_or(QString()).toStdString();
        Bill stored = bill;
        // Only the local copy is marked, after the push, so that the bill does not count as
        // waiting for sync.
        stored.status = Bill::kStatusSynced;
        BillDao().update(stored);
        return stored;
    }
    // Builds the bill in memory only; pass it to syncedBill to store it. The generated id is
    // replaced by a fixed one, so that tests can name the bill later.
    static Bill makeBill(qint64 id, int type, double money, qint64 time, qint64 assetId = -1) {
        Bill b = Bill::newInstance(kBxUser, type, std::nullopt, money, time, std::nullopt);
        b.id = id;
        b.assetid = assetId;
        return b;
    }
    static Bill localBill(qint64 id) {
        const auto found = BillDao().findById(id);
        // An unknown id gives a default bill, so compare a field that would differ.
        return found ? *found : Bill();
    }
    static QList<Bill> localBillsOfType(int type) {
        QList<Bill> out;
        for (const auto& b : BillDao().listAll({QStringLiteral("userid"), QStringLiteral("type")}, {kBxUser, type}))
            out.append(*b);
        return out;
    }

    // What the next pull brings for the book: changed bills and deleted ids.
    std::pair<QList<Bill>, QList<qint64>> pulled(qint64 bookId = -1) {
        // No position is carried over from an earlier call: each pull starts with the same empty
        // state.
        const APIResult result = QCoro::waitFor(SyncApi().pull(kBxUser, bookId, Json::object(), 0, std::nullopt));
        QList<Bill> changed;
        QList<qint64> deleted;
        // A failed pull leaves both lists empty.
        if (const SyncResultPull* page = result.dataAs<SyncResultPull>()) {
            changed = page->changes.value_or(QList<Bill>());
            deleted = page->deletes.value_or(QList<qint64>());
        }
        return {changed, deleted};
    }
    // The result points into the list passed in, so that list has to outlive it.
    static const Bill* find(const QList<Bill>& bills, qint64 id) {
        for (const Bill& b : bills)
            if (b.id == id) return &b;
        return nullptr;
    }

    static void failPath(const char* path, int ec = 500) { LoggedInServerTest::failPath(path, ec, 1); }
};

}  // namespace bxtest
