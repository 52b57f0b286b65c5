// Loading one month of a book's bills from a database of realistic size,
// through the bill DAO (rows, bills, categories, tags, sub-bills) and, beside
// it, through the plainest single SQLite query over the same rows, so the
// ratio of the two shows what the DAO costs above the engine.
//
// The database (100,000 bills over 5 years, 10 assets, 3 books, 60
// categories, 20 tags) is made once in a temporary ZELTO_HOME.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <random>
#include <sqlite3.h>

#include "bean/bill.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_transaction.h"
#include "core/network/parser/sync_result_pull.h"
#include "database/bill_dao.h"
#include "sqlite_row_checksum.h"
#include "bench_size.h"

namespace {

const int kBills = benchsize::count(100000);
constexpr qint64 kStart = 1577836800;  // 2020-01-01 00:00 UTC
constexpr qint64 kSpan = qint64(5) * 365 * 24 * 3600;
constexpr qint64 kMonth = qint64(30) * 24 * 3600;
// The month loaded: the last full month of the five years, in book 1.
constexpr qint64 kMonthStart = kStart + kSpan - 2 * kMonth;
constexpr qint64 kMonthEnd = kMonthStart + kMonth;
constexpr qint64 kBook = 1;
const QString kUser = QStringLiteral("10001");

class BenchDatabase {
public:
    static BenchDatabase& instance() {
        static BenchDatabase db;
        return db;
    }

    ~BenchDatabase() {
        DBProvider::db().close();
        if (_hadHome) {
            qputenv("ZELTO_HOME", _previousHome);
        } else {
            qunsetenv("ZELTO_HOME");
        }
    }

private:
    BenchDatabase() {
        _hadHome = qEnvironmentVariableIsSet("ZELTO_HOME");
        _previousHome = qgetenv("ZELTO_HOME");
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        DBProvider::db().close();
        fill();
    }

    void fill() {
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        // 10 top-level categories with 5 subcategories each.
        for (int parent = 0; parent < 10; ++parent) {
            const qint64 parentId = 1000 + parent * 10;
            db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                      "VALUES (?, ?, ?, -1, 1, ?, -1)"),
                       {parentId, QStringLiteral("Category %1").arg(parent), parent < 8 ? 0 : 1, kUser});
            for (int child = 1; child <= 5; ++child) {
                db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                          "VALUES (?, ?, ?, ?, 2, ?, -1)"),
                           {parentId + child, QStringLiteral("Sub %1.%2").arg(parent).arg(child), parent < 8 ? 0 : 1,
                            parentId, kUser});
            }
        }
        for (int t = 0; t < 20; ++t) {
            db.execute(QStringLiteral("INSERT INTO bill_tags8 (id, name, userid, groupid) VALUES (?, ?, ?, 'g1')"),
                       {QStringLiteral("tag%1").arg(t), QStringLiteral("Tag %1").arg(t), kUser});
        }

        std::mt19937 random(20240301);
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        BillDao::List bills;
        bills.reserve(kBills);
        QList<qint64> spendIds;  // recent spending bills that a refund can point to
        for (int i = 0; i < kBills; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1577836800000000000 + qint64(i) * 1000 + 100000;
            b->userid = kUser;
            b->time = kStart + kSpan * i / kBills;
            b->createtime = b->time;
            b->updatetime = b->time;
            const int book = below(100);
            b->bookId = book < 60 ? kBook : (book < 85 ? 2 : 3);
            b->status = below(100) < 98 ? Bill::kStatusSynced : Bill::kStatusChanged;
            b->money = double(below(100000)) / 100;
            b->assetid = 1 + below(10);
            b->descinfo = QStringLiteral("Asset %1").arg(b->assetid);
            const int kind = below(100);
            const int parent = below(10);
            b->cateid = 1000 + parent * 10 + 1 + below(5);
            if (kind < 70) {
                b->type = Bill::kTypeSpend;
                spendIds.append(b->id);
            } else if (kind < 85) {
                b->type = Bill::kTypeIncome;
            } else if (kind < 95) {
                b->type = Bill::kTypeTransfer;
                b->cateid = -1;
                b->fromid = b->assetid;
                b->targetid = 1 + below(10);
                b->descinfo = QStringLiteral("Asset %1->Asset %2").arg(b->fromid).arg(b->targetid);
            } else if (kind < 98 || spendIds.isEmpty()) {
                b->type = Bill::kTypeBaoxiao;
            } else {
                // A refund of a recent spending bill, linked both ways.
                b->type = Bill::kTypeRefund;
                const qint64 source = spendIds[spendIds.size() - 1 - below(int(std::min<qsizetype>(50, spendIds.size())))];
                b->extra = BillExtra();
                b->extra->refundsid = source;
                const qint64 index = (source - 1577836800000000000 - 100000) / 1000;
                BillDao::Ptr& target = bills[index];
                if (!target->extra) target->extra = BillExtra();
                if (!target->extra->rfds) target->extra->rfds = BillAmountMap();
                target->extra->rfds->append({b->id, 1.0});
            }
            if (below(100) < 30) {
                if (!b->extra) b->extra = BillExtra();
                b->extra->tagIDs = QStringList{QStringLiteral("tag%1").arg(below(20))};
            }
            if (below(100) < 10) b->remark = QStringLiteral("note %1").arg(i);
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        transaction.commit();
    }

    QTemporaryDir _home;
    QByteArray _previousHome;
    bool _hadHome = false;
};

