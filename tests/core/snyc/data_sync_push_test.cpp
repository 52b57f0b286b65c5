/*
 * Exercises the push of locally stored bills to a test server, from the batches sent to the state
 * left behind. A typical test logs a user in, stores bills, runs the syncer, then compares three
 * views of the run: the requests the server recorded, the number of unsynchronised bills in the
 * database, and the counts delivered with the sync event. The syncer, event bus, account manager
 * and providers are reached through global accessors, so a test that loops over cases has to reset
 * them itself.
 */
#include <gtest/gtest.h>

#include "home/home_budget_refresh_provider.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/network/api/bill_api.h"
#include "core/network/shared_http_client.h"
#include "core/snyc/sync_test_support.h"
#include "support/qt_printers.h"

namespace synctest {
namespace {

class DataSyncPushTest : public SyncFixture {};

TEST_F(DataSyncPushTest, SendsWaitingBillsInBatchesOfAtMost200AndTenBatchesARun) {
    struct Case {
        int waiting;
        // One pair per expected request, in sending order; a request with one change and one
        // deletion counts as {1, 1}.
        std::vector<std::pair<int, int>> batches;
        int left;
    };
    // 450 bills end with a short batch: 200 + 200 + 50. With 2500, the limit of ten batches is
    // reached first: 10 * 200 = 2000 are sent and 500 stay for a later run.
    const std::vector<Case> cases = {
        {450, {{200, 0}, {200, 0}, {50, 0}}, 0},
        {2500, std::vector<std::pair<int, int>>(10, {200, 0}), 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // All cases share one test body, so the fixture's own setup does not run between them.
        // Syncer, server log, database file and collected events must each start afresh, or the
        // second case would count the bills and requests of the first.
        resetSync();
        ASSERT_TRUE(_server->reset());
        QFile::remove(_home.file(QStringLiteral("zeltoapp.db")));
        _syncEvents.clear();
        // The first element of the event's argument list is the number of bills the run settled.
        // The listener is added again after each reset; were the earlier one still registered,
        // every event would be recorded twice.
        eventBus().addListener(EventNames::billOnSyncSuccess, EventBus::makeListener([this](const QVariant& arg) {
            _syncEvents.append(arg.toList().value(0).toInt());
        }));
        login(QStringLiteral("u1"));
        storeBills(QStringLiteral("u1"), c.waiting);

        // Both counters are global, so only their difference across the run is meaningful.
        const qint64 budgetBefore = homeBudgetRefreshProvider().value();
        const int weeklyBefore = weeklyEntryParamProvider().state().refreshCount;
        ASSERT_TRUE(run(dataSyncerV2().startPush()));
        EXPECT_EQ(pushSizes(), c.batches);
        EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), c.left);
        // One event covers the whole run, not each batch: 2500 - 500 gives a single entry of 2000.
        EXPECT_EQ(_syncEvents, QList<int>{c.waiting - c.left});
        EXPECT_EQ(homeBudgetRefreshProvider().value(), budgetBefore + 1);
        EXPECT_EQ(weeklyEntryParamProvider().state().refreshCount, weeklyBefore + 1);
        EXPECT_FALSE(dataSyncerV2().isSyncing());
        EXPECT_EQ(syncStateProvider().state(), (SyncState{false, 0}));
    }
}

TEST_F(DataSyncPushTest, SendsChangesAsJsonTextAndDeletionsAsIdsEachOnlyWhenPresent) {
    const Bill changed = makeBill(11, QStringLiteral("u1"));
    const Bill deleted = makeBill(12, QStringLiteral("u1"), Bill::kStatusDeleted);
    // The change list is JSON text inside a JSON string, while the deletion list is a plain array
    // of ids. Comparing the dumped text also proves that the key of an empty list is absent.
    EXPECT_EQ(BillAPI::pushBody({changed}, {}).dump(),
              json({{"bills", {{"changelist", json::array({changed.toJson()}).dump()}}}}).dump());
    EXPECT_EQ(BillAPI::pushBody({}, {deleted}).dump(), json({{"bills", {{"dellist", json::array({12})}}}}).dump());

    // The server's answer settles both: the change is synchronised, the
    // deleted row is gone.
    login(QStringLiteral("u1"));
    BillDao().saveAll({std::make_shared<Bill>(changed), std::make_shared<Bill>(deleted)});
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    EXPECT_EQ(pushSizes(), (std::vector<std::pair<int, int>>{{1, 1}}));
    ASSERT_TRUE(BillDao().findById(11));
    EXPECT_EQ(BillDao().findById(11)->status, Bill::kStatusSynced);
    EXPECT_FALSE(BillDao().findById(12));
    EXPECT_EQ(requestsOf("bill/syncall")[0]["form"]["uid"], "u1");
}

TEST_F(DataSyncPushTest, AFailedBatchStopsTheRunAndKeepsItsBillsWaiting) {
    // An answer with code 200 is not enough to settle bills: it must also carry data, and that
    // data must not report a failed bill.
    const std::vector<std::pair<const char*, json>> failures = {
        {"refused", {{"path", "bill/syncall"}, {"ec", 500}, {"em", "busy"}}},
        {"success without data", {{"path", "bill/syncall"}, {"ec", 200}}},
        {"partly failed", {{"path", "bill/syncall"}, {"ec", 200}, {"data", {{"sync_result", {{"bill", {{"has_failed", true}}}}}}}}},
        {"dropped", {{"path", "bill/syncall"}, {"drop", true}}},
    };
    login(QStringLiteral("u1"));
    storeBills(QStringLiteral("u1"), 3);
    for (const auto& [name, script] : failures) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(_server->reset());
        ASSERT_TRUE(_server->script(script));
        _syncEvents.clear();
        // True means only that the run took place; it is returned for failed batches too. The
        // failure shows in the unchanged count of 3 and in an event carrying 0.
        ASSERT_TRUE(run(dataSyncerV2().startPush()));
        EXPECT_LE(requestsOf("bill/syncall").size(), 2u);  // a dropped connection is retried once by Qt
        EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 3);
        EXPECT_EQ(_syncEvents, QList<int>{0});
    }
    // A later push sends them.
    ASSERT_TRUE(_server->reset());
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 0);
}

