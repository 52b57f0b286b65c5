// The asset records: the trend of all time (one balance sheet per month
// from the month of time 0) over 100,000 bills of five years in 10 assets,
// and over 30 assets of 20,000 bills each; one asset's five-year line; each
// beside the plain SQL that reads the same columns of the same bills from
// the same file.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <random>
#include <sqlite3.h>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_flow_reader.h"
#include "asset/records/asset_line_presenter_impl.h"
#include "asset/records/asset_trend_data_loader.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "currency/currency_convertor.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "sqlite_row_checksum.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"
#include "bench_size.h"

namespace {

// Measures the asset trend and a single asset's line against plain reads of the bills they rest
// on. RecordsBenchDatabase swaps in a temporary home, a fake login and a generated set of accounts
// and bills, and puts the environment back when it is destroyed. Each benchmark first asks for the
// shape it needs, outside the timed loop, and then runs either the asset code or
// recordsBenchPlainRead() over it. Only one shape exists at a time, so a reference from of() holds
// only until another shape is asked for.
const QString kRecordsBenchUser = QStringLiteral("10001");

// One database per shape: `assets` accounts sharing `bills` bills over
// 2020 to 2024 (spending, income and transfers between them).
class RecordsBenchDatabase {
public:
    // The static pointer keeps the filled database while the library calls a benchmark repeatedly
    // to settle its iteration count. The comparison uses the scaled bill count, so a smoke run
    // finds its 1,000 bills again when asked for 100,000.
    static RecordsBenchDatabase& of(int assets, int fullBills) {
        const int bills = benchsize::count(fullBills);
        static std::unique_ptr<RecordsBenchDatabase> current;
        if (!current || current->_assets != assets || current->_bills != bills) {
            // The old database has to go before the new one is built. With the next line alone the
            // constructor would run first, and the old destructor would then close the new
            // database and put back the earlier ZELTO_HOME.
            current.reset();
            current.reset(new RecordsBenchDatabase(assets, bills));
        }
        return *current;
    }

    // The body runs before the members are destroyed, so the database is closed by the time _home
    // deletes its folder.
    ~RecordsBenchDatabase() {
        DBProvider::db().close();
        KV::resetForTests();
        if (_hadHome) qputenv("ZELTO_HOME", _previousHome);
        else qunsetenv("ZELTO_HOME");
    }

    QList<Asset> assets() const {
        QList<Asset> out;
        for (const auto& a : AssetDao().listAllAssets(kRecordsBenchUser, -1, 1, std::nullopt, true)) out.append(*a);
        return out;
    }
    int billCount() const { return _bills; }

private:
    RecordsBenchDatabase(int assets, int bills) : _assets(assets), _bills(bills) {
        _hadHome = qEnvironmentVariableIsSet("ZELTO_HOME");
        _previousHome = qgetenv("ZELTO_HOME");
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        // An earlier benchmark in this process may have left the database and KV in use with its
        // own folder, so both are dropped before fill() opens anything under the new one.
        DBProvider::db().close();
        KV::resetForTests();
        KV::init();
        // The session user must be the owner of the rows filled in; the trend loader is called
        // without a user id.
        _session.userId = kRecordsBenchUser;
        fill();
    }

