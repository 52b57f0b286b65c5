// Statistics of a year among 100,000 bills over five years in one book:
// the engine beside the plain SQL aggregate of the same rows, and the
// statistics page opened on that year until painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/date_filter.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "stat/local_stat_helper.h"
#include "database/bill_dao.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/widget/category_date_provider.h"
#include "utils/session_test_support.h"
#include "sqlite_row_checksum.h"
#include "bench_size.h"

namespace {

const int kStatBenchBills = benchsize::count(100000);
const QString kStatBenchUser = QStringLiteral("20001");

// One book of 60 categories (12 parents with 4 subs each) and bills spread
// evenly over 2020 to 2024: spending, income, transfers with fees and
// reimbursable spending.
class StatBenchDatabase {
public:
    static StatBenchDatabase& instance() {
        static StatBenchDatabase db;
        return db;
    }

private:
    StatBenchDatabase() {
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        _session.userId = kStatBenchUser;
        // The engine reads the logged-in user's bills.
        User user;
        user.id = kStatBenchUser;
        user.time = 1600000000;
        AccountManager::instance().onPreLogin(user, QStringLiteral("bench-token"));
        // The statistics page opens on the current book: the user's default book.
        BookManager::instance().init();
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        for (int p = 0; p < 12; ++p) {
            const qint64 parent = 500 + p * 10;
            db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) VALUES "
                                      "(?, ?, ?, -1, 1, ?, -1)"),
                       {parent, QStringLiteral("Parent %1").arg(p), p < 9 ? 0 : 1, kStatBenchUser});
            for (int s = 1; s <= 4; ++s) {
                db.execute(QStringLiteral("INSERT INTO category (id, name, type, parentid, level, userid, bookid) "
                                          "VALUES (?, ?, ?, ?, 2, ?, -1)"),
                           {parent + s, QStringLiteral("Child %1-%2").arg(p).arg(s), p < 9 ? 0 : 1, parent,
                            kStatBenchUser});
            }
        }
        const qint64 first = QDate(2020, 1, 1).startOfDay().toSecsSinceEpoch();
        const qint64 span = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch() - first;
        BillDao::List bills;
        bills.reserve(kStatBenchBills);
        quint32 seed = 7;
        const auto next = [&seed](quint32 n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < kStatBenchBills; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1600000000000000000 + qint64(i) * 997;
            b->userid = kStatBenchUser;
            b->bookId = -1;
            b->time = first + span * i / kStatBenchBills;
            b->status = Bill::kStatusSynced;
            b->money = double(next(50000) + 1) / 100;
            const quint32 kind = next(100);
            const quint32 parent = kind < 75 ? next(9) : 9 + next(3);
            b->cateid = 500 + parent * 10 + next(5);
            if (kind < 70) {
                b->type = Bill::kTypeSpend;
            } else if (kind < 75) {
                b->type = Bill::kTypeBaoxiao;
                b->cateid = 500 + next(9) * 10;
            } else if (kind < 90) {
                b->type = Bill::kTypeIncome;
            } else {
                b->type = Bill::kTypeTransfer;
                b->cateid = -1;
                b->extra.emplace();
                b->extra->transfee = next(4) == 0 ? 1.5 : 0;
            }
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        transaction.commit();
    }

    QTemporaryDir _home;
    FakeLoginSession _session;
};

void BM_StatYearEngine(benchmark::State& state) {
    StatBenchDatabase::instance();
    const DateFilter year = DateFilter::newYearFilter(2024);
    const BookFilter books(Book(-1, kStatBenchUser));
    qsizetype count = 0;
    for (auto _ : state) {
        const TimeRangeStatistics stats = LocalStatHelper().stat({&year, &books});
        count = stats.bills.size();
        benchmark::DoNotOptimize(stats.statSet.totalSpend());
    }
    state.counters["bills"] = double(count);
}
BENCHMARK(BM_StatYearEngine)->Unit(benchmark::kMillisecond);

// The engine's own work on a year's bills already read: the month groups and
// the type, category and member sums.
void BM_StatYearProcess(benchmark::State& state) {
    StatBenchDatabase::instance();
    const DateFilter year = DateFilter::newYearFilter(2024);
    const BookFilter books(Book(-1, kStatBenchUser));
    const QList<Bill> bills = LocalStatHelper().stat({&year, &books}).bills;
    for (auto _ : state) {
        const TimeRangeStatistics stats = LocalStatHelper().processStat(year, books, nullptr, bills);
        benchmark::DoNotOptimize(stats.statSet.totalSpend());
    }
    state.counters["bills"] = double(bills.size());
}
BENCHMARK(BM_StatYearProcess)->Unit(benchmark::kMillisecond);

// The same rows summed by type and category in one statement.
void BM_StatYearPlainSql(benchmark::State& state) {
    StatBenchDatabase::instance();
    const qint64 start = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
    const qint64 end = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch() - 1;
    for (auto _ : state) {
        SqliteStatement statement(DBProvider::db().database(),
                                  QStringLiteral("SELECT type, cateid, SUM(money), COUNT(*) FROM user_bill WHERE userid=? "
                                                 "AND bookid=? AND time>=? AND time<=? AND status!=? "
                                                 "GROUP BY type, cateid"));
        statement.bindAll({kStatBenchUser, qint64(-1), start, end, qint64(Bill::kStatusDeleted)});
        double total = 0;
        qint64 rows = 0;
        while (statement.step()) {
            total += sqlite3_column_double(statement.handle(), 2);
            rows += sqlite3_column_int64(statement.handle(), 3);
        }
        benchmark::DoNotOptimize(total);
        state.counters["bills"] = double(rows);
    }
}
BENCHMARK(BM_StatYearPlainSql)->Unit(benchmark::kMillisecond);

// The floor of an engine that works bill by bill: the year's rows with the
// columns the engine reads (amounts, types, categories, times, extra data,
// users and images), in its order, as one statement. The aggregate above
// sums inside the engine and reads neither the extra data nor the order.
void BM_StatYearPlainSqlRows(benchmark::State& state) {
    StatBenchDatabase::instance();
    const qint64 start = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
    const qint64 end = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch() - 1;
    for (auto _ : state) {
        SqliteStatement statement(DBProvider::db().database(),
                                  QStringLiteral("SELECT id, userid, bookid, type, money, status, cateid, time, extra, "
                                                 "packid, username, images FROM user_bill WHERE userid=? AND bookid=? "
                                                 "AND time>=? AND time<=? AND status!=? "
                                                 "ORDER BY time DESC, packid DESC, id DESC"));
        statement.bindAll({kStatBenchUser, qint64(-1), start, end, qint64(Bill::kStatusDeleted)});
        quint64 checksum = 0;
        qint64 rows = 0;
        while (statement.step()) {
            checksum += sqliteRowChecksum(statement.handle());
            ++rows;
        }
        benchmark::DoNotOptimize(checksum);
        state.counters["bills"] = double(rows);
    }
}
BENCHMARK(BM_StatYearPlainSqlRows)->Unit(benchmark::kMillisecond);

// Opening the statistics page on the year until its first result is painted.
// Untimed: closes the window and deletes the page.
void statBenchClose(benchmark::State& state, QWidget& window, QWidget* page) {
    state.PauseTiming();
    window.close();
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EventBus::resetForTests();
    state.ResumeTiming();
}

void BM_StatPageOpenYear(benchmark::State& state) {
    StatBenchDatabase::instance();
    qsizetype bills = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1200, 700);
        auto* page = new BillStatPage(DateFilter::newYearFilter(2024), true, &window);
        page->resize(1200, 700);
        window.show();
        for (int i = 0; i < 2000 && page->presenter().delivered() == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents();
        const QImage picture = window.grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
        bills = page->statistics().bills.size();
        statBenchClose(state, window, page);
    }
    state.counters["bills"] = double(bills);
}
BENCHMARK(BM_StatPageOpenYear)->Unit(benchmark::kMillisecond);

// The first parent category (with its four subcategories) over all time.
Category statBenchParent() {
    Category c(QStringLiteral("Parent 0"), 0);
    c.id = 500;
    c.level = 1;
    c.parentId = -1;
    c.userid = kStatBenchUser;
    c.bookId = -1;
    return c;
}

// The drill-down page of that category opened over all time until painted.
void BM_SingleStatPageOpenAll(benchmark::State& state) {
    StatBenchDatabase::instance();
    CategoryDateProvider::instance().setState(DateFilter::create(-1, -1));
    qsizetype bills = 0;
    for (auto _ : state) {
        QWidget window;
        window.resize(1200, 700);
        auto* page = new SingleStatPage(SingleStatSubject::ofCategory(statBenchParent()), &window);
        // The first page of a session starts on the current year: all time again.
        CategoryDateProvider::instance().setState(DateFilter::create(-1, -1));
        page->resize(1200, 700);
        window.show();
        for (int i = 0; i < 2000 && !page->loaded(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents();
        const QImage picture = window.grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
        bills = page->result().list ? page->result().list->billCount() : 0;
        statBenchClose(state, window, page);
    }
    state.counters["bills"] = double(bills);
}
BENCHMARK(BM_SingleStatPageOpenAll)->Unit(benchmark::kMillisecond);

// The plain SQL of the same rows.
void BM_SingleStatPlainSql(benchmark::State& state) {
    StatBenchDatabase::instance();
    for (auto _ : state) {
        SqliteStatement statement(DBProvider::db().database(),
                                  QStringLiteral("SELECT * FROM user_bill WHERE userid=? AND bookid=? AND status!=? "
                                                 "AND cateid IN (500, 501, 502, 503, 504) ORDER BY time DESC"));
        statement.bindAll({kStatBenchUser, qint64(-1), qint64(Bill::kStatusDeleted)});
        qint64 rows = 0;
        while (statement.step()) ++rows;
        benchmark::DoNotOptimize(rows);
        state.counters["bills"] = double(rows);
    }
}
BENCHMARK(BM_SingleStatPlainSql)->Unit(benchmark::kMillisecond);

}  // namespace