// A client made while the API host was another (one where nothing listens)
// must not keep every later push there: the push reaches the current host
// and ends with the bills settled.
TEST_F(DataSyncPushTest, APushAfterTheHostMovedReachesTheCurrentHost) {
    const QByteArray current = qgetenv("ZELTO_API_HOST");
    qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
    // Reading the base URL while the variable names the other host is part of the setup, not just
    // a check: a client that kept its first host would be caught by the push below.
    ASSERT_EQ(SharedHttpClient::baseUrl(), QStringLiteral("http://127.0.0.1:9/"));
    qputenv("ZELTO_API_HOST", current);

    login(QStringLiteral("u1"));
    storeBills(QStringLiteral("u1"), 3);
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    EXPECT_EQ(requestsOf("bill/syncall").size(), 1u);
    EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 0);
    EXPECT_FALSE(dataSyncerV2().isSyncing());
    EXPECT_TRUE(SharedHttpClient::baseUrl().startsWith(QString::fromUtf8(current)));
}

TEST_F(DataSyncPushTest, AConflictingIdIsSentAgainUnderANewIdInTheSameRun) {
    // Another user holds id 77 on the server.
    login(QStringLiteral("u2"));
    storeBills(QStringLiteral("u2"), 1, 77);
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    accountManager().onLogout();

    login(QStringLiteral("u1"));
    BillDao().saveAll({std::make_shared<Bill>(makeBill(77, QStringLiteral("u1"), Bill::kStatusChanged, -1))});
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 0);
    const auto pushes = requestsOf("bill/syncall");
    // The log still includes the other user's push, so the least is three: that one, the attempt
    // with id 77, and the resend.
    ASSERT_GE(pushes.size(), 3u);
    // Two layers to unpack: the form field holds JSON text, and the change list inside it is JSON
    // text again.
    const json last = json::parse(json::parse(pushes.back()["form"]["v"].get<std::string>())["bills"]["changelist"].get<std::string>());
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NE(last[0]["id"], 77);
    // The remark still carries the old number, which shows that the same bill was sent under the
    // new id.
    EXPECT_EQ(last[0]["remark"], "lunch 77");
}