    void fill() {
        SqliteConnection& db = DBProvider::db().database();
        // One transaction around both saves, so the whole fill ends in a single commit.
        SqliteTransaction transaction(db);
        const qint64 start = QDate(2020, 1, 1).startOfDay().toSecsSinceEpoch();
        const qint64 span = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch() - 1 - start;
        AssetDao::List assets;
        for (int i = 0; i < _assets; ++i) {
            auto a = std::make_shared<Asset>(kRecordsBenchUser);
            a->assetId = i + 1;
            a->name = QStringLiteral("Account %1").arg(i);
            // In each ten accounts the one at 3 is a credit card and the one at 7 below holds USD,
            // so both shapes have a tenth of each and need currency prices.
            a->type = i % 10 == 3 ? Asset::kTypeCredit : Asset::kTypeMoney;
            a->stype = a->type == Asset::kTypeCredit ? Asset::kSTypeCreditBank : Asset::kSTypeBank;
            a->createtime = start + 86400 * i;
            a->extra = AssetExtra();
            a->extra->initmoney = 1000 * (i + 1);
            a->sort = i;
            if (i % 10 == 7) a->currency = QStringLiteral("USD");
            assets.append(a);
        }
        AssetDao().saveAll(assets);
        // The seed is fixed and the standard defines the generator's output, so each fill gets the
        // same bills. Every call of below() uses up one number: adding or moving a call changes
        // all the bills after it.
        std::mt19937 random(20240301);
        auto below = [&random](int n) { return int(random() % unsigned(n)); };
        BillDao::List bills;
        bills.reserve(_bills);
        for (int i = 0; i < _bills; ++i) {
            auto b = std::make_shared<Bill>();
            b->id = 1577836800000000000 + qint64(i) * 1000 + 100000;
            // Multiplying before dividing spreads the bills up to the end of the span, about 1,578
            // seconds apart for 100,000 bills. Dividing first would drop the fraction and end some
            // 15 hours early. The product is 64-bit because span is.
            b->time = start + span * i / _bills;
            b->createtime = b->time;
            b->updatetime = b->time;
            b->userid = kRecordsBenchUser;
            b->status = Bill::kStatusSynced;
            b->money = double(below(100000)) / 100;
            // Spread evenly: every asset gets bills / assets of them.
            b->assetid = 1 + i % _assets;
            b->cateid = 1000 + below(50);
            // Out of 100 draws about 70 are spending, 18 income and 12 transfers.
            const int kind = below(100);
            if (kind < 70) {
                b->type = Bill::kTypeSpend;
            } else if (kind < 88) {
                b->type = Bill::kTypeIncome;
            } else {
                b->type = Bill::kTypeTransfer;
                b->cateid = -1;
                // A transfer's source is also its assetid, so source accounts stay evenly spread;
                // only the target is random.
                b->fromid = b->assetid;
                b->targetid = 1 + below(_assets);
            }
            bills.append(std::move(b));
        }
        BillDao().saveAll(bills);
        transaction.commit();
    }

