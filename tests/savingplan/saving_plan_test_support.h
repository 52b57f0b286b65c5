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

#include "bean/saving_plan.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/api/sync_api.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/saving_plan_dao.h"
#include "database/saving_transaction_dao.h"
#include "savingplan/saving_plan_providers.h"
#include "support/run_events_until.h"
#include "support/logged_in_server_test.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace savingtest {

inline const QString kSavingTestUser = QStringLiteral("u53");
// 1 June 2024, noon UTC.
inline constexpr qint64 kSavingTestNow = 1717243200000;

inline qint64 savingAt(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

class SavingServerTest : public LoggedInServerTest {
protected:
    void SetUp() override {
        LoggedInServerTest::SetUp();
        if (HasFatalFailure()) return;
        saving_plan_providers::resetForTests();
        zelto::clock::setForTests([] { return kSavingTestNow; });
        loginAs(kSavingTestUser);
        recordEvents({EventNames::billMainRefreshLocal, EventNames::assetRefreshForce});
        refreshSavingHomeProvider().addListener([this] { events.append(QStringLiteral("home")); });
    }
    void TearDown() override {
        LoggedInServerTest::TearDown();
        saving_plan_providers::resetForTests();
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

    // The server answers the next request to the path with this code.
    static void failPath(const char* path, int ec = 500) { LoggedInServerTest::failPath(path, ec, 1); }

    ScopedTimeZone _zone{"Europe/Berlin"};
};

}  // namespace savingtest
