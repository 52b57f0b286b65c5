#pragma once

// A temporary home with the database and the preference store, a logged-in
// user, the "Europe/Berlin" zone (with daylight saving), a fake clock,
// recorded toasts and bill events, and zelto-server behind ZELTO_API_HOST.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "account/account_manager.h"
#include "bean/saving_plan.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/toast_sink.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/api/sync_api.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "savingplan/saving_plan_providers.h"
#include "support/recording_toasts.h"
#include "support/run_events_until.h"
#include "support/server_host_test.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace savingtest {

inline const QString kSavingTestUser = QStringLiteral("u53");
// 1 June 2024, noon UTC.
inline constexpr qint64 kSavingTestNow = 1717243200000;

inline qint64 savingAt(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

class SavingServerTest : public ServerHostTest {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        ServerHostTest::SetUp();
        if (HasFatalFailure()) return;
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());
        resetEngine();
        zelto::clock::setForTests([] { return kSavingTestNow; });
        ToastSink::install(&toasts);
        User user;
        user.id = kSavingTestUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        for (const QLatin1String name : {EventNames::billMainRefreshLocal, EventNames::assetRefreshForce}) {
            eventBus().addListener(QString(name), EventBus::makeListener(
                                                      [this, name](const QVariant&) { events.append(QString(name)); }));
        }
        refreshSavingHomeProvider().addListener([this] { events.append(QStringLiteral("home")); });
    }
    void TearDown() override {
        ToastSink::install(nullptr);
        zelto::clock::setForTests({});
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
        saving_plan_providers::resetForTests();
        DBProvider::db().close();
    }

    // A plan made on the server and stored in the local table.
    SavingPlan serverPlan(SavingsMode mode, std::shared_ptr<const DepositRule> rule,
                          const QString& name = QStringLiteral("Trip")) {
        SavingPlan plan;
        plan.name = name;
        plan.mode = mode;
        plan.rule = std::move(rule);
        plan.currency = QStringLiteral("EUR");
        const APIResult made = QCoro::waitFor(SavingPlanAPI().submit(kSavingTestUser, plan));
        EXPECT_TRUE(made.isSuccess()) << made.em.value_or(QString()).toStdString();
        const SavingPlan* stored = made.dataAs<SavingPlan>();
        EXPECT_TRUE(stored);
        if (!stored) return plan;
        SavingPlanDao().insertOrReplace(*stored);
        return *stored;
    }
    SavingPlan weekly52Plan() {
        return serverPlan(SavingsMode::weekly52,
                          std::make_shared<DepositRule52Week>(1, 1, savingAt(2024, 1, 1, 9)));
    }

    // The ids the bill sync delivers for the book: changed and deleted.
    std::pair<QList<qint64>, QList<qint64>> pulledBills(qint64 bookId) {
        const APIResult result =
            QCoro::waitFor(SyncApi().pull(kSavingTestUser, bookId, Json::object(), 0, std::nullopt));
        QList<qint64> changed, deleted;
        if (const SyncResultPull* page = result.dataAs<SyncResultPull>()) {
            for (const Bill& bill : page->changes.value_or(QList<Bill>())) changed.append(bill.id);
            deleted = page->deletes.value_or(QList<qint64>());
        }
        return {changed, deleted};
    }

    QList<Json> requestsOf(const char* path) {
        QList<Json> out;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == path) out.append(r);
        return out;
    }
    // The server answers the next request to the path with this code.
    void failPath(const char* path, int ec = 500) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", ec}, {"em", "busy"}, {"times", 1}}));
    }

    ScopedTimeZone _zone{"Europe/Berlin"};
    RecordingToastSink toasts;
    QStringList events;
};

}  // namespace savingtest
