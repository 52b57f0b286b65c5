// Assets: 500 assets in 10 currencies turned into the grouped list with its
// totals, built into the list model and painted; and the local removal of
// a deleted asset that 20,000 of 100,000 bills name, in one transaction
// (rolled back after each run), beside the same work as plain SQL.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QListView>
#include <QTemporaryDir>

#include "asset/asset_data_helper.h"
#include "asset/asset_stat.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "ui/asset/preview/asset_row_model.h"
#include "bench_size.h"

namespace {

// Times asset code on data computed from loop indexes, so each run gets the same input. The first
// benchmark sends one list through AssetStat, turns the resulting headers and assets into model
// rows and paints the view into an image, all inside the timed pass. The two removal benchmarks
// share a database that is filled once and left as it was found, since each pass rolls its work
// back. The temporary profile has to exist before the database is first reached, because it sets
// ZELTO_HOME.
constexpr int kAssetBenchAssets = 500;
const int kAssetBenchBills = benchsize::count(100000);
// Both counts shrink alike in a smoke run, to 1,000 and 200, so one bill in five is named at
// either size.
const int kAssetBenchAssetBills = benchsize::count(20000);
// The plain SQL below repeats this id and the user name as literals, so a change here has to be
// made there too. The id must stay outside 100 to 108, which the other bills use.
constexpr qint64 kAssetBenchDeleted = 7;
const QString kAssetBenchUser = QStringLiteral("bench");

struct AssetBenchProfile {
    AssetBenchProfile() {
        // Members are constructed before the constructor body runs, so home already has its path
        // here although it is declared further down.
        qputenv("ZELTO_HOME", home.path().toUtf8());
        KV::init();
        S::load(AppLocale(QStringLiteral("en")));
    }
    QTemporaryDir home;
};

// Built on the first call and kept until the process exits, so the folder outlasts every single
// benchmark and later calls change nothing.
AssetBenchProfile& assetBenchProfile() {
    static AssetBenchProfile profile;
    return profile;
}

QList<Asset> assetBenchList() {
    static const char* const kCodes[] = {"CNY", "USD", "EUR", "JPY", "HKD", "GBP", "AUD", "CAD", "SGD", "CHF"};
    QList<Asset> list;
    for (int i = 0; i < kAssetBenchAssets; ++i) {
        Asset a(kAssetBenchUser);
        a.assetId = i + 1;
        a.name = QStringLiteral("Account %1").arg(i);
        // The test for 7 comes first: i = 77 is a credit asset although 11 divides it too, i = 11
        // is a debt or loan, and i = 5 gets 1 + 5 % 4 = 2.
        a.type = i % 7 == 0 ? Asset::kTypeCredit : i % 11 == 0 ? Asset::kTypeDebtLoan : 1 + i % 4;
        if (a.type == Asset::kTypeCredit) {
            CreditInfo credit;
            credit.limit = 10000;
            // The value 1 is the assetId of the credit asset at i = 0; i > 7 keeps that asset
            // itself without a shareid.
            if (i % 3 == 0 && i > 7) credit.shareid = 1;
            a.creditInfo = credit;
        }
        // The parity of i picks both the subtype and the sign of the money, so the two agree: i =
        // 11 is a debt of -111, i = 22 a loan of 122.
        a.stype = a.type == Asset::kTypeDebtLoan ? (i % 2 ? Asset::kSTypeDebt : Asset::kSTypeLoan) : a.type * 10 + 1;
        a.money = (i % 2 ? -1 : 1) * (100.0 + i);
        a.currency = QString::fromLatin1(kCodes[i % 10]);
        a.sort = i;
        list.append(a);
    }
    return list;
}

CurrencyPriceMap assetBenchPrices() {
    CurrencyPriceMap map;
    double price = 1;
    // The same ten codes as in assetBenchList(), so each asset finds a price: 1 for CNY, 1.7 for
    // USD, up to 7.3 for CHF.
    for (const char* code : {"CNY", "USD", "EUR", "JPY", "HKD", "GBP", "AUD", "CAD", "SGD", "CHF"}) {
        Currency c;
        c.symbol = QString::fromLatin1(code);
        c.baseprice = price;
        price += 0.7;
        map.insert(c.symbol, c);
    }
    return map;
}

void BM_AssetStatBuildAndPaint(benchmark::State& state) {
    assetBenchProfile();
    const QList<Asset> source = assetBenchList();
    const CurrencyPriceMap prices = assetBenchPrices();
    QListView view;
    AssetRowModel model;
    view.setModel(&model);
    // setItemDelegate() does not take ownership; the view deletes the delegate because it is its
    // parent.
    view.setItemDelegate(new AssetRowDelegate(&view));
    view.resize(1200, 700);
    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    AssetStat stat;
    for (auto _ : state) {
        // Each pass starts from the unsorted source. QList shares its data until one side writes,
        // so the copy itself costs next to nothing.
        QList<Asset> list = source;
        stat.setAssetList(list, 0, true, true, prices);
        QList<AssetRow> rows;
        rows.reserve(stat.itemList.size());
        for (const AssetItem& item : stat.itemList) {
            AssetRow row;
            if (item.isHeader()) {
                row.kind = AssetRow::Kind::Header;
                row.type = item.type;
                row.trailing = QString::number(stat.groupMoney(item), 'f', 2);
            } else {
                row.asset = item.asset;
            }
            rows.append(row);
        }
        model.setRows(std::move(rows));
        // Qt would put the layout off until the event loop runs, which does not happen inside this
        // loop, so it is forced here and counted in the pass.
        view.doItemsLayout();
        canvas.fill(Qt::white);
        view.viewport()->render(&canvas);
        benchmark::DoNotOptimize(stat.getLeft());
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["assets"] = kAssetBenchAssets;
}
BENCHMARK(BM_AssetStatBuildAndPaint)->Unit(benchmark::kMillisecond);

// 100,000 bills of the user; every fifth names the deleted asset in one of
// its three asset columns, under every rule of the cascade.
void assetBenchFillBills() {
    static bool filled = false;
    // Both removal benchmarks call this, and the library may call each of them several times; a
    // second fill would insert the same bill ids again.
    if (filled) return;
    filled = true;
    assetBenchProfile();
    SqliteConnection& db = DBProvider::db().database();
    SqliteTransaction transaction(db);
    db.execute(QStringLiteral("INSERT OR REPLACE INTO user_asset (id, userid, name, icon, money, incount, type, stype) "
                              "VALUES (?, ?, 'Bench', '', 0, 1, 1, 11)"),
               {kAssetBenchDeleted, kAssetBenchUser});
    SqliteStatement insert(db, QStringLiteral("INSERT INTO user_bill (id, userid, bookid, type, money, status, time, "
                                              "createtime, updatetime, assetid, fromid, targetid) "
                                              "VALUES (?, ?, -1, ?, 1.5, 1, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kAssetBenchBills; ++i) {
        // At full size the step is 100,000 / 20,000 = 5. The named count must not exceed the bill
        // count, or the step becomes 0 and the modulo divides by zero.
        const bool named = i % (kAssetBenchBills / kAssetBenchAssetBills) == 0;
        // The 5 is the step of the line above, so named bills 0, 5, 10 and 15 get rules 0, 1, 2
        // and 3. With a step of 10 only rules 0 and 2 would come up.
        const int rule = (i / 5) % 4;
        const int type = named ? (rule == 0 ? 0 : rule == 1 ? 2 : rule == 2 ? 6 : 10) : i % 2;
        const qint64 other = 100 + i % 9;
        // Rule 0 and rule 2 name the asset here alone, rule 1 also as the target, and rule 3 only
        // as the source.
        const qint64 assetid = named && rule != 3 ? kAssetBenchDeleted : other;
        const qint64 fromid = named && rule == 3 ? kAssetBenchDeleted : -1;
        const qint64 targetid = named && rule == 1 ? kAssetBenchDeleted : -1;
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
        insert.bindAll({qint64(i + 1), kAssetBenchUser, type, qint64(1600000000 + i), qint64(1600000000 + i),
                        qint64(1600000000 + i), assetid, fromid, targetid});
        insert.execute();
    }
    transaction.commit();
}

void BM_AssetDeleteWithBills(benchmark::State& state) {
    assetBenchFillBills();
    SqliteConnection& db = DBProvider::db().database();
    for (auto _ : state) {
        SqliteTransaction run(db);
        benchmark::DoNotOptimize(AssetDataHelper().deleteAsset(kAssetBenchUser, kAssetBenchDeleted));
        state.PauseTiming();
        // The next pass needs the asset and its bills back; after a commit it would find nothing
        // to remove. Undoing is kept off the clock.
        run.rollback();
        state.ResumeTiming();
    }
    state.counters["bills"] = kAssetBenchBills;
    state.counters["named"] = kAssetBenchAssetBills;
}
BENCHMARK(BM_AssetDeleteWithBills)->Unit(benchmark::kMillisecond);

// The same removal written as four statements with literal values.
void BM_AssetDeleteWithBillsPlainSql(benchmark::State& state) {
    assetBenchFillBills();
    SqliteConnection& db = DBProvider::db().database();
    for (auto _ : state) {
        SqliteTransaction run(db);
        // The bills are deleted before the updates, which overwrite the very ids that the delete
        // conditions test. Of the 20,000 named bills, the 15,000 of rules 1 to 3 are deleted, and
        // the 5,000 of rule 0 stay with assetid -1.
        db.exec(QStringLiteral("DELETE FROM user_asset WHERE id=7; DELETE FROM user_bill WHERE userid='bench' AND status!=0 "
                               "AND ((assetid=7 AND type IN (4,6,7,9)) OR (fromid=7 AND fromid>0 AND type IN (2,3,10,11)) "
                               "OR (targetid=7 AND targetid>0 AND type IN (2,3))); UPDATE user_bill SET assetid=-1 WHERE "
                               "userid='bench' AND status!=0 AND assetid=7; UPDATE user_bill SET fromid=-1 WHERE "
                               "userid='bench' AND status!=0 AND fromid=7 AND fromid>0; UPDATE user_bill SET targetid=-1 "
                               "WHERE userid='bench' AND status!=0 AND targetid=7 AND targetid>0;"));
        state.PauseTiming();
        run.rollback();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AssetDeleteWithBillsPlainSql)->Unit(benchmark::kMillisecond);

}  // namespace
