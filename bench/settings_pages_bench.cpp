// The unsynced bills page over 20,000 bills waiting for the sync: opened
// until its first frame is painted at 1200 x 700, beside the plain SQL of
// the same rows; and one check of a typed lock code against its stored hash.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "core/auth/local_auth_kit.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "sqlite_row_checksum.h"
#include "support/bill_fixtures.h"
#include "ui/settings/un_sync_bill_list_page.h"
#include "bench_size.h"

namespace {

const int kUnSyncBenchBills = benchsize::count(20000);

// A profile of its own with 20,000 waiting bills of nobody (logged out):
// active only inside these benchmarks, so the others keep their files.
class UnSyncBenchProfile {
public:
    static UnSyncBenchProfile& instance() {
        static UnSyncBenchProfile profile;
        return profile;
    }
    void activate() {
        _previous = qgetenv("ZELTO_HOME");
        _hadPrevious = qEnvironmentVariableIsSet("ZELTO_HOME");
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        if (!_filled) fill();
    }
    void deactivate() {
        DBProvider::db().close();
        KV::resetForTests();
        if (_hadPrevious) qputenv("ZELTO_HOME", _previous);
        else qunsetenv("ZELTO_HOME");
    }

private:
    void fill() {
        QList<std::shared_ptr<Bill>> bills;
        bills.reserve(kUnSyncBenchBills + 2000);
        const qint64 start = 1700000000;
        for (int i = 0; i < kUnSyncBenchBills + 2000; ++i) {
            Bill b = fixtures::withCategory(fixtures::bill(i + 1, i % 5 == 0 ? Bill::kTypeIncome : Bill::kTypeSpend,
                                                           1 + (i * 37 % 50000) / 100.0, start - qint64(i) * 5400),
                                            100 + i % 60);
            b.userid = QString();
            // 20,000 wait (changed or deleted); the rest are synchronised.
            b.status = i >= kUnSyncBenchBills ? Bill::kStatusSynced : i % 9 == 0 ? Bill::kStatusDeleted : Bill::kStatusChanged;
            if (i % 4 == 0) b.remark = QStringLiteral("Lunch with the team %1").arg(i % 30);
            bills.append(std::make_shared<Bill>(b));
        }
        BillDao().saveAll(bills);
        _filled = true;
    }

    QTemporaryDir _home;
    QByteArray _previous;
    bool _hadPrevious = false;
    bool _filled = false;
};

void BM_UnSyncBillListPageOpenAndPaint(benchmark::State& state) {
    UnSyncBenchProfile::instance().activate();
    int rows = 0;
    for (auto _ : state) {
        UnSyncBillListPage page;
        page.resize(1200, 700);
        const QImage frame = page.grab().toImage();
        benchmark::DoNotOptimize(frame.constBits());
        rows = page.list() ? int(page.list()->items.size()) : 0;
    }
    state.counters["rows"] = rows;
    UnSyncBenchProfile::instance().deactivate();
}
BENCHMARK(BM_UnSyncBillListPageOpenAndPaint)->Unit(benchmark::kMillisecond);

// The same rows by one prepared statement, every column taken out once.
void BM_UnSyncBillsPlainSql(benchmark::State& state) {
    UnSyncBenchProfile::instance().activate();
    sqlite3* db = DBProvider::db().database().handle();
    qsizetype count = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT * FROM user_bill WHERE (userid=? OR userid='') AND (status=? OR status=?) AND type!=? "
                           "ORDER BY time DESC, packid DESC, id DESC LIMIT ?",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, "", 0, SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 2, Bill::kStatusDeleted);
        sqlite3_bind_int64(stmt, 3, Bill::kStatusChanged);
        sqlite3_bind_int64(stmt, 4, 22);
        sqlite3_bind_int64(stmt, 5, kUnSyncBenchBills);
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
    UnSyncBenchProfile::instance().deactivate();
}
BENCHMARK(BM_UnSyncBillsPlainSql)->Unit(benchmark::kMillisecond);

// One typed code checked at the lock (PBKDF2-HMAC-SHA256 of the stored rounds).
void BM_LockCodeCheck(benchmark::State& state) {
    UnSyncBenchProfile::instance().activate();
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2580"));
    bool ok = false;
    for (auto _ : state) {
        ok = LocalAuthKit::verifySecurityCode(QStringLiteral("2580"));
        benchmark::DoNotOptimize(ok);
    }
    state.counters["verified"] = ok ? 1 : 0;
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    UnSyncBenchProfile::instance().deactivate();
}
BENCHMARK(BM_LockCodeCheck)->Unit(benchmark::kMillisecond);

}  // namespace
