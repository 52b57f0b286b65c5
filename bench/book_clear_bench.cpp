// Removing a book's bills from the local database over 100,000 bills (5
// years, 3 books): clearing one year of the largest book (the clear page)
// and removing every bill of a migrated source book (the migrate page),
// each in one transaction through BillDao::clearBook, beside the plainest
// single SQLite DELETE of the same rows (the engine taking each row out of
// every index that holds it). For the migrated book (60 % of the table) the
// DAO drops the indexes of every bill but the one that finds the rows,
// deletes and builds them again; the same three steps in plain SQL show
// what that costs the engine, and the DELETE on a table with only the
// finding index where the engine's floor is. The removed rows are put back
// between iterations, outside the timing, and the log copied into the
// file (the checkpointer's work between two removals).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <limits>
#include <random>
#include <vector>
#include <sqlite3.h>

#include "bean/bill.h"
#include "core/database/db_provider.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_transaction.h"
#include "database/bill_dao.h"
#include "bench_size.h"

namespace {

const int kClearBenchBills = benchsize::count(100000);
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

    // Puts the book's rows of [start, end] back from the copy, and copies
    // the log into the file as the checkpointer would in the time before
    // the next removal, so each removal starts from an empty log.
    bool restore(qint64 start, qint64 end) {
        SqliteConnection& db = DBProvider::db().database();
        db.execute(QStringLiteral("INSERT OR REPLACE INTO user_bill SELECT * FROM clear_bench_copy WHERE time>=? AND time<=?"),
                   {start, end});
        return checkpoint();
    }
    // Busy while the checkpointer's own checkpoint runs: tried again, with
    // a pause that leaves the checkpointer's thread the processor, for at
    // most a minute; false when the log could not be emptied.
    static bool checkpoint() {
        sqlite3* db = DBProvider::db().database().handle();
        QDeadlineTimer deadline(60000);
        for (;;) {
            const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            if (rc != SQLITE_BUSY) return rc == SQLITE_OK;
            if (deadline.hasExpired()) return false;
            QThread::msleep(1);
        }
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
        if (!db.restore(start, end)) state.SkipWithError("the log could not be copied into the file");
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

// The full secondary indexes of the bill table (those of every bill, as
// the schema declares them), without the one that finds a book's rows: the
// ones the DAO drops and builds again when most of the table goes.
std::vector<const DbIndex*> clearBenchFullIndexes() {
    std::vector<const DbIndex*> out;
    for (const DbIndex& index : DbSchema::indexes())
        if (QLatin1String(index.table) == QLatin1String("user_bill") && !index.where &&
            QLatin1String(index.name) != QLatin1String("idx_user_bill_book_time"))
            out.push_back(&index);
    return out;
}

void clearBenchExec(const QString& sql) { sqlite3_exec(DBProvider::db().database().handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr); }

// The DELETE between DROP INDEX and CREATE INDEX of those indexes, in one
// transaction: the engine's own cost of the DAO's way.
void BM_SqlitePlainRebuildClearMigratedSourceBook(benchmark::State& state) {
    const std::vector<const DbIndex*> indexes = clearBenchFullIndexes();
    runClearBench(state, 0, std::numeric_limits<qint64>::max(), [&indexes](qint64 start, qint64 end) {
        clearBenchExec(QStringLiteral("BEGIN"));
        for (const DbIndex* index : indexes) clearBenchExec(QStringLiteral("DROP INDEX ") + QLatin1String(index->name));
        clearThroughSql(start, end);
        for (const DbIndex* index : indexes) clearBenchExec(index->createSql());
        clearBenchExec(QStringLiteral("COMMIT"));
    });
}
BENCHMARK(BM_SqlitePlainRebuildClearMigratedSourceBook)->Unit(benchmark::kMillisecond);

// The engine's floor: the same DELETE on a table with only the index that
// finds the rows, committed without a checkpoint. Every other index of the
// table is dropped before and made again after each removal, untimed.
void BM_SqliteFloorClearMigratedSourceBook(benchmark::State& state) {
    ClearBenchDatabase& db = ClearBenchDatabase::instance();
    const qint64 start = 0;
    const qint64 end = std::numeric_limits<qint64>::max();
    const int rows = db.bookRows(start, end);
    std::vector<const DbIndex*> others;
    for (const DbIndex& index : DbSchema::indexes())
        if (QLatin1String(index.table) == QLatin1String("user_bill") &&
            QLatin1String(index.name) != QLatin1String("idx_user_bill_book_time"))
            others.push_back(&index);
    for (auto _ : state) {
        state.PauseTiming();
        for (const DbIndex* index : others) clearBenchExec(QStringLiteral("DROP INDEX ") + QLatin1String(index->name));
        if (!ClearBenchDatabase::checkpoint()) state.SkipWithError("the log could not be copied into the file");
        state.ResumeTiming();
        clearThroughSql(start, end);
        state.PauseTiming();
        if (db.bookRows(start, end) != 0) state.SkipWithError("rows left");
        for (const DbIndex* index : others) clearBenchExec(index->createSql());
        if (!db.restore(start, end)) state.SkipWithError("the log could not be copied into the file");
        state.ResumeTiming();
    }
    state.counters["bills"] = double(rows);
}
BENCHMARK(BM_SqliteFloorClearMigratedSourceBook)->Unit(benchmark::kMillisecond);

}  // namespace
