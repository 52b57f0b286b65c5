// The bill sync against zelto-server on loopback: a push run of 2,000
// changed bills, the first pull of 10,000 bills into an empty database, and
// the first pull of a whole history of 100,000 bills from a server that
// keeps its state in a file (with the server's and the client's resident
// memory after it, and the server's again after a restart on that file).
//
// Besides bills per second, each run is split into the time spent inside
// SQLite (every statement's run time as SQLite reports it, commits included),
// and the time requests were in flight (sending, the server's work in its own
// process, receiving). The rest is the client's own work: building and
// reading JSON, signing, the DAO.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QUrl>
#include <QEvent>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>
#include <sqlite3.h>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/user.h"
#include "core/app_startup.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/kv/kv.h"
#include "core/network/shared_http_client.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_outbox.h"
#include "support/test_server.h"
#include "support/test_signing.h"
#include "utils/clock.h"
#include "bench_size.h"

namespace {

// The resident memory of a process in MB, from /proc; -1 when unknown.
double residentMb(qint64 pid) {
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmRSS:")) continue;
        return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

const int kPushBills = benchsize::count(2000);
const int kPullBills = benchsize::count(10000);
const QString kPushUser = QStringLiteral("20001");
const QString kPullUser = QStringLiteral("20002");
const int kHistoryBills = benchsize::count(100000);
const QString kBookTimesKey = QStringLiteral("syncbook_times_v3");

// Sums SQLite's own statement times on one connection. The statements a
// statement runs inside it (those of the search index's full-text table,
// which its triggers write) are in its own time already and are not
// counted again.
class SqliteTimer {
public:
    void attach(sqlite3* db) {
        _ns = 0;
        _running = 0;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &SqliteTimer::onTrace, this);
    }
    static void detach(sqlite3* db) { sqlite3_trace_v2(db, 0, nullptr, nullptr); }
    double seconds() const { return double(_ns) / 1e9; }

private:
    static int onTrace(unsigned type, void* self, void*, void* detail) {
        auto* timer = static_cast<SqliteTimer*>(self);
        if (type == SQLITE_TRACE_STMT) {
            // A trigger's program starting is reported as an SQL comment.
            const char* text = static_cast<const char*>(detail);
            if (!text || text[0] != '-' || text[1] != '-') ++timer->_running;
        } else if (type == SQLITE_TRACE_PROFILE) {
            if (timer->_running > 0) --timer->_running;
            if (timer->_running == 0) timer->_ns += *static_cast<sqlite3_int64*>(detail);
        }
        return 0;
    }
    sqlite3_int64 _ns = 0;
    int _running = 0;
};

// Sums the time at least one request of the shared client is in flight:
// from the moment its reply is made until the client reports it finished.
class WaitTimer final : public QObject {
public:
    void attach(QNetworkAccessManager* client) {
        _ns = 0;
        _inFlight = 0;
        if (_client == client) return;
        if (_client) {
            _client->removeEventFilter(this);
            QObject::disconnect(_client, nullptr, this, nullptr);
        }
        _client = client;
        _client->installEventFilter(this);
        QObject::connect(_client, &QNetworkAccessManager::finished, this, [this](QNetworkReply*) {
            if (_inFlight > 0 && --_inFlight == 0) _ns += _since.nsecsElapsed();
        });
    }
    double seconds() const { return double(_ns) / 1e9; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Replies are made as children of the client.
        if (watched == _client && event->type() == QEvent::ChildAdded && _inFlight++ == 0) _since.start();
        return false;
    }

private:
    QPointer<QNetworkAccessManager> _client;
    QElapsedTimer _since;
    int _inFlight = 0;
    qint64 _ns = 0;
};

// One application home, started as the program starts, against one server.
class SyncBenchEnvironment {
public:
    static SyncBenchEnvironment& instance() {
        static SyncBenchEnvironment environment;
        return environment;
    }

    ~SyncBenchEnvironment() {
        _historyServer.reset();
        DBProvider::db().close();
        zelto::clock::setForTests({});
    }

