// Removing a book's bills from the local database over 100,000 bills (5
// years, 3 books): clearing one year of the largest book (the clear page)
// and removing every bill of a migrated source book (the migrate page),
// each in one transaction through BillDao::clearBook, beside the plainest
// single SQLite DELETE of the same rows (the engine taking each row out of
// all six indexes). For the migrated book (60 % of the table) the DAO drops
// the five secondary indexes, deletes and builds them again; the same three
// steps in plain SQL show what that costs the engine. The removed rows are
// put back between iterations, outside the timing.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <limits>
#include <random>
#include <sqlite3.h>

#include "bean/bill.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_transaction.h"
#include "database/bill_dao.h"

namespace {

constexpr int kClearBenchBills = 100000;
constexpr qint64 kClearBenchStart = 1577836800;  // 2020-01-01 00:00 UTC
constexpr qint64 kClearBenchSpan = qint64(5) * 365 * 24 * 3600;
constexpr qint64 kClearBenchYear = qint64(365) * 24 * 3600;
// The cleared year: the third of the five, in book 1 (60 % of the bills).
constexpr qint64 kClearYearStart = kClearBenchStart + 2 * kClearBenchYear;
constexpr qint64 kClearYearEnd = kClearYearStart + kClearBenchYear - 1;
constexpr qint64 kClearBenchBook = 1;
const QString kClearBenchUser = QStringLiteral("10001");

class ClearBenchDatabase {
public:
    static ClearBenchDatabase& instance() {
        static ClearBenchDatabase db;
        db.open();
        return db;
    }

    // Puts the book's rows of [start, end] back from the copy.
    void restore(qint64 start, qint64 end) {
        DBProvider::db().database().execute(
            QStringLiteral("INSERT OR REPLACE INTO user_bill SELECT * FROM clear_bench_copy WHERE time>=? AND time<=?"),
            {start, end});
    }
    int bookRows(qint64 start, qint64 end) const {
        sqlite3* db = DBProvider::db().database().handle();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM user_bill WHERE bookid=? AND time>=? AND time<=?", -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, kClearBenchBook);
        sqlite3_bind_int64(stmt, 2, start);
        sqlite3_bind_int64(stmt, 3, end);
        const int rows = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    ClearBenchDatabase() {
        open();
        fill();
    }
    // Other benchmarks keep databases of their own; this one is opened again
    // whenever it is used.
    void open() {
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        DBProvider::db().close();
        DBProvider::db().tryOpen();
    }
    void fill() {
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        std::mt19937 random(20240416);
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        BillDao::List bills;
        bills.reserve(kClearBenchBills);
        for (int i = 0; i < kClearBenchBills; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1577836800000000000 + qint64(i) * 1000 + 100000;
            b->userid = kClearBenchUser;
            b->time = kClearBenchStart + kClearBenchSpan * i / kClearBenchBills;
            b->createtime = b->time;
            b->updatetime = b->time;
            const int book = below(100);
            b->bookId = book < 60 ? kClearBenchBook : (book < 85 ? 2 : 3);
            b->status = Bill::kStatusSynced;
            b->type = below(100) < 80 ? Bill::kTypeSpend : Bill::kTypeIncome;
            b->money = double(below(100000)) / 100;
            b->assetid = 1 + below(10);
            b->cateid = 1000 + below(60);
            if (below(100) < 10) b->remark = QStringLiteral("note %1").arg(i);
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        db.execute(QStringLiteral("CREATE TABLE clear_bench_copy AS SELECT * FROM user_bill WHERE bookid=?"),
                   {kClearBenchBook});
        transaction.commit();
    }

    QTemporaryDir _home;
};

// Runs `remove` over the book's rows of [start, end] once an iteration.
template <typename Remove>
void runClearBench(benchmark::State& state, qint64 start, qint64 end, Remove remove) {
    ClearBenchDatabase& db = ClearBenchDatabase::instance();
    const int rows = db.bookRows(start, end);
    for (auto _ : state) {
        remove(start, end);
        state.PauseTiming();
        if (db.bookRows(start, end) != 0) state.SkipWithError("rows left");
        db.restore(start, end);
        state.ResumeTiming();
    }
    state.counters["bills"] = double(rows);
}

void clearThroughDao(qint64 start, qint64 end) {
    benchmark::DoNotOptimize(BillDao().clearBook(kClearBenchUser, kClearBenchBook, start, end));
}

void clearThroughSql(qint64 start, qint64 end) {
    sqlite3* db = DBProvider::db().database().handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM user_bill WHERE bookid=? AND time>=? AND time<=?", -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, kClearBenchBook);
    sqlite3_bind_int64(stmt, 2, start);
    sqlite3_bind_int64(stmt, 3, end);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

void BM_ClearBookYear(benchmark::State& state) { runClearBench(state, kClearYearStart, kClearYearEnd, clearThroughDao); }
BENCHMARK(BM_ClearBookYear)->Unit(benchmark::kMillisecond);

void BM_SqlitePlainClearBookYear(benchmark::State& state) {
    runClearBench(state, kClearYearStart, kClearYearEnd, clearThroughSql);
}
BENCHMARK(BM_SqlitePlainClearBookYear)->Unit(benchmark::kMillisecond);

// The migrate page's removal: every bill of the source, no upper bound.
void BM_ClearMigratedSourceBook(benchmark::State& state) {
    runClearBench(state, 0, std::numeric_limits<qint64>::max(), clearThroughDao);
}
BENCHMARK(BM_ClearMigratedSourceBook)->Unit(benchmark::kMillisecond);

void BM_SqlitePlainClearMigratedSourceBook(benchmark::State& state) {
    runClearBench(state, 0, std::numeric_limits<qint64>::max(), clearThroughSql);
}
BENCHMARK(BM_SqlitePlainClearMigratedSourceBook)->Unit(benchmark::kMillisecond);

// The DELETE between DROP INDEX and CREATE INDEX of the five secondary
// indexes, in one transaction: the engine's own cost of the DAO's way.
void BM_SqlitePlainRebuildClearMigratedSourceBook(benchmark::State& state) {
    runClearBench(state, 0, std::numeric_limits<qint64>::max(), [](qint64 start, qint64 end) {
        sqlite3* db = DBProvider::db().database().handle();
        static const char* const kColumns[] = {"cateid", "assetid", "fromid", "targetid", "packid"};
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const char* column : kColumns)
            sqlite3_exec(db, QByteArray("DROP INDEX idx_user_bill_").append(column).constData(), nullptr, nullptr, nullptr);
        clearThroughSql(start, end);
        for (const char* column : kColumns) {
            const QByteArray sql =
                QByteArray("CREATE INDEX idx_user_bill_").append(column).append(" ON user_bill (").append(column).append(')');
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
}
BENCHMARK(BM_SqlitePlainRebuildClearMigratedSourceBook)->Unit(benchmark::kMillisecond);

}  // namespace
