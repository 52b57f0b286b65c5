// Asset detail pages and debt repayments: an asset that 20,000 of 100,000
// bills touch, read and grouped by month and (as a credit card) by
// statement period, beside the plain read of the same rows and what SQLite
// itself needs for the page's work (every value of those rows read, and the
// months' inflow and outflow summed by a grouped statement); and one
// repayment with interest (two bills, two assets) in one transaction.
#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "asset/asset_detail_presenter_impl.h"
#include "asset/pay_debt_presenter_impl.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "generated/l10n/s.h"
#include "bench_size.h"

namespace {

const int kAssetDetailBenchBills = benchsize::count(100000);
const int kAssetDetailBenchOwn = benchsize::count(20000);
constexpr qint64 kAssetDetailBenchAsset = 4107;
const QString kAssetDetailBenchUser = QStringLiteral("");  // nobody logged in: the user id is empty

struct AssetDetailBenchProfile {
    AssetDetailBenchProfile() {
        // The process shares one database; the first benchmark to run picks
        // the folder.
        if (qEnvironmentVariableIsEmpty("ZELTO_HOME")) qputenv("ZELTO_HOME", home.path().toUtf8());
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
        SqliteConnection& db = DBProvider::db().database();
        SqliteTransaction transaction(db);
        SqliteStatement insert(db, QStringLiteral("INSERT OR REPLACE INTO user_bill (id, userid, bookid, type, money, status, "
                                                  "time, createtime, updatetime, assetid, fromid, targetid) "
                                                  "VALUES (?, ?, -1, ?, 1.5, 1, ?, ?, ?, ?, ?, ?)"));
        const qint64 start = 1577836800;  // five years of bills
        const qint64 step = (5 * 365 * 86400) / kAssetDetailBenchBills;
        for (int i = 0; i < kAssetDetailBenchBills; ++i) {
            const bool own = i % (kAssetDetailBenchBills / kAssetDetailBenchOwn) == 0;
            const int kind = (i / 5) % 3;
            const qint64 time = start + i * step;
            const qint64 assetid = own && kind == 0 ? kAssetDetailBenchAsset : 5000 + i % 9;
            const qint64 fromid = own && kind == 1 ? kAssetDetailBenchAsset : -1;
            const qint64 targetid = own && kind == 2 ? kAssetDetailBenchAsset : -1;
            insert.reset();
            insert.bindAll({qint64(9000000 + i), kAssetDetailBenchUser, own && kind != 0 ? 2 : i % 2, time, time, time, assetid,
                            fromid, targetid});
            insert.execute();
        }
        transaction.commit();
    }
    QTemporaryDir home;
};

AssetDetailBenchProfile& assetDetailBenchProfile() {
    static AssetDetailBenchProfile profile;
    return profile;
}

Asset assetDetailBenchAsset(int type) {
    Asset a(kAssetDetailBenchUser);
    a.assetId = kAssetDetailBenchAsset;
    a.name = QStringLiteral("Detail");
    a.type = type;
    if (type == Asset::kTypeCredit) {
        CreditInfo credit;
        credit.statedate = 9;
        credit.payDate = QStringLiteral("20d");
        credit.limit = 5000;
        a.creditInfo = credit;
    }
    return a;
}

void assetDetailBenchGroup(benchmark::State& state, int type) {
    assetDetailBenchProfile();
    AbsAssetDetailState presenter(assetDetailBenchAsset(type));
    for (auto _ : state) {
        presenter.doRefresh();
        benchmark::DoNotOptimize(presenter.billList().items.size());
    }
    state.counters["bills"] = double(presenter.billList().billCount());
    state.counters["rows"] = double(presenter.billList().items.size());
}

void BM_AssetDetailByMonth(benchmark::State& state) { assetDetailBenchGroup(state, Asset::kTypeMoney); }
BENCHMARK(BM_AssetDetailByMonth)->Unit(benchmark::kMillisecond);

void BM_AssetDetailByStatement(benchmark::State& state) { assetDetailBenchGroup(state, Asset::kTypeCredit); }
BENCHMARK(BM_AssetDetailByStatement)->Unit(benchmark::kMillisecond);

// The page's three statements (one per asset column, each in time order
// from its index) over the benchmark's asset, with the values in the text.
const QStringList& assetDetailBenchRuns() {
    static const QStringList runs = [] {
        const QString order = QStringLiteral(" AND userid='' AND status!=0 AND time>=0 ORDER BY time DESC, packid DESC, id DESC");
        return QStringList{
            QStringLiteral("SELECT * FROM user_bill WHERE assetid=4107") + order,
            QStringLiteral("SELECT * FROM user_bill WHERE fromid=4107 AND fromid>0 AND assetid IS NOT 4107") + order,
            QStringLiteral("SELECT * FROM user_bill WHERE targetid=4107 AND targetid>0 AND assetid IS NOT 4107 AND fromid IS NOT 4107") +
                order,
        };
    }();
    return runs;
}

// The same rows read with the page's three statements, nothing merged or
// grouped, and no value of a row fetched.
void BM_AssetDetailPlainSql(benchmark::State& state) {
    assetDetailBenchProfile();
    SqliteConnection& db = DBProvider::db().database();
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& run : assetDetailBenchRuns()) {
            SqliteStatement select(db, run);
            while (select.step()) ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["bills"] = double(rows);
}
BENCHMARK(BM_AssetDetailPlainSql)->Unit(benchmark::kMillisecond);

// The plain read with every value of every row fetched, as any reader of
// the rows must: the count of rows; the values go into `sum`.
int assetDetailBenchReadValues(SqliteConnection& db, qint64& sum) {
    int rows = 0;
    for (const QString& run : assetDetailBenchRuns()) {
        SqliteStatement select(db, run);
        sqlite3_stmt* handle = select.handle();
        const int columns = sqlite3_column_count(handle);
        while (select.step()) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                sqlite3_value* value = sqlite3_column_value(handle, c);
                switch (sqlite3_value_type(value)) {
                case SQLITE_INTEGER: sum += sqlite3_value_int64(value); break;
                case SQLITE_FLOAT: sum += qint64(sqlite3_value_double(value)); break;
                case SQLITE_TEXT: sum += sqlite3_value_bytes(value) + (sqlite3_value_text(value) != nullptr); break;
                default: break;
                }
            }
        }
    }
    return rows;
}