TEST_F(DataSyncPushTest, LoggedOutOrBusyRunsDoNothing) {
    EXPECT_FALSE(run(dataSyncerV2().startPush()));
    EXPECT_FALSE(run(dataSyncerV2().startSync()));
    EXPECT_TRUE(_server->requests().empty());
    EXPECT_TRUE(_syncEvents.isEmpty());

    // A user without a token is not logged in either.
    User u;
    u.id = QStringLiteral("u1");
    accountManager().onPreLogin(u, std::nullopt);
    EXPECT_FALSE(run(dataSyncerV2().startPush()));
    // Calling the pusher directly goes round the syncer's own check, so the pusher must itself
    // refuse and report 0 bills.
    EXPECT_EQ(QCoro::waitFor(dataSyncerV2().pusher().start()), 0);

    // While a push runs (held by a slow server), other runs are refused.
    login(QStringLiteral("u1"));
    storeBills(QStringLiteral("u1"), 2);
    ASSERT_TRUE(_server->script({{"path", "bill/syncall"}, {"delay_ms", 1000}}));
    auto push = dataSyncerV2().startPush();
    // Both start as true, so the test also fails if the timer callback never runs.
    bool secondPush = true, sync = true;
    // Fires 100 ms into the 1000 ms delay, while the wait below is running the event loop. That
    // wait also keeps the captured locals alive.
    QTimer::singleShot(100, [&] {
        EXPECT_TRUE(dataSyncerV2().isSyncing());
        EXPECT_EQ(syncStateProvider().state(), (SyncState{true, 0}));
        secondPush = QCoro::waitFor(dataSyncerV2().startPush());
        sync = QCoro::waitFor(dataSyncerV2().startSync());
    });
    EXPECT_TRUE(QCoro::waitFor(std::move(push)));
    EXPECT_FALSE(secondPush);
    EXPECT_FALSE(sync);
    EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 0);
}

TEST_F(DataSyncPushTest, FullSyncsAreSpacedPerUser) {
    struct Case {
        qint64 startMs;
        qint64 spacingSec;
    };
    // The required gap depends on the time of day: 10 seconds at the quiet time, 30 at the peak
    // one.
    for (const Case& c : {Case{kQuietMs, 10}, Case{kPeakMs, 30}}) {
        SCOPED_TRACE(c.spacingSec);
        resetSync();
        app_helper::resetForTests();
        _nowMs = c.startMs;
        login(QStringLiteral("u1"));
        _syncEvents.clear();
        eventBus().addListener(EventNames::billOnSyncSuccess, EventBus::makeListener([this](const QVariant& arg) {
            _syncEvents.append(arg.toList().value(0).toInt());
        }));
        EXPECT_TRUE(run(dataSyncerV2().startSync()));
        // One second short of the gap, so 9 or 29 seconds, is refused. The further second added
        // below reaches it exactly and is accepted, so neither the refused attempt nor the push in
        // between restarts the wait.
        _nowMs += (c.spacingSec - 1) * 1000;
        EXPECT_FALSE(run(dataSyncerV2().startSync()));
        // Another user has a spacing of its own.
        accountManager().onLogout();
        login(QStringLiteral("u2"));
        EXPECT_TRUE(run(dataSyncerV2().startSync()));
        accountManager().onLogout();
        login(QStringLiteral("u1"));
        // A push is never held back.
        EXPECT_TRUE(run(dataSyncerV2().startPush()));
        _nowMs += 1000;
        EXPECT_TRUE(run(dataSyncerV2().startSync()));
        // Four runs went through: two full syncs and a push for u1, and one sync for u2. Each
        // reports 0 because no bills were waiting, and the refused sync raises no event.
        EXPECT_EQ(_syncEvents, (QList<int>{0, 0, 0, 0}));
    }
}

}  // namespace
}  // namespace synctest
