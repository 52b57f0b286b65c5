#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <csignal>

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_page_cache_limit.h"
#include "core/kv/kv.h"
#include "core/network/common_request.h"
#include "database/tag_dao.h"
#include "core/snyc/sync_test_support.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_signing.h"

inline void PrintTo(const SyncState& state, std::ostream* os) {
    *os << "{" << (state.isSyncing ? "syncing" : "idle") << ", " << state.count << "}";
}

namespace synctest {
namespace {

class DataSyncPullTest : public SyncFixture {
protected:
    // A new empty database for the same user, as on a second device.
    void freshDevice(const QString& userId) {
        resetSync();
        listenForSyncEvents();
        QFile::remove(_home.file(QStringLiteral("zeltoapp.db")));
        KV::removeUser(QStringLiteral("syncbook_times_v3"));
        login(userId);
        KV::removeUser(QStringLiteral("syncbook_times_v3"));
        dataSyncerV2().dataPuller().setFirstPullPause(0, 2);
        _nowMs += 60000;
    }
    std::optional<QString> storedTimes() { return KV::getUserString(QStringLiteral("syncbook_times_v3")); }

    // Puts `count` bills of the user on the server as another device's
    // pushes would, ids from firstId on, every third in book 3.
    static void putOnServer(const QString& userId, int count, qint64 firstId) {
        constexpr int kPerRequest = 5000;
        for (int start = 0; start < count; start += kPerRequest) {
            json bills = json::array();
            for (int i = start; i < std::min(count, start + kPerRequest); ++i)
                bills.push_back(makeBill(firstId + i, userId, Bill::kStatusChanged, i % 3 == 0 ? 3 : -1).toJson());
            pushOnServer(userId, bills, json::array());
        }
    }
    static void pushOnServer(const QString& userId, const json& changes, const json& deletes) {
        json set = json::object();
        if (!changes.empty()) set["changelist"] = changes.dump();
        if (!deletes.empty()) set["dellist"] = deletes;
        const QByteArray body = "uid=" + QUrl::toPercentEncoding(userId) + "&v=" +
                                QUrl::toPercentEncoding(QString::fromStdString(json{{"bills", set}}.dump()));
        const auto reply = _server->call("POST", QStringLiteral("bill/syncall"), body, test_signing::signedHeaders("bill", "syncall"));
        ASSERT_EQ(json::parse(reply.body.toStdString(), nullptr, false).value("ec", 0), 200) << reply.body.toStdString();
    }
    static qint64 storedBillCount(const QString& userId) {
        SqliteStatement statement(DBProvider::db().database(), QStringLiteral("SELECT count(*) FROM user_bill WHERE userid = ?"));
        statement.bindAll({userId});
        return statement.step() ? statement.columnInt64(0) : -1;
    }
};

TEST_F(DataSyncPullTest, BillsPushedFromOneDatabaseArePulledIntoAnEmptyOneUnchanged) {
    login(QStringLiteral("u1"));
    BillDao::List originals;
    for (int i = 0; i < 150; ++i) originals.append(std::make_shared<Bill>(makeBill(5000 + i, QStringLiteral("u1"), Bill::kStatusChanged, i % 2 ? 3 : -1)));
    BillDao().saveAll(originals);
    ASSERT_TRUE(run(dataSyncerV2().startPush()));
    ASSERT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 0);

    freshDevice(QStringLiteral("u1"));
    EXPECT_TRUE(dataSyncerV2().needAutoRefreshByTime());
    const qint64 cacheKiB = SqlitePageCacheLimit::sizeKiB(BillDao::database());
    ASSERT_TRUE(run(dataSyncerV2().startSync()));

    const auto pulls = requestsOf("syncv2/pull");
    ASSERT_GE(pulls.size(), 2u);
    const json& first = pulls[0]["form"];
    EXPECT_EQ(first["lasttimes"], "{}");
    EXPECT_EQ(first["bookid"], "-1");
    EXPECT_EQ(first["pageoffset"], "0");
    EXPECT_FALSE(first.contains("pagesign"));
    EXPECT_TRUE(pulls[1]["form"].contains("pagesign"));
    EXPECT_EQ(requestsOf("tag/list").size(), 1u);

