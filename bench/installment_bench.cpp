// An installment plan's detail page among 100,000 bills: the plan's 60
// bills found by their pack and grouped, as the page does on opening and on
// every bill change, beside the plain read of the same rows; and the
// planned bills of a long plan, as its plan sheet builds them.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "cycle/installment/installment_detail_presenter_impl.h"
#include "generated/l10n/s.h"
#include "utils/installment_utils.h"
#include "bench_size.h"

namespace {

const int kInstBenchBills = benchsize::count(100000);
constexpr int kInstBenchPlanBills = 60;
constexpr qint64 kInstBenchPack = 1717000000777001;

struct InstBenchProfile {
    InstBenchProfile() {
        // The process shares one database; the first benchmark to run picks
        // the folder.
        if (qEnvironmentVariableIsEmpty("ZELTO_HOME")) qputenv("ZELTO_HOME", home.path().toUtf8());
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        SqliteStatement insert(db, QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, bookid, type, money, status, "
                                                  "time, createtime, updatetime, assetid, packid) "
                                                  "VALUES (?, '', -1, ?, 20.5, 1, ?, ?, ?, ?, ?)"));
        const qint64 start = 1577836800;  // five years of bills
        const qint64 step = (5 * 365 * 86400) / kInstBenchBills;
        const int planEvery = kInstBenchBills / kInstBenchPlanBills;
        for (int i = 0; i < kInstBenchBills; ++i) {
            const qint64 time = start + i * step;
            // The plan's bills, a month apart; one bill in 20 belongs to
            // other plans and repeat tasks.
            qint64 pack = -1;
            if (i % planEvery == 0 && i / planEvery < kInstBenchPlanBills) pack = kInstBenchPack;
            else if (i % 20 == 0) pack = kInstBenchPack + 1 + i % 40;
            insert.reset();
            insert.bindAll({qint64(7000000 + i), i % 2, time, time, time, qint64(6000 + i % 9), pack});
            insert.execute();
        }
        transaction.commit();
    }
    QTemporaryDir home;
};

InstBenchProfile& instBenchProfile() {
    static InstBenchProfile profile;
    return profile;
}

Installment instBenchPlan(int periods) {
    Installment plan = Installment::newInstance();
    plan.dataId = 1;
    plan.name = QStringLiteral("Car");
    plan.assetid = 6000;
    plan.startInSec = 1577836800;
    plan.totalCount = periods;
    plan.count = periods / 2;
    plan.totalMoney = 120000;
    plan.totalFee = 3600;
    plan.packId = kInstBenchPack;
    return plan;
}

void BM_InstallmentDetailBills(benchmark::State& state) {
    instBenchProfile();
    InstallmentDetailPresenterImpl presenter(instBenchPlan(kInstBenchPlanBills));
    for (auto _ : state) {
        presenter.loadBills();
        benchmark::DoNotOptimize(presenter.bills().items.size());
    }
    state.counters["bills"] = double(presenter.bills().billCount());
}
BENCHMARK(BM_InstallmentDetailBills)->Unit(benchmark::kMillisecond);

// The same rows read with one plain statement, nothing grouped.
void BM_InstallmentDetailPlainSql(benchmark::State& state) {
    instBenchProfile();
    SqliteConnection& db = DBProvider::db().database();
    for (auto _ : state) {
        SqliteStatement select(db, QStringLiteral("SELECT * FROM user_bill WHERE userid='' AND packid=%1 AND packid>0 AND status!=0 "
                                                  "ORDER BY time DESC")
                                       .arg(kInstBenchPack));
        int rows = 0;
        while (select.step()) ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_InstallmentDetailPlainSql)->Unit(benchmark::kMillisecond);

// The plan sheet of a plan longer than the 120 bills it shows.
void BM_InstallmentPlanBills(benchmark::State& state) {
    const Installment plan = instBenchPlan(360);
    for (auto _ : state) benchmark::DoNotOptimize(installment_utils::generatePlanBills(plan).size());
}
BENCHMARK(BM_InstallmentPlanBills)->Unit(benchmark::kMicrosecond);

}  // namespace