    const QString& error() const { return _error; }

    // Makes this home the current one (another benchmark may have moved it).
    void activate() {
        if (qgetenv("ZELTO_HOME") != _home.path().toUtf8()) {
            DBProvider::db().close();
            qputenv("ZELTO_HOME", _home.path().toUtf8());
            AppStartup::run();
        }
        useServer(_server);
    }

    // Logs the user in; the sync's spacing is passed by moving the clock on.
    bool login(const QString& userId, const QString& token = QString()) {
        User user;
        user.id = userId;
        user.name = QStringLiteral("Bench");
        user.platform = User::kPlatformEmail;
        if (!accountManager().onPreLogin(user, token.isEmpty() ? QStringLiteral("tok-") + userId : token)) return false;
        accountManager().afterLogin();
        return true;
    }

    void passSpacing() { _nowMs += 60 * 1000; }

    // Stores count changed bills of the logged-in user, ids from firstId on.
    static bool storeChangedBills(const QString& userId, int count, qint64 firstId) {
        BillDao::List bills;
        bills.reserve(count);
        for (int i = 0; i < count; ++i) {
            auto bill = std::make_shared<Bill>();
            bill->id = firstId + i;
            bill->userid = userId;
            bill->bookId = i % 3 == 0 ? 7 : -1;
            bill->money = 10 + (i % 500) * 0.37;
            bill->type = i % 10 == 0 ? 1 : 0;
            bill->status = Bill::kStatusChanged;
            bill->time = 1772500000 - i * 600;
            bill->createtime = bill->time;
            bill->updatetime = bill->time;
            bill->remark = QStringLiteral("lunch with the team %1").arg(i);
            bills.append(std::move(bill));
        }
        try {
            BillDao().saveAll(bills);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    static qint64 billCount(const QString& userId) {
        SqliteStatement statement(DBProvider::db().database(), QStringLiteral("SELECT count(*) FROM user_bill WHERE userid = ?"));
        statement.bindAll({userId});
        return statement.step() ? statement.columnInt64(0) : -1;
    }

    // A second device of kPullUser: the database file and the stored pull
    // times are gone.
    void freshPullDevice() {
        dataSyncerV2().reset();
        DBProvider::db().close();
        QFile::remove(_home.filePath(QStringLiteral("zeltoapp.db")));
        KV::removeUser(kBookTimesKey);
        dataSyncerV2().dataPuller().setFirstPullPause(0, 0);
        passSpacing();
    }

    // A server that keeps its state in a file of this home, as the
    // program's own does; started on first use, and again by restart().
    TestServer& historyServer() {
        if (!_historyServer) restartHistoryServer();
        return *_historyServer;
    }
    void restartHistoryServer() {
        _historyServer.reset();
        QStringList arguments{QStringLiteral("--data"), _home.filePath(QStringLiteral("server.db"))};
        if (qEnvironmentVariableIsSet("ZELTO_BENCH_SYNC_PAGE_SIZE"))
            arguments << QStringLiteral("--sync-page-size") << qEnvironmentVariable("ZELTO_BENCH_SYNC_PAGE_SIZE");
        _historyServer = std::make_unique<TestServer>(arguments);
    }
    TestServer& server() { return _server; }
    void useServer(const TestServer& server) { qputenv("ZELTO_API_HOST", server.baseUrl().toUtf8()); }

    // A form post to the history server, signed, with the history user's
    // token once there is one; the reply's envelope.
    nlohmann::ordered_json postToHistory(const QString& path, const QByteArray& body) {
        const QStringList parts = path.split(QLatin1Char('/'));
        auto headers = test_signing::signedHeaders(parts.value(0).toUtf8(), parts.value(1).toUtf8());
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        headers.append(qMakePair(QByteArray("devid"), QByteArray("bench-device")));
        if (!_historyToken.isEmpty()) headers.append(qMakePair(QByteArray("utoken"), _historyToken));
        const auto reply = historyServer().call("POST", path, body, headers);
        return nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
    }
    const QString& historyUser() const { return _historyUser; }
    const QByteArray& historyToken() const { return _historyToken; }

    // The history server holds kHistoryBills bills of a user registered on
    // it, as other devices' pushes left them (a third in book 7).
    bool seedHistoryUser() {
        if (_historySeeded) return true;
        TestServer& server = historyServer();
        if (!server.isRunning()) {
            std::fprintf(stderr, "the history server: %s\n", qPrintable(server.error()));
            return false;
        }
        // The server lets a user in with the token of his last login only.
        const QString account = QStringLiteral("history@example.com");
        if (postToHistory(QStringLiteral("account/getverifycode"), "v=" + QUrl::toPercentEncoding(account) + "&t=1").value("ec", 0) != 200)
            return false;
        const QString code = server_outbox::lastCodeInFile(_home.filePath(QStringLiteral("server-outbox.txt")), account);
        const nlohmann::ordered_json registration = {
            {"name", "Bench"}, {"pwd", QCryptographicHash::hash("pw", QCryptographicHash::Md5).toHex().toStdString()},
            {"code", code.toStdString()}, {"account", account.toStdString()}};
        const auto made = postToHistory(QStringLiteral("account/register"),
                                        "v=" + QUrl::toPercentEncoding(QString::fromStdString(registration.dump())));
        if (made.value("ec", 0) != 200) {
            std::fprintf(stderr, "registering the history user: %s\n", made.dump().c_str());
            return false;
        }
        _historyUser = QString::fromStdString(made["data"]["user"]["id"].get<std::string>());
        _historyToken = QByteArray::fromStdString(made["data"]["token"].get<std::string>());
        constexpr int kPerRequest = 5000;
        for (int start = 0; start < kHistoryBills; start += kPerRequest) {
            nlohmann::ordered_json bills = nlohmann::ordered_json::array();
            for (int i = start; i < std::min(kHistoryBills, start + kPerRequest); ++i) {
                Bill bill;
                bill.id = 9000000 + i;
                bill.userid = _historyUser;
                bill.bookId = i % 3 == 0 ? 7 : -1;
                bill.money = 10 + (i % 500) * 0.37;
                bill.type = i % 10 == 0 ? 1 : 0;
                bill.status = Bill::kStatusChanged;
                bill.time = 1772500000 - i * 600;
                bill.createtime = bill.time;
                bill.updatetime = bill.time;
                bill.remark = QStringLiteral("lunch with the team %1").arg(i);
                bills.push_back(bill.toJson());
            }
            nlohmann::ordered_json set = {{"changelist", bills.dump()}};
            const QByteArray body = "uid=" + QUrl::toPercentEncoding(_historyUser) + "&v=" +
                                    QUrl::toPercentEncoding(QString::fromStdString(nlohmann::ordered_json{{"bills", set}}.dump()));
            const auto reply = postToHistory(QStringLiteral("bill/syncall"), body);
            if (reply.value("ec", 0) != 200) {
                std::fprintf(stderr, "seeding the history: %s\n", reply.dump().substr(0, 300).c_str());
                return false;
            }
        }
        _historySeeded = true;
        return true;
    }

    // The server holds kPullBills bills of kPullUser, pushed once.
    bool seedPullUser() {
        if (_pullSeeded) return true;
        if (!login(kPullUser) || !storeChangedBills(kPullUser, kPullBills, 5000000)) return false;
        // Each push run must make progress: a run that settles nothing (a
        // refused batch) ends the seeding instead of repeating it forever.
        for (int left = BillDao().getUnSyncCount(kPullUser); left > 0;) {
            passSpacing();
            if (!QCoro::waitFor(dataSyncerV2().startPush())) return false;
            const int now = BillDao().getUnSyncCount(kPullUser);
            if (now >= left) return false;
            left = now;
        }
        _pullSeeded = true;
        return true;
    }

private:
    SyncBenchEnvironment() {
        if (!_home.isValid() || !_server.isRunning()) {
            _error = QStringLiteral("no test server: ") + _server.error();
            return;
        }
        zelto::clock::setForTests([this] { return _nowMs; });
        activate();
        S::load(AppLocale(QStringLiteral("en")));
    }

    QTemporaryDir _home;
    TestServer _server;
    std::unique_ptr<TestServer> _historyServer;
    bool _pullSeeded = false;
    bool _historySeeded = false;
    QString _historyUser;
    QByteArray _historyToken;
    // 2026-03-03 10:00 in Shanghai, outside the peak periods.
    qint64 _nowMs = 1772503200000;
    QString _error;
};

// The server's page of a pull: the count of the first page of a pull from
// nothing, whose first book holds more bills than a page.
int pageSizeOf(TestServer& server, const QString& userId, const QByteArray& token = {}) {
    const QByteArray body = "uid=" + QUrl::toPercentEncoding(userId) + "&bookid=-1&pageoffset=0&lasttimes=" +
                            QUrl::toPercentEncoding(QStringLiteral("{}"));
    auto headers = test_signing::signedHeaders("syncv2", "pull");
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    if (!token.isEmpty()) headers.append(qMakePair(QByteArray("utoken"), token));
    const auto reply = server.call("POST", QStringLiteral("syncv2/pull"), body, headers);
    const auto json = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
    const bool read = json.is_object() && json.contains("data") && json["data"].contains("count");
    return read ? std::max(1, json["data"]["count"].get<int>()) : 1;
}

// Times one sync run (wall clock, SQLite, requests in flight) and, at the
// end, reports the averages of the runs.
class RunMeter {
public:
    explicit RunMeter(benchmark::State& state) : _state(state) {}

    bool measure(QCoro::Task<bool> run) {
        sqlite3* db = DBProvider::db().database().handle();
        _sqlite.attach(db);
        _wait.attach(SharedHttpClient::client());
        // The event loop's longest stretch without turning: how long the
        // window would not answer while the run is under way.
        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(1);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            _longestBlockNs = std::max(_longestBlockNs, sinceTurn.nsecsElapsed());
            sinceTurn.start();
        });
        QElapsedTimer timer;
        timer.start();
        sinceTurn.start();
        turns.start();
        const bool ran = QCoro::waitFor(std::move(run));
        turns.stop();
        _state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        SqliteTimer::detach(db);
        _sqliteSeconds += _sqlite.seconds();
        _waitSeconds += _wait.seconds();
        return ran;
    }

