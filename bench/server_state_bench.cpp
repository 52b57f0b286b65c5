// The server's store of JSON rows by module, user and key: 100,000 rows of
// 20,000 accounts written through the store itself (rows per second, in
// transactions of 500 rows as a busy server's requests make them), and the
// resident memory of a zelto-server started on that file after it answered
// requests of a thousand of those accounts that read their rows. Beside it
// the same server on a file of only the thousand accounts that ask, and on
// an empty one: what the server holds must not grow with what it stores.
#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

#include "bench_size.h"
#include "server_state.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using Json = ServerState::Json;

const int kStateBenchUsers = benchsize::count(20000);
const int kStateBenchAsking = benchsize::count(1000);
const int kStateBenchBatch = 500;
const QString kStateBenchBudgetKey = QStringLiteral(R"(book/-1/{"month":"2026-1"})");

double stateBenchResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

QString stateBenchUid(int n) { return QString::number(300000 + n); }
QString stateBenchToken(int n) { return QStringLiteral("token-%1").arg(n); }

// Five rows of an account, as the account, tag and budget modules keep them.
void stateBenchPutAccount(ServerState& store, int n) {
    const QString uid = stateBenchUid(n);
    const QString phone = QStringLiteral("1380%1").arg(n, 7, 10, QLatin1Char('0'));
    store.put("account", uid, "profile",
              Json{{"uid", uid.toStdString()}, {"name", "Account " + std::to_string(n)}, {"mobile", phone.toStdString()},
                   {"email", ""}, {"gender", 0}, {"headimg", ""}, {"regtime", 1700000000000LL + n},
                   {"vipend", 0}, {"vip", 0}});
    store.put("account", uid, "token",
              QCryptographicHash::hash(stateBenchToken(n).toUtf8(), QCryptographicHash::Sha256).toHex().toStdString());
    store.put("account", QString(), QStringLiteral("acct/") + phone, uid.toStdString());
    Json tags = Json::array();
    for (int t = 0; t < 8; ++t)
        tags.push_back(Json{{"tagid", 100000000 + n * 8 + t}, {"name", "tag " + std::to_string(t)}, {"sort", t}});
    store.put("tag", uid, "tags", tags);
    Json budgets = Json::array();
    for (int b = 0; b < 3; ++b)
        budgets.push_back(Json{{"budgetid", 200000000 + n * 3 + b}, {"bookid", -1}, {"type", 1},
                               {"typeinfo", "2026,1"}, {"money", 1000 + b}, {"cateid", b}});
    store.put("budget", uid, kStateBenchBudgetKey, budgets);
}

// Writes the accounts [0, count) into the file; false when the store
// refused.
bool stateBenchFill(const QString& file, int count) {
    ServerState store;
    QString error;
    if (!store.open(file, &error)) return false;
    for (int start = 0; start < count; start += kStateBenchBatch) {
        store.begin();
        for (int n = start; n < std::min(count, start + kStateBenchBatch); ++n) stateBenchPutAccount(store, n);
        if (!store.commit()) return false;
    }
    return true;
}

// The server on the file, after each of the asking accounts listed its
// budgets; its resident memory, or -1 when a request failed.
double stateBenchServedMb(const QString& file, int asking) {
    TestServer server({QStringLiteral("--data"), file});
    if (!server.isRunning()) return -1;
    for (int n = 0; n < asking; ++n) {
        auto headers = test_signing::signedHeaders("budget", "list");
        headers.append(qMakePair(QByteArray("devid"), QByteArray("device-1")));
        headers.append(qMakePair(QByteArray("utoken"), stateBenchToken(n).toUtf8()));
        const QByteArray body = "uid=" + stateBenchUid(n).toUtf8() + "&bookid=-1&flts=" +
                                QUrl::toPercentEncoding(QStringLiteral(R"({"month":"2026-1"})"));
        const TestServer::Reply reply = server.call("POST", QStringLiteral("budget/list"), body, headers);
        const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
        if (!answer.is_object() || answer.value("ec", 0) != 200 || answer["data"]["list"].size() != 3) return -1;
    }
    return stateBenchResidentMb(server.processId());
}

void BM_ServerStateRows(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("many.db"));
    for (auto _ : state) {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        if (!stateBenchFill(file, kStateBenchUsers)) return state.SkipWithError("the store refused the rows");
    }
    state.SetItemsProcessed(state.iterations() * kStateBenchUsers * 5);
    const QString few = dir.filePath(QStringLiteral("few.db"));
    if (!stateBenchFill(few, kStateBenchAsking)) return state.SkipWithError("the store refused the rows");
    const double emptyMb = stateBenchServedMb(dir.filePath(QStringLiteral("empty.db")), 0);
    const double fewMb = stateBenchServedMb(few, kStateBenchAsking);
    const double manyMb = stateBenchServedMb(file, kStateBenchAsking);
    if (emptyMb < 0 || fewMb < 0 || manyMb < 0) return state.SkipWithError("the server did not answer from its rows");
    state.counters["rows"] = double(kStateBenchUsers) * 5;
    state.counters["server_rss_empty_mb"] = emptyMb;
    state.counters["server_rss_few_rows_mb"] = fewMb;
    state.counters["server_rss_many_rows_mb"] = manyMb;
}
BENCHMARK(BM_ServerStateRows)->Iterations(benchsize::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace
