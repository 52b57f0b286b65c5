// The home page over a database of 100,000 bills over five years, ending
// the end of this month: building the home in a shown 1200 x 700 window (desktop) and
// a 420 x 800 one (phone) until the current month's bills are loaded and
// painted, which is what a start waits for after the window opens; and a
// saved bill reaching the shown home list ("bill.add" handled and laid out).
// Beside them the plain SQL query of the month's rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <random>
#include <sqlite3.h>

#include "account/account_manager.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "book/book_manager.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "home/home_data_provider.h"
#include "home/home_switch_providers.h"
#include "home/home_time_provider.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/home/home_page.h"
#include "ui/home/mainbilllist/main_bill_list_for_mobile.h"
#include "bench_size.h"

namespace {

const int kHomeBenchBills = benchsize::count(100000);

class HomeBenchDatabase {
public:
    static HomeBenchDatabase& instance() {
        static HomeBenchDatabase db;
        return db;
    }
    qint64 monthStart() const { return _monthStart; }

private:
    HomeBenchDatabase() {
        // ZELTO_BENCH_HOME keeps the profile, so a real start can be timed on
        // the same database afterwards.
        const QByteArray kept = qgetenv("ZELTO_BENCH_HOME");
        qputenv("ZELTO_HOME", kept.isEmpty() ? _home.path().toUtf8() : kept);
        // The network stays out of the measurement: nothing listens there.
        qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        AccountManager::instance().init();
        BookManager::instance().init();
        const QDate today = QDate::currentDate();
        _monthStart = QDate(today.year(), today.month(), 1).startOfDay().toSecsSinceEpoch();
        fill();
    }