void BM_AssetDetailPlainSqlValues(benchmark::State& state) {
    assetDetailBenchProfile();
    SqliteConnection& db = DBProvider::db().database();
    int rows = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        rows = assetDetailBenchReadValues(db, sum);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["bills"] = double(rows);
}
BENCHMARK(BM_AssetDetailPlainSqlValues)->Unit(benchmark::kMillisecond);

// What SQLite itself needs for the page's work: the rows with their values
// as above, and the months' inflow and outflow of the asset summed by one
// grouped statement (the bills here are spending, income and transfers, so
// these two sums are the groups' balances).
void BM_AssetDetailFloorSql(benchmark::State& state) {
    assetDetailBenchProfile();
    SqliteConnection& db = DBProvider::db().database();
    const QString months = QStringLiteral(
        "SELECT strftime('%Y-%m', time, 'unixepoch', 'localtime') AS month, "
        "SUM(CASE WHEN type=1 AND assetid=4107 THEN money WHEN type=2 AND targetid=4107 AND fromid IS NOT 4107 THEN money "
        "ELSE 0 END), "
        "SUM(CASE WHEN type=0 AND assetid=4107 THEN money WHEN type=2 AND fromid=4107 THEN money ELSE 0 END) "
        "FROM user_bill WHERE (assetid=4107 OR (fromid=4107 AND fromid>0) OR (targetid=4107 AND targetid>0)) "
        "AND userid='' AND status!=0 AND time>=0 GROUP BY month ORDER BY month DESC");
    int rows = 0;
    int groups = 0;
    for (auto _ : state) {
        qint64 sum = 0;
        rows = assetDetailBenchReadValues(db, sum);
        groups = 0;
        SqliteStatement grouped(db, months);
        double flows = 0;
        while (grouped.step()) {
            ++groups;
            flows += sqlite3_column_double(grouped.handle(), 1) + sqlite3_column_double(grouped.handle(), 2);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(flows);
    }
    state.counters["bills"] = double(rows);
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_AssetDetailFloorSql)->Unit(benchmark::kMillisecond);

QCoro::Task<bool> assetDetailBenchNoPush() { co_return false; }

void BM_DebtRepayWithInterest(benchmark::State& state) {
    assetDetailBenchProfile();
    Asset debt(kAssetDetailBenchUser);
    debt.assetId = 4201;
    debt.name = QStringLiteral("Debt");
    debt.type = Asset::kTypeDebtLoan;
    debt.stype = Asset::kSTypeDebt;
    debt.money = -1e9;
    LoanInfo loan;
    loan.money = -1e9;
    loan.totalpay = 0;
    debt.loanInfo = loan;
    Asset account(kAssetDetailBenchUser);
    account.assetId = 4202;
    account.name = QStringLiteral("Cash");
    account.money = 1e9;
    AssetDao().update(debt);
    AssetDao().update(account);
    for (auto _ : state) {
        PayDebtPresenterImpl presenter(nullptr);
        presenter.writer().push = assetDetailBenchNoPush;
        benchmark::DoNotOptimize(QCoro::waitFor(presenter.savePayBill(Book::newDefaultBook(), debt, account, 40, 5,
                                                                     Bill::kTypeDebtRepay, QString(), 1717000000, std::nullopt)));
    }
}
BENCHMARK(BM_DebtRepayWithInterest)->Unit(benchmark::kMicrosecond);

}  // namespace