    for (const auto& original : originals) {
        const auto pulled = BillDao().findById(original->id);
        ASSERT_TRUE(pulled) << original->id;
        Bill expected = *original;
        expected.status = Bill::kStatusSynced;
        EXPECT_EQ(pulled->toJson().dump(), expected.toJson().dump());
    }
    EXPECT_EQ(_syncEvents, QList<int>{150});
    // The pages' many-row statements are not kept once the pull is over,
    // and the page cache the pages were written through has its size again.
    EXPECT_EQ(BillDao::database().cachedStatementCount(), 0);
    EXPECT_EQ(SqlitePageCacheLimit::sizeKiB(BillDao::database()), cacheKiB);
    ASSERT_TRUE(storedTimes());
    EXPECT_GT(dataSyncerV2().getLastSyncTimeInSec(), 0);

    // deleteBook forgets that book's time only.
    const json before = json::parse(storedTimes()->toStdString());
    ASSERT_TRUE(before.contains("3"));
    dataSyncerV2().deleteBook(3);
    json expected = before;
    expected.erase("3");
    EXPECT_EQ(json::parse(storedTimes()->toStdString()), expected);

    // reset forgets everything.
    dataSyncerV2().reset();
    EXPECT_FALSE(storedTimes());
    EXPECT_EQ(dataSyncerV2().getLastSyncTimeInSec(), 0);
}

TEST_F(DataSyncPullTest, AServerThatAlwaysHasMoreIsAskedAtMost200Times) {
    freshDevice(QStringLiteral("u1"));
    const json page = {{"deletes", json::array()}, {"bookid", 4}, {"pageoffset", 1}, {"hasmore", 1}, {"count", 0},
                       {"lasttimes", {{"4", 9}}}};
    ASSERT_TRUE(_server->script({{"path", "syncv2/pull"}, {"ec", 200}, {"data", page}}));
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    EXPECT_EQ(requestsOf("syncv2/pull").size(), 200u);
    EXPECT_TRUE(_toasts.texts.contains(S::current().sync_error_too_many_requests()));
    ASSERT_TRUE(storedTimes());
    EXPECT_EQ(json::parse(storedTimes()->toStdString()), json({{"4", 9}}));
}

// A book larger than one run's 200 pages arrives over as many runs as it
// takes: each run goes on where the last one stopped, so every change comes
// exactly once, deletions and edits made on the server between the runs
// included.
// A book larger than one run's 200 pages arrives over as many runs as it
// takes: each run goes on where the last one stopped, so every change comes
// exactly once, deletions and edits made on the server between the runs
// included.
TEST_F(DataSyncPullTest, ABookLargerThanOneRunArrivesWholeOverRunsThatStopAtTheCap) {
    // Pages of 10 reach the cap of a run with 2,000 changes.
    std::unique_ptr<TestServer> suiteServer = std::move(_server);
    _server = std::make_unique<TestServer>(QStringList{QStringLiteral("--sync-page-size"), QStringLiteral("10")});
    struct PutBack {
        std::unique_ptr<TestServer>& suite;
        ~PutBack() { _server = std::move(suite); }
    } putBack{suiteServer};
    ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
    qputenv("ZELTO_API_HOST", _server->baseUrl().toUtf8());

    constexpr int kBills = 5000;
    constexpr int kPerRun = 2000;
    putOnServer(QStringLiteral("u1"), kBills, 100000);
    freshDevice(QStringLiteral("u1"));
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    EXPECT_EQ(requestsOf("syncv2/pull").size(), size_t(DataSyncPullImpl::kMaxRequests));
    EXPECT_EQ(storedBillCount(QStringLiteral("u1")), kPerRun);
    EXPECT_EQ(_syncEvents, QList<int>{kPerRun});
    EXPECT_TRUE(_toasts.texts.contains(S::current().sync_error_too_many_requests())) << _toasts.texts.join(u'|').toStdString();

    // Between the runs another device deletes a bill that arrived (the
    // default book comes first) and one that did not (in book 3), and edits
    // one of each.
    const json deleted = json::array({100001, 104998});
    Bill edited = makeBill(100002, QStringLiteral("u1"), Bill::kStatusChanged, -1);
    edited.money = 77.0;
    Bill editedLater = makeBill(104995, QStringLiteral("u1"), Bill::kStatusChanged, 3);
    editedLater.money = 88.0;
    pushOnServer(QStringLiteral("u1"), json::array({edited.toJson(), editedLater.toJson()}), deleted);

    // The rest comes in as many runs as it takes, the last one without the
    // cap's toast: once, with the two changes made meanwhile to bills that
    // had arrived already.
    int pulled = 0;
    for (int runs = 0; runs < 3; ++runs) {
        _toasts.texts.clear();
        _syncEvents.clear();
        _nowMs += 60000;
        ASSERT_TRUE(run(dataSyncerV2().startSync()));
        ASSERT_EQ(_syncEvents.size(), 1);
        pulled += _syncEvents[0];
        if (!_toasts.texts.contains(S::current().sync_error_too_many_requests())) break;
    }
    EXPECT_TRUE(_toasts.texts.isEmpty()) << _toasts.texts.join(u'|').toStdString();
    EXPECT_EQ(pulled, kBills - kPerRun + 2);
    EXPECT_EQ(storedBillCount(QStringLiteral("u1")), kBills - 2);
    for (const json& id : deleted) EXPECT_FALSE(BillDao().findById(id.get<qint64>())) << id;
    ASSERT_TRUE(BillDao().findById(100002) && BillDao().findById(104995));
    EXPECT_EQ(BillDao().findById(100002)->money, 77.0);
    EXPECT_EQ(BillDao().findById(104995)->money, 88.0);

    // And nothing more after that.
    _syncEvents.clear();
    _nowMs += 60000;
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    EXPECT_EQ(_syncEvents, QList<int>{0});
}

// The child of the next test: a device that pulls until it is killed.
TEST_F(DataSyncPullTest, ChildPullsUntilKilled) {
    if (!qEnvironmentVariableIsSet("ZELTO_PULL_CHILD_HOME")) GTEST_SKIP() << "runs only as the child of a test";
    resetSync();
    qputenv("ZELTO_HOME", qgetenv("ZELTO_PULL_CHILD_HOME"));
    restart();
    qputenv("ZELTO_API_HOST", qgetenv("ZELTO_PULL_CHILD_HOST"));
    login(QStringLiteral("u1"));
    // A first pull's pause between pages, so the kill lands among them:
    // the 30 pages take three seconds at least.
    dataSyncerV2().dataPuller().setFirstPullPause(100, 50);
    run(dataSyncerV2().startSync());
    ADD_FAILURE() << "the pull ended before the kill";
}

// A device killed in the middle of a pull (kill -9: no code of its own runs)
// loses nothing and repeats nothing: the next run brings exactly the bills
// the killed one had not stored.
TEST_F(DataSyncPullTest, APullKilledMidwayLosesAndRepeatsNothingOnTheNextRun) {
    constexpr int kBills = 3000;
    putOnServer(QStringLiteral("u1"), kBills, 100000);
    freshDevice(QStringLiteral("u1"));
    DBProvider::db().close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELTO_PULL_CHILD_HOME"), _home.path());
    env.insert(QStringLiteral("ZELTO_PULL_CHILD_HOST"), _server->baseUrl());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DataSyncPullTest.ChildPullsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(TestServer::kWaitMs));
    // Killed once it has asked for a few pages of the 30 (a killed process
    // ends as a crash; one that ended by itself would not).
    QElapsedTimer waited;
    waited.start();
    while (requestsOf("syncv2/pull").size() < 5 && child.state() == QProcess::Running && waited.elapsed() < TestServer::kWaitMs)
        child.waitForFinished(20);
    ASSERT_EQ(child.state(), QProcess::Running) << "the child ended before the kill";
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(TestServer::kWaitMs));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    // This process takes the device over as a new start of the program.
    resetSync();
    restart();
    listenForSyncEvents();
    login(QStringLiteral("u1"));
    const qint64 stored = storedBillCount(QStringLiteral("u1"));
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, kBills);
    _nowMs += 60000;
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    EXPECT_EQ(_syncEvents, QList<int>{int(kBills - stored)});
    EXPECT_EQ(storedBillCount(QStringLiteral("u1")), kBills);
}