    void fill() {
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        std::mt19937 random(20260315);
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        // The last bill falls at the end of this month, so the home's month is
        // a full one (about 1,600 bills of the current book).
        const QDate today = QDate::currentDate();
        const qint64 end = QDate(today.year(), today.month(), 1).addMonths(1).startOfDay().toSecsSinceEpoch() - 60;
        const qint64 span = qint64(5 * 365) * 86400;
        const qint64 start = end - span;
        const qint64 book = BookManager::instance().getCurrentBookId();
        BillDao::List bills;
        bills.reserve(kHomeBenchBills);
        for (int i = 0; i < kHomeBenchBills; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1577836800000000000 + qint64(i) * 1000 + 100000;
            b->time = start + span * i / kHomeBenchBills;
            b->createtime = b->time;
            b->updatetime = b->time;
            b->bookId = below(100) < 95 ? book : book + 7;
            b->userid = QString();
            b->status = Bill::kStatusSynced;
            b->money = double(below(100000)) / 100;
            b->assetid = 1 + below(10);
            b->descinfo = QStringLiteral("Asset %1").arg(b->assetid);
            const int kind = below(100);
            b->type = kind < 75 ? Bill::kTypeSpend : kind < 92 ? Bill::kTypeIncome : Bill::kTypeBaoxiao;
            if (below(4) == 0) b->remark = QStringLiteral("Weekly shopping %1").arg(i % 40);
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        transaction.commit();
    }

    QTemporaryDir _home;
    qint64 _monthStart = 0;
};

// Runs the event loop until the home data holds the current month's bills.
void homeBenchWaitForMonth() {
    for (int i = 0; i < 200 && homeDataProvider().value().isEmpty(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void homeBenchOpen(benchmark::State& state, QSize size) {
    HomeBenchDatabase::instance();
    qint64 rows = 0;
    for (auto _ : state) {
        resetHomeProvidersForTests();
        QWidget window;
        window.resize(size);
        auto* home = new HomePage(&window);
        home->resize(size);
        window.show();
        homeBenchWaitForMonth();
        QCoreApplication::sendPostedEvents();
        const QImage picture = window.grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
        rows = homeDataProvider().value().size();
        state.PauseTiming();
        window.close();
        delete home;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EventBus::resetForTests();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BM_HomeOpenDesktopToCurrentMonth(benchmark::State& state) { homeBenchOpen(state, QSize(1200, 700)); }
void BM_HomeOpenPhoneToCurrentMonth(benchmark::State& state) { homeBenchOpen(state, QSize(420, 800)); }

// A saved bill of the current month reaching the phone list: appended,
// regrouped, handed to the list view and laid out.
void BM_HomeSavedBillUpdatesPhoneList(benchmark::State& state) {
    HomeBenchDatabase& db = HomeBenchDatabase::instance();
    resetHomeProvidersForTests();
    QWidget window;
    window.resize(420, 800);
    auto* list = new MainBillListForMobile(&window);
    list->resize(420, 800);
    window.show();
    homeBenchWaitForMonth();
    Bill bill;
    bill.bookId = BookManager::instance().getCurrentBookId();
    bill.type = Bill::kTypeSpend;
    bill.money = 12.5;
    bill.time = db.monthStart() + 3600;
    qint64 id = 1;
    for (auto _ : state) {
        bill.id = id++;
        eventBus().sendEvent(EventNames::billAdd, QVariant::fromValue(bill));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        state.PauseTiming();
        eventBus().sendEvent(EventNames::billDelete, QVariant::fromValue(bill));
        state.ResumeTiming();
    }
    state.counters["rows"] = double(list->billList()->billModel()->rowCount());
    delete list;
    EventBus::resetForTests();
}

// The shown phone home switching its period from the month to a whole year
// (about 19,000 bills) or to all time (about 95,000), until the new list is
// loaded, handed to the view and painted.
void homeBenchSwitchPeriod(benchmark::State& state, const DateFilter& period) {
    HomeBenchDatabase::instance();
    resetHomeProvidersForTests();
    QWidget window;
    window.resize(420, 800);
    auto* home = new HomePage(&window);
    home->resize(420, 800);
    window.show();
    homeBenchWaitForMonth();
    const DateFilter month = homeTimeProvider().value();
    const auto waitFor = [](qsizetype bills) {
        for (int i = 0; i < 2000 && homeDataProvider().value().size() != bills; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const qsizetype monthBills = homeDataProvider().value().size();
    qsizetype bills = 0;
    for (auto _ : state) {
        homeTimeProvider().set(period);
        for (int i = 0; i < 2000 && homeDataProvider().value().size() == monthBills; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
        const QImage picture = window.grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
        bills = homeDataProvider().value().size();
        state.PauseTiming();
        homeTimeProvider().set(month);
        waitFor(monthBills);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(bills);
    delete home;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EventBus::resetForTests();
}

void BM_HomeSwitchToThisYear(benchmark::State& state) {
    homeBenchSwitchPeriod(state, DateFilter::newYearFilter(QDate::currentDate().year()));
}
void BM_HomeSwitchToAllTime(benchmark::State& state) { homeBenchSwitchPeriod(state, DateFilter()); }

// The month's rows by the plain SQL statement, for comparison.
void BM_HomeMonthPlainSql(benchmark::State& state) {
    HomeBenchDatabase& db = HomeBenchDatabase::instance();
    const qint64 book = BookManager::instance().getCurrentBookId();
    qint64 rows = 0;
    for (auto _ : state) {
        SqliteStatement statement(DBProvider::db().database(),
                                  QStringLiteral("SELECT * FROM user_bill WHERE bookid = ? AND userid = ? AND status != 0 "
                                                 "AND time >= ? AND time <= ? ORDER BY time DESC"));
        statement.bindAll({book, QString(), db.monthStart(), QDateTime::currentSecsSinceEpoch() + 86400 * 31});
        rows = 0;
        // Every column taken out once, as the list's reader takes them.
        sqlite3_stmt* stmt = statement.handle();
        quint64 checksum = 0;
        while (statement.step()) {
            for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER: checksum += quint64(sqlite3_column_int64(stmt, c)); break;
                case SQLITE_FLOAT: checksum += quint64(qint64(sqlite3_column_double(stmt, c))); break;
                case SQLITE_TEXT:
                    checksum += quint64(sqlite3_column_bytes(stmt, c));
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    break;
                default: break;
                }
            }
            ++rows;
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["rows"] = double(rows);
}

}  // namespace

BENCHMARK(BM_HomeOpenDesktopToCurrentMonth)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(10));
BENCHMARK(BM_HomeOpenPhoneToCurrentMonth)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(10));
BENCHMARK(BM_HomeSavedBillUpdatesPhoneList)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(50));
BENCHMARK(BM_HomeMonthPlainSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeSwitchToThisYear)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(5));
BENCHMARK(BM_HomeSwitchToAllTime)->Unit(benchmark::kMillisecond)->Iterations(benchsize::iterations(3));
