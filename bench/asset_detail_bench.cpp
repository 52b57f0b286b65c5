// Asset detail pages and debt repayments: an asset that 20,000 of 100,000
// bills touch, read and grouped by month and (as a credit card) by
// statement period, beside the plain read of the same rows; and one
// repayment with interest (two bills, two assets) in one transaction.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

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

// The same rows read with the page's three statements (one per asset
// column, each in time order from its index), nothing merged or grouped.
void BM_AssetDetailPlainSql(benchmark::State& state) {
    assetDetailBenchProfile();
    SqliteConnection& db = DBProvider::db().database();
    const QString order = QStringLiteral(" AND userid='' AND status!=0 AND time>=0 ORDER BY time DESC, packid DESC, id DESC");
    const QString runs[] = {
        QStringLiteral("SELECT * FROM user_bill WHERE assetid=4107") + order,
        QStringLiteral("SELECT * FROM user_bill WHERE fromid=4107 AND fromid>0 AND assetid IS NOT 4107") + order,
        QStringLiteral("SELECT * FROM user_bill WHERE targetid=4107 AND targetid>0 AND assetid IS NOT 4107 AND fromid IS NOT 4107") +
            order,
    };
    for (auto _ : state) {
        int rows = 0;
        for (const QString& run : runs) {
            SqliteStatement select(db, run);
            while (select.step()) ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_AssetDetailPlainSql)->Unit(benchmark::kMillisecond);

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