const QStringList kMonthConditions = {QStringLiteral("userid=?"), QStringLiteral("bookid=?"), QStringLiteral("time>=?"),
                                      QStringLiteral("time<?"), QStringLiteral("status!=?")};

void BM_BillDaoLoadMonth(benchmark::State& state) {
    BenchDatabase::instance();
    const BillDao dao;
    qsizetype count = 0;
    for (auto _ : state) {
        const BillDao::List bills =
            dao._listWhere(kMonthConditions, {kUser, kBook, kMonthStart, kMonthEnd, Bill::kStatusDeleted},
                           {.orderCols = BillDao::billOrderCols(), .whereEquals = false}, true);
        count = bills.size();
        benchmark::DoNotOptimize(bills.data());
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_BillDaoLoadMonth)->Unit(benchmark::kMillisecond);

// The same rows read by one prepared statement, every column taken out
// once, nothing built from them.
void BM_SqlitePlainLoadMonth(benchmark::State& state) {
    BenchDatabase::instance();
    sqlite3* db = DBProvider::db().database().handle();
    const QByteArray user = kUser.toUtf8();
    qsizetype count = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT * FROM user_bill WHERE userid=? AND bookid=? AND time>=? AND time<? AND status!=? "
                           "ORDER BY time DESC, packid DESC, id DESC",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, user.constData(), int(user.size()), SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, kBook);
        sqlite3_bind_int64(stmt, 3, kMonthStart);
        sqlite3_bind_int64(stmt, 4, kMonthEnd);
        sqlite3_bind_int64(stmt, 5, Bill::kStatusDeleted);
        count = 0;
        quint64 checksum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            checksum += sqliteRowChecksum(stmt);
            ++count;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_SqlitePlainLoadMonth)->Unit(benchmark::kMillisecond);

// Writing bills, under the rollback journal (wal:0) and under the
// write-ahead log (wal:1), both with synchronous FULL, into the same
// database: a batch save (as an import or the push reply), a pulled page
// and a single bill saved by the entry form. Every iteration writes the
// same ids again, so the file does not grow between iterations.
// The mode is switched through the provider, which stops the checkpointer's
// own connection to the file while the file leaves the log.
class JournalMode {
public:
    explicit JournalMode(bool wal) {
        {
            SqliteStatement current = DBProvider::db().database().prepare(QStringLiteral("PRAGMA journal_mode"));
            _wasWal = current.step() && current.columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        }
        if (!DBProvider::db().setWriteAheadLog(wal)) qFatal("The benchmark database did not change its journal mode");
    }
    ~JournalMode() { DBProvider::db().setWriteAheadLog(_wasWal); }

private:
    bool _wasWal = true;
};

// Bills of 2019, before every month the read benchmarks load.
BillDao::List writeBenchBills(int count, qint64 firstId) {
    BillDao::List bills;
    for (int i = 0; i < count; ++i) {
        auto b = std::make_shared<Bill>();
        b->id = firstId + i;
        b->userid = kUser;
        b->time = kStart - 3600 * (i + 1);
        b->createtime = b->time;
        b->updatetime = b->time;
        b->bookId = kBook;
        b->status = Bill::kStatusChanged;
        b->money = 10 + i * 0.25;
        b->assetid = 1 + i % 10;
        b->cateid = 1001 + i % 5;
        b->remark = QStringLiteral("written %1").arg(i);
        bills.append(std::move(b));
    }
    return bills;
}

void BM_BillSaveBatch(benchmark::State& state) {
    BenchDatabase::instance();
    const JournalMode mode(state.range(0) != 0);
    const BillDao::List bills = writeBenchBills(200, 1900000000000100000);
    for (auto _ : state) BillDao().saveAll(bills);
    state.counters["bills"] = double(bills.size());
}
BENCHMARK(BM_BillSaveBatch)->ArgName("wal")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BillSavePullPage(benchmark::State& state) {
    BenchDatabase::instance();
    const JournalMode mode(state.range(0) != 0);
    SyncResultPull page;
    page.changes = QList<Bill>();
    for (const BillDao::Ptr& bill : writeBenchBills(100, 1900000000000200000)) {
        Bill pulled = *bill;
        pulled.status = Bill::kStatusSynced;
        page.changes->append(pulled);
    }
    page.deletes = QList<qint64>();
    for (qint64 i = 0; i < 10; ++i) page.deletes->append(1900000000000300000 + i);
    for (auto _ : state) BillDao().savePullResult(page);
    state.counters["bills"] = double(page.changes->size());
}
BENCHMARK(BM_BillSavePullPage)->ArgName("wal")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BillSaveSingle(benchmark::State& state) {
    BenchDatabase::instance();
    const JournalMode mode(state.range(0) != 0);
    const BillDao::List bills = writeBenchBills(1, 1900000000000400000);
    for (auto _ : state) BillDao().insertOrReplace(bills.first());
}
BENCHMARK(BM_BillSaveSingle)->ArgName("wal")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