TEST_F(DataSyncPullTest, AFailedFirstPageStoresNoTimes) {
    const std::vector<std::pair<const char*, json>> failures = {
        {"refused", {{"path", "syncv2/pull"}, {"ec", 500}, {"em", "busy"}}},
        {"unreadable", {{"path", "syncv2/pull"}, {"ec", 200}, {"data", {{"bookid", 1}}}}},
    };
    for (const auto& [name, script] : failures) {
        SCOPED_TRACE(name);
        freshDevice(QStringLiteral("u1"));
        ASSERT_TRUE(_server->reset());
        ASSERT_TRUE(_server->script(script));
        ASSERT_TRUE(run(dataSyncerV2().startSync()));
        EXPECT_EQ(requestsOf("syncv2/pull").size(), 1u);
        EXPECT_FALSE(storedTimes());
        EXPECT_TRUE(dataSyncerV2().needAutoRefreshByTime());
    }
}

TEST_F(DataSyncPullTest, AFailedSaveKeepsTheBooksAlreadyStoredAndNoTimeOfTheFailedBook) {
    login(QStringLiteral("u1"));
    BillDao::List bills;
    for (int i = 0; i < 150; ++i) bills.append(std::make_shared<Bill>(makeBill(7000 + i, QStringLiteral("u1"))));
    for (int i = 0; i < 120; ++i)
        bills.append(std::make_shared<Bill>(makeBill(8000 + i, QStringLiteral("u1"), Bill::kStatusChanged, 3)));
    BillDao().saveAll(bills);
    ASSERT_TRUE(run(dataSyncerV2().startPush()));

    // On the second device the database refuses bills of book 3 once its
    // second page arrives, as a full disk would.
    freshDevice(QStringLiteral("u1"));
    DBProvider::db().database().execute(QStringLiteral(
        "CREATE TRIGGER refuse_book3 BEFORE INSERT ON user_bill WHEN NEW.bookid = 3 AND NEW.id < 8020 "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    QList<SyncState> states;
    const int listener = syncStateProvider().addListener([&] { states.append(syncStateProvider().state()); });
    const qint64 cacheKiB = SqlitePageCacheLimit::sizeKiB(BillDao::database());
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    syncStateProvider().removeListener(listener);
    // The page that failed gave the page cache its size back.
    EXPECT_EQ(SqlitePageCacheLimit::sizeKiB(BillDao::database()), cacheKiB);

    // Book -1 (two pages) and the first page of book 3 (the 100 bills the
    // server took first: 8119 down to 8020) are stored; the page that failed
    // left nothing behind, and book 3 has no time of its own, only the place
    // its stored page ended, so the next pull goes on from there.
    EXPECT_EQ(requestsOf("syncv2/pull").size(), 4u);
    for (const qint64 id : {7000, 7149, 8020, 8119}) EXPECT_TRUE(BillDao().findById(id)) << id;
    for (const qint64 id : {8000, 8019}) EXPECT_FALSE(BillDao().findById(id)) << id;
    ASSERT_TRUE(storedTimes());
    const json times = json::parse(storedTimes()->toStdString());
    EXPECT_TRUE(times.contains("-1")) << times.dump();
    EXPECT_FALSE(times.contains("3")) << times.dump();
    ASSERT_EQ(_toasts.texts.size(), 1);
    EXPECT_TRUE(_toasts.texts[0].contains(QStringLiteral("disk is full"))) << _toasts.texts[0].toStdString();

    // The state rose page by page while the sync ran and fell back after it.
    const QList<SyncState> expected = {{true, 0}, {true, 100}, {true, 150}, {true, 250}, {false, 0}};
    EXPECT_EQ(states, expected);
    // The stored pages count, so what shows bills reloads; nothing was
    // waiting to be pushed.
    EXPECT_EQ(_syncEvents, QList<int>{250});

    // With room again, the next sync brings the rest of book 3.
    DBProvider::db().database().execute(QStringLiteral("DROP TRIGGER refuse_book3"));
    _nowMs += 60000;
    _syncEvents.clear();
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    for (const qint64 id : {8000, 8019}) EXPECT_TRUE(BillDao().findById(id)) << id;
    EXPECT_TRUE(json::parse(storedTimes()->toStdString()).contains("3"));
    EXPECT_EQ(_syncEvents, QList<int>{20});
}

// A page whose request fails ends the pull as complete: the pages before it
// keep their bills, their times and their count.
TEST_F(DataSyncPullTest, ARequestThatFailsAfterSomePagesKeepsWhatTheyBrought) {
    freshDevice(QStringLiteral("u1"));
    const json first = {{"changes", json::array({makeBill(9001, QStringLiteral("u1"), Bill::kStatusSynced, 3).toJson()})},
                        {"deletes", json::array()}, {"bookid", 5}, {"pageoffset", 0}, {"hasmore", 1},
                        {"pagesign", "s"}, {"count", 1}, {"lasttimes", {{"3", 100}}}};
    ASSERT_TRUE(_server->script({{"path", "syncv2/pull"}, {"ec", 200}, {"data", first}, {"times", 1}}));
    ASSERT_TRUE(_server->script({{"path", "syncv2/pull"}, {"ec", 500}, {"em", "busy"}}));
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    EXPECT_EQ(requestsOf("syncv2/pull").size(), 2u);
    EXPECT_TRUE(BillDao().findById(9001));
    ASSERT_TRUE(storedTimes());
    EXPECT_EQ(json::parse(storedTimes()->toStdString()), json({{"3", 100}}));
    EXPECT_EQ(_syncEvents, QList<int>{1});
}

TEST_F(DataSyncPullTest, AnUnreadablePulledBillHoldsItsBooksTimeAndIsAskedForAgain) {
    struct Case {
        const char* name;
        json bad;            // the unreadable item
        bool twice;          // again in the third page
        json expectedTimes;  // what is stored after the pull
        int page = 2;        // the page that holds it: 1 (asked for no book) or 2 (asked for book 5)
    };
    const json missingUser = {{"id", 9003}, {"bookid", 5}, {"type", 0}, {"money", 1.5}, {"status", 1}, {"time", 100}};
    const json bookOfWrongKind = {{"id", 9003}, {"userid", "u1"}, {"bookid", json::array({5})}, {"type", 0},
                                  {"money", 1.5}, {"status", 1}, {"time", 100}};
    const json noTimeNorBook = {{"id", 9003}, {"userid", "u1"}, {"type", 0}, {"money", 1.5}, {"status", 1}};
    const json otherBook = {{"id", 9003}, {"bookid", 8}, {"type", 0}, {"money", 1.5}, {"status", 1}, {"time", 100}};
    const json everyTime = {{"5", 50}, {"-1", 1000}, {"3", 100}, {"8", 400}};
    const Case cases[] = {
        // Book 5's times of this page and later ones are not taken; the
        // books before it and after it advance.
        {"a bill without its user", missingUser, true, everyTime},
        // An item that does not tell its book belongs to the book its page
        // was asked for, not to the default book -1.
        {"a bill without its time and its book", noTimeNorBook, false, everyTime},
        {"not a bill at all", 42, false, everyTime},
        {"a book id of the wrong kind", bookOfWrongKind, false, everyTime},
        // A bill that names another book holds that one too.
        {"a bill of another book", otherBook, false, {{"5", 50}, {"-1", 1000}, {"3", 100}}},
        // The first page is asked for no book: every later time is held,
        // that page's own included.
        {"a bill without its time and its book on the first page", noTimeNorBook, false, {{"5", 50}, {"-1", 1000}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshDevice(QStringLiteral("u1"));
        _toasts.texts.clear();
        ASSERT_TRUE(_server->reset());
        KV::saveUserString(QStringLiteral("syncbook_times_v3"), QStringLiteral(R"({"5":50,"-1":1000})"));
        auto bill = [](qint64 id, qint64 book) { return makeBill(id, QStringLiteral("u1"), Bill::kStatusSynced, book).toJson(); };
        auto page = [](json changes, qint64 nextBook, int offset, bool more, json times) {
            json data = {{"changes", std::move(changes)}, {"deletes", json::array()}, {"bookid", nextBook},
                         {"pageoffset", offset}, {"hasmore", more ? 1 : 0}, {"count", 1}, {"lasttimes", std::move(times)}};
            if (more) data["pagesign"] = "sign";
            return json{{"path", "syncv2/pull"}, {"ec", 200}, {"data", data}, {"times", 1}};
        };
        json third = json::array({bill(9004, 5)});
        if (c.twice) third.push_back(c.bad);
        json first = json::array({bill(9001, 3)});
        json second = json::array({bill(9002, 5)});
        (c.page == 1 ? first : second).push_back(c.bad);
        for (const json& script : {page(first, 5, 0, true, {{"3", 100}}), page(second, 5, 2, true, {{"5", 200}}),
                                   page(third, 8, 0, true, {{"5", 300}}),
                                   page(json::array({bill(9005, 8)}), -1, 0, false, {{"8", 400}, {"-1", 1772503200}})})
            ASSERT_TRUE(_server->script(script));

        ASSERT_TRUE(run(dataSyncerV2().startSync()));

        EXPECT_EQ(requestsOf("syncv2/pull").size(), 4u) << "the other books are pulled on";
        for (const qint64 id : {9001, 9002, 9004, 9005}) EXPECT_TRUE(BillDao().findById(id)) << id;
        ASSERT_TRUE(storedTimes());
        EXPECT_EQ(json::parse(storedTimes()->toStdString()), c.expectedTimes);
        const int unreadable = c.twice ? 2 : 1;
        EXPECT_EQ(_toasts.texts, QStringList{S::current().sync_error_unreadable_bills(QString::number(unreadable))});
        // What the server sent is kept in the user log.
        SqliteStatement logged(DBProvider::db().database(),
                               QStringLiteral("SELECT message FROM user_log WHERE tag='SyncPullUnreadable'"));
        int entries = 0;
        while (logged.step()) {
            ++entries;
            EXPECT_TRUE(logged.columnText(0).contains(QString::fromStdString(c.bad.dump()))) << logged.columnText(0).toStdString();
        }
        EXPECT_EQ(entries, unreadable);

        // The next pull asks for book 5 from its earlier time again.
        ASSERT_TRUE(_server->reset());
        _nowMs += 60000;
        ASSERT_TRUE(run(dataSyncerV2().startSync()));
        const auto again = requestsOf("syncv2/pull");
        ASSERT_FALSE(again.empty());
        const json asked = json::parse(again[0]["form"]["lasttimes"].get<std::string>());
        EXPECT_EQ(asked["5"], 50);
    }
}

TEST_F(DataSyncPullTest, TagsComeFirstAndALocalUnpushedBillIsNotReplacedByThePull) {
    login(QStringLiteral("u1"));
    BillDao().saveAll({std::make_shared<Bill>(makeBill(61, QStringLiteral("u1")))});
    ASSERT_TRUE(run(dataSyncerV2().startPush()));

    // The bill is changed here again (not pushed yet) while the server holds
    // the earlier copy; tags are on the server.
    Bill local = makeBill(61, QStringLiteral("u1"));
    local.money = 99.0;
    BillDao().saveAll({std::make_shared<Bill>(local)});
    const json seed = {{"taggroups", json::array({{{"id", "g1"}, {"name", "Trips"}, {"userid", "u1"},
                                                   {"tags", json::array({{{"id", "t1"}, {"name", "Rome"}, {"groupid", "g1"}, {"userid", "u1"}}})}}})}};
    CommonRequest request;
    request.path(QStringLiteral("testsync"), QStringLiteral("seed")).userId(QStringLiteral("u1")).value(QString::fromStdString(seed.dump()));
    ASSERT_EQ(QCoro::waitFor(request.post()).ec, 200);
    KV::removeUser(QStringLiteral("syncbook_times_v3"));
    dataSyncerV2().dataPuller().setFirstPullPause(0, 0);

    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    const json requests = _server->requests();
    std::vector<std::string> order;
    for (const json& r : requests) order.push_back(r["path"].get<std::string>());
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[order.size() - 3], "tag/list");
    EXPECT_EQ(order[order.size() - 2], "syncv2/pull");
    EXPECT_EQ(order.back(), "bill/syncall");
    EXPECT_EQ(requests[order.size() - 3]["form"]["lasttime"], "0");

    const auto groups = TagDao().listAllTags();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0]->name, QStringLiteral("Trips"));
    EXPECT_TRUE(KV::getUserInt(QStringLiteral("tags_refresh_time7")).has_value());
    // The local change went up after the pull instead of being overwritten.
    ASSERT_TRUE(BillDao().findById(61));
    EXPECT_EQ(BillDao().findById(61)->money, 99.0);
    EXPECT_EQ(BillDao().findById(61)->status, Bill::kStatusSynced);
}

TEST_F(DataSyncPullTest, InterruptEndsThePullAfterThePageUnderWay) {
    freshDevice(QStringLiteral("u1"));
    // The interrupt comes well inside the page's delay, even on a loaded machine.
    const json page = {{"deletes", json::array()}, {"bookid", 4}, {"pageoffset", 1}, {"hasmore", 1}, {"count", 3}};
    ASSERT_TRUE(_server->script({{"path", "syncv2/pull"}, {"delay_ms", 1000}, {"ec", 200}, {"data", page}}));
    auto sync = dataSyncerV2().startSync();
    SyncState afterInterrupt{true, -1};
    QTimer::singleShot(100, [&] {
        EXPECT_TRUE(dataSyncerV2().isSyncing());
        dataSyncerV2().interrupt();
        afterInterrupt = syncStateProvider().state();
    });
    EXPECT_TRUE(QCoro::waitFor(std::move(sync)));
    EXPECT_EQ(afterInterrupt, (SyncState{false, 0}));
    EXPECT_EQ(requestsOf("syncv2/pull").size(), 1u);
    EXPECT_FALSE(dataSyncerV2().isSyncing());
    EXPECT_EQ(syncStateProvider().state(), (SyncState{false, 0}));
}

TEST_F(DataSyncPullTest, AnAutomaticSyncIsDueAfterAnHourOrSixHoursInPeakPeriods) {
    for (const auto& [startMs, ageSec] : {std::pair{kQuietMs, qint64(3600)}, std::pair{kPeakMs, qint64(21600)}}) {
        SCOPED_TRACE(ageSec);
        resetSync();
        app_helper::resetForTests();
        _nowMs = startMs;
        login(QStringLiteral("u1"));
        KV::saveUserString(QStringLiteral("syncbook_times_v3"),
                           QString::fromStdString(json({{"-1", startMs / 1000 - ageSec}}).dump()));
        EXPECT_FALSE(dataSyncerV2().needAutoRefreshByTime());
        _nowMs += 1000;
        EXPECT_TRUE(dataSyncerV2().needAutoRefreshByTime());
    }
}

}  // namespace
}  // namespace synctest