    int _assets;
    int _bills;
    QTemporaryDir _home;
    QByteArray _previousHome;
    // qgetenv() returns an empty array both for an unset and for an empty variable, so this flag
    // decides between restoring and unsetting.
    bool _hadHome = false;
    FakeLoginSession _session;
};

// The trend's end follows the clock, so its range gains a month with each month that passes, and
// timings taken far apart do not cover the same number of sheets.
DateFilter recordsBenchThisMonth() {
    const QDate today = QDateTime::fromSecsSinceEpoch(zelto::clock::nowSeconds()).date();
    return DateFilter::create(today.year(), today.month());
}

// The columns the month-end values read, of one asset's bills (`assets`
// of one) or, for the trend, of all the user's bills in one pass, as the
// plain statement returns them.
qsizetype recordsBenchPlainRead(const QList<Asset>& assets) {
    // The column list comes from the reader itself, so this baseline follows when the reader's
    // columns change.
    const QString select = QStringLiteral("SELECT ") + QLatin1String(AssetFlowReader::columns()) +
                           QStringLiteral(" FROM user_bill WHERE userid=? AND status!=? AND time>=?");
    qsizetype count = 0;
    quint64 checksum = 0;
    const auto read = [&](SqliteStatement& statement) {
        while (statement.step()) {
            // SQLite does not hand over column values by stepping alone; the checksum fetches
            // them, as a real reader must.
            checksum += sqliteRowChecksum(statement.handle());
            ++count;
        }
    };
    // Only the list's size matters here: one asset narrows the read to its own bills, and any
    // other size, even zero, reads all of the user's. Reading asset by asset would return a
    // transfer between two accounts twice.
    if (assets.size() == 1) {
        const qint64 id = assets.first().assetId;
        SqliteStatement statement(DBProvider::db().database(),
                                  select + QStringLiteral(" AND (assetid=? OR (fromid=? AND fromid>0) OR "
                                                         "(targetid=? AND targetid>0))"));
        // The first three values fill the placeholders of the shared select, the three ids those
        // added above. A transfer matching by both assetid and fromid still comes back once,
        // because the conditions are joined by OR in one statement.
        statement.bindAll({kRecordsBenchUser, Bill::kStatusDeleted, 0, id, id, id});
        read(statement);
    } else {
        SqliteStatement statement(DBProvider::db().database(), select);
        statement.bindAll({kRecordsBenchUser, Bill::kStatusDeleted, 0});
        read(statement);
    }
    benchmark::DoNotOptimize(checksum);
    return count;
}

// range(0): assets; range(1): bills in all.
void BM_AssetTrendAllTime(benchmark::State& state) {
    RecordsBenchDatabase::of(int(state.range(0)), int(state.range(1)));
    qsizetype sheets = 0;
    for (auto _ : state) {
        const QList<BalanceSheetPtr> list =
            QCoro::waitFor(AssetTrendDataLoader::load(DateFilter::create(1970, 1), recordsBenchThisMonth()));
        sheets = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["sheets"] = double(sheets);
}
// 600,000 bills over 30 assets make 20,000 each by assetid, against 10,000 each in the smaller
// shape; targets of transfers come on top.
BENCHMARK(BM_AssetTrendAllTime)->ArgNames({"assets", "bills"})->Args({10, 100000})->Args({30, 600000})
    ->Unit(benchmark::kMillisecond);

void BM_AssetTrendAllTimePlainSql(benchmark::State& state) {
    const RecordsBenchDatabase& db = RecordsBenchDatabase::of(int(state.range(0)), int(state.range(1)));
    const QList<Asset> assets = db.assets();
    qsizetype rows = 0;
    // With 10 or 30 assets this takes the branch for all bills, so rows equals the number of bills
    // filled in.
    for (auto _ : state) rows = recordsBenchPlainRead(assets);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AssetTrendAllTimePlainSql)->ArgNames({"assets", "bills"})->Args({10, 100000})->Args({30, 600000})
    ->Unit(benchmark::kMillisecond);

// One asset of the 10 over the five years of its bills.
void BM_AssetLineFiveYears(benchmark::State& state) {
    const RecordsBenchDatabase& db = RecordsBenchDatabase::of(10, 100000);
    const Asset asset = db.assets().first();
    // Prices are loaded once before the loop, so the timing covers the line alone.
    const CurrencyPriceMap prices = QCoro::waitFor(CurrencyConvertor::loadCurrencyMap({asset}));
    qsizetype months = 0;
    for (auto _ : state) {
        // Both ends are months of the filled span, which makes 60 months. A new presenter in each
        // pass keeps state held in one from reaching the next.
        const auto line = QCoro::waitFor(AssetLinePresenterImpl().getSnapListOfAsset(
            prices, asset, DateFilter::create(2020, 1), DateFilter::create(2024, 12)));
        months = line.size();
        benchmark::DoNotOptimize(line.data());
    }
    state.counters["months"] = double(months);
}
BENCHMARK(BM_AssetLineFiveYears)->Unit(benchmark::kMillisecond);

void BM_AssetLineFiveYearsPlainSql(benchmark::State& state) {
    const RecordsBenchDatabase& db = RecordsBenchDatabase::of(10, 100000);
    // A list of exactly one selects the narrowed statement. It returns about 11,000 rows at full
    // size: 10,000 by assetid and roughly 1,080 transfers that arrive from other accounts.
    const QList<Asset> one = {db.assets().first()};
    qsizetype rows = 0;
    for (auto _ : state) rows = recordsBenchPlainRead(one);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AssetLineFiveYearsPlainSql)->Unit(benchmark::kMillisecond);

}  // namespace