    void report(int billsPerRun) {
        const double runs = double(_state.iterations());
        if (runs == 0) return;
        _state.SetItemsProcessed(_state.iterations() * billsPerRun);
        _state.counters["sqlite_ms"] = _sqliteSeconds / runs * 1e3;
        _state.counters["network_wait_ms"] = _waitSeconds / runs * 1e3;
        _state.counters["longest_block_ms"] = double(_longestBlockNs) / 1e6;
    }

private:
    benchmark::State& _state;
    SqliteTimer _sqlite;
    WaitTimer _wait;
    double _sqliteSeconds = 0;
    double _waitSeconds = 0;
    qint64 _longestBlockNs = 0;
};

void BM_SyncPush2000ChangedBills(benchmark::State& state) {
    SyncBenchEnvironment& env = SyncBenchEnvironment::instance();
    if (!env.error().isEmpty()) return state.SkipWithError(env.error().toStdString().c_str());
    env.activate();
    if (!env.login(kPushUser)) return state.SkipWithError("login failed");
    RunMeter meter(state);
    qint64 nextId = 1000000;
    for (auto _ : state) {
        if (!SyncBenchEnvironment::storeChangedBills(kPushUser, kPushBills, nextId))
            return state.SkipWithError("could not store the bills");
        nextId += kPushBills;
        env.passSpacing();
        if (!meter.measure(dataSyncerV2().startPush()) || BillDao().getUnSyncCount(kPushUser) != 0)
            return state.SkipWithError("the push did not finish");
    }
    meter.report(kPushBills);
}
BENCHMARK(BM_SyncPush2000ChangedBills)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SyncFirstPull10000Bills(benchmark::State& state) {
    SyncBenchEnvironment& env = SyncBenchEnvironment::instance();
    if (!env.error().isEmpty()) return state.SkipWithError(env.error().toStdString().c_str());
    env.activate();
    if (!env.seedPullUser() || !env.login(kPullUser)) return state.SkipWithError("could not put the bills on the server");
    RunMeter meter(state);
    for (auto _ : state) {
        env.freshPullDevice();
        if (!meter.measure(dataSyncerV2().startSync()) || SyncBenchEnvironment::billCount(kPullUser) != kPullBills)
            return state.SkipWithError("the pull did not bring every bill");
    }
    meter.report(kPullBills);
}
BENCHMARK(BM_SyncFirstPull10000Bills)->UseManualTime()->MinTime(benchsize::minTime(2.0))->Unit(benchmark::kMillisecond);

// The floor of a first pull: what SQLite itself needs to store the rows the
// pull stored, as the pull does (a transaction per page, the search index
// and every index kept), written as plain SQL with no client around it: one
// prepared INSERT of the page's rows, bound and run. `pull` has just stored
// them; `page` is the server's page.
void measureFloor(benchmark::State& state, SyncBenchEnvironment& env, size_t page) {
    // The rows as the pull left them, in the order it wrote them.
    QStringList columns;
    std::vector<SqlArgs> rows;
    {
        SqliteStatement read(DBProvider::db().database(), QStringLiteral("SELECT * FROM user_bill ORDER BY rowid"));
        while (read.step()) {
            if (columns.isEmpty())
                for (int i = 0; i < read.columnCount(); ++i) columns.append(read.columnName(i));
            const DbRow row = read.row();
            SqlArgs values;
            for (const QString& column : columns) values.append(SqlValue::fromJson(row[column.toStdString()]));
            rows.push_back(std::move(values));
        }
    }
    const QString marks = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const auto insertSql = [&](size_t count) {
        return QStringLiteral("INSERT OR REPLACE INTO user_bill (%1) VALUES %2")
            .arg(columns.join(QLatin1Char(',')), QStringList(qsizetype(count), marks).join(QLatin1Char(',')));
    };
    // SQLite takes at most 32,766 values in one statement.
    const size_t perStatement = std::max<size_t>(1, 32766 / size_t(std::max<qsizetype>(1, columns.size())));
    double sqliteSeconds = 0;
    for (auto _ : state) {
        env.freshPullDevice();
        SqliteConnection& db = DBProvider::db().database();
        SqliteTimer timer;
        timer.attach(db.handle());
        QElapsedTimer wall;
        wall.start();
        std::optional<SqliteStatement> insert;
        size_t insertRows = 0;
        for (size_t start = 0; start < rows.size(); start += page) {
            const size_t end = std::min(rows.size(), start + page);
            db.exec(QStringLiteral("BEGIN IMMEDIATE"));
            for (size_t from = start; from < end; from += perStatement) {
                const size_t count = std::min(perStatement, end - from);
                if (!insert || insertRows != count) {
                    insert.emplace(db, insertSql(count));
                    insertRows = count;
                } else {
                    insert->reset();
                }
                int index = 1;
                for (size_t i = from; i < from + count; ++i)
                    for (const SqlValue& value : rows[i]) insert->bind(index++, value);
                insert->execute();
            }
            db.exec(QStringLiteral("COMMIT"));
        }
        insert.reset();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        SqliteTimer::detach(db.handle());
        sqliteSeconds += timer.seconds();
    }
    state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
    if (state.iterations() > 0) state.counters["sqlite_ms"] = sqliteSeconds / double(state.iterations()) * 1e3;
}

void BM_SyncFirstPullFloorSql(benchmark::State& state) {
    SyncBenchEnvironment& env = SyncBenchEnvironment::instance();
    if (!env.error().isEmpty()) return state.SkipWithError(env.error().toStdString().c_str());
    env.activate();
    if (!env.seedPullUser() || !env.login(kPullUser)) return state.SkipWithError("could not put the bills on the server");
    env.freshPullDevice();
    if (!QCoro::waitFor(dataSyncerV2().startSync()) || SyncBenchEnvironment::billCount(kPullUser) != kPullBills)
        return state.SkipWithError("the pull did not bring every bill");
    measureFloor(state, env, size_t(pageSizeOf(env.server(), kPullUser)));
}
BENCHMARK(BM_SyncFirstPullFloorSql)->UseManualTime()->MinTime(benchsize::minTime(2.0))->Unit(benchmark::kMillisecond);

// The server of the whole history, holding it, and the device logged in to
// it; false (the benchmark skipped with the reason) when it cannot be.
bool readyForHistory(benchmark::State& state, SyncBenchEnvironment& env) {
    if (!env.error().isEmpty()) {
        state.SkipWithError(env.error().toStdString().c_str());
        return false;
    }
    env.activate();
    if (!env.seedHistoryUser()) {
        state.SkipWithError("could not put the history on the server");
        return false;
    }
    env.useServer(env.historyServer());
    if (!env.login(env.historyUser(), QString::fromLatin1(env.historyToken()))) {
        state.SkipWithError("login failed");
        return false;
    }
    return true;
}

// A second device's first pull of a whole history: every bill of the
// account in one sync run, with no error. Its counters: the server's
// resident memory with the history stored, the client's after the pull,
// and the server's after a restart on its file (once it answered a pull).
void BM_SyncFirstPull100000Bills(benchmark::State& state) {
    SyncBenchEnvironment& env = SyncBenchEnvironment::instance();
    if (!readyForHistory(state, env)) return;
    // What the process held before its first pull, for comparison.
    const double clientBeforeMb = residentMb(0);
    RunMeter meter(state);
    // Any toast is an error the person would see.
    RecordingToastSink toasts;
    ToastSink::install(&toasts);
    for (auto _ : state) {
        env.freshPullDevice();
        const bool ran = meter.measure(dataSyncerV2().startSync());
        const qint64 stored = SyncBenchEnvironment::billCount(env.historyUser());
        if (!ran || stored != kHistoryBills || !toasts.texts.isEmpty()) {
            std::fprintf(stderr, "the pull %s, stored %lld bills, toasts: %s\n", ran ? "ran" : "did not run",
                         static_cast<long long>(stored), qPrintable(toasts.texts.join(QStringLiteral(" | "))));
            ToastSink::install(nullptr);
            return state.SkipWithError("the pull did not bring every bill in one run without an error");
        }
    }
    ToastSink::install(nullptr);
    meter.report(kHistoryBills);
    state.counters["server_rss_mb"] = residentMb(env.historyServer().processId());
    state.counters["client_rss_mb"] = residentMb(0);
    state.counters["client_rss_before_mb"] = clientBeforeMb;
    env.restartHistoryServer();
    env.useServer(env.historyServer());
    env.freshPullDevice();
    if (!QCoro::waitFor(dataSyncerV2().startSync())) return state.SkipWithError("the restarted server did not answer");
    state.counters["server_rss_restarted_mb"] = residentMb(env.historyServer().processId());
}
BENCHMARK(BM_SyncFirstPull100000Bills)->UseManualTime()->Iterations(benchsize::iterations(3))->Unit(benchmark::kMillisecond);

// Its floor: the same rows written by plain SQLite in the same transactions.
void BM_SyncFirstPull100000BillsFloorSql(benchmark::State& state) {
    SyncBenchEnvironment& env = SyncBenchEnvironment::instance();
    if (!readyForHistory(state, env)) return;
    env.freshPullDevice();
    if (!QCoro::waitFor(dataSyncerV2().startSync()) || SyncBenchEnvironment::billCount(env.historyUser()) != kHistoryBills)
        return state.SkipWithError("the pull did not bring every bill");
    measureFloor(state, env, size_t(pageSizeOf(env.historyServer(), env.historyUser(), env.historyToken())));
}
BENCHMARK(BM_SyncFirstPull100000BillsFloorSql)->UseManualTime()->Iterations(benchsize::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace
