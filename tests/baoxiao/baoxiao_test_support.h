#pragma once

// A temporary home with the database, a logged-in user, recorded toasts and
// events, and zelto-server behind ZELTO_API_HOST; helpers that put bills and
// assets on both sides.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/asset.h"
#include "bean/asset_diff_params.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/bill_api.h"
#include "core/network/api/sync_api.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_host_test.h"
#include "support/test_home.h"

namespace bxtest {

inline const QString kBxUser = QStringLiteral("u55");

class BxServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        ToastSink::install(&toasts);
        User user;
        user.id = kBxUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        for (const QLatin1String name : {EventNames::assetRefreshLocal, EventNames::billMainRefreshLocal,
                                         EventNames::billBaoxiaoChange, EventNames::assetDetailChangeSingle,
                                         EventNames::billAdd, EventNames::billEdit}) {
            eventBus().addListener(QString(name), EventBus::makeListener(
                                                      [this, name](const QVariant&) { events.append(QString(name)); }));
        }
    }
    void TearDown() override {
        ToastSink::install(nullptr);
        resetEngine();
        qunsetenv("ZELTO_API_HOST");
        ServerHostTest::TearDown();
    }
    static void resetEngine() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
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
        return found ? found->money : -1;
    }

    // A bill pushed to the server and stored locally as synchronised.
    static Bill syncedBill(const Bill& bill) {
        const APIResult pushed = QCoro::waitFor(BillAPI().syncAll(kBxUser, {bill}, {}));
        EXPECT_TRUE(pushed.isSuccess()) << pushed.em.value_or(QString()).toStdString();
        Bill stored = bill;
        stored.status = Bill::kStatusSynced;
        BillDao().update(stored);
        return stored;
    }
    static Bill makeBill(qint64 id, int type, double money, qint64 time, qint64 assetId = -1) {
        Bill b = Bill::newInstance(kBxUser, type, std::nullopt, money, time, std::nullopt);
        b.id = id;
        b.assetid = assetId;
        return b;
    }
    static Bill localBill(qint64 id) {
        const auto found = BillDao().findById(id);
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
        const APIResult result = QCoro::waitFor(SyncApi().pull(kBxUser, bookId, Json::object(), 0, std::nullopt));
        QList<Bill> changed;
        QList<qint64> deleted;
        if (const SyncResultPull* page = result.dataAs<SyncResultPull>()) {
            changed = page->changes.value_or(QList<Bill>());
            deleted = page->deletes.value_or(QList<qint64>());
        }
        return {changed, deleted};
    }
    static const Bill* find(const QList<Bill>& bills, qint64 id) {
        for (const Bill& b : bills)
            if (b.id == id) return &b;
        return nullptr;
    }

    QList<Json> requestsOf(const char* path) {
        QList<Json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    void failPath(const char* path, int ec = 500) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", ec}, {"em", "busy"}, {"times", 1}}));
    }

    RecordingToastSink toasts;
    QStringList events;
};

}  // namespace bxtest
