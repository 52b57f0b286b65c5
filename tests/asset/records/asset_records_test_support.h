/*
 * Builds assets, snapshots and bills in memory and gives the tests a fixture that writes them to
 * the tables. The typed makers all go through account(); created() and finished() take an asset by
 * value and return the changed copy, so calls can be nested. Nothing reaches the database until a
 * store method passes the rows to its DAO. The local times depend on the zone the fixture holds.
 */
#pragma once

// The asset records on a real database file in the zone of Berlin (with
// daylight saving), base currency CNY, user "u38" logged in, a fake clock
// and zelto-server behind ZELTO_API_HOST; assets, bills and stored
// snapshots made in a few words.
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <QDateTime>

#include "asset/records/balance_sheet.h"
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/bill.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"
#include "support/test_home.h"

namespace recordstest {

inline const QString kRecordsUser = currencytest::kCurrencyTestUser;

// 00:00 local of a day, and a local wall-clock time.
inline qint64 dayStart(int y, int m, int d) { return QDate(y, m, d).startOfDay().toSecsSinceEpoch(); }
inline qint64 at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toSecsSinceEpoch(); }

// Without a currency the field stays unset. The creation time is noon of 1 January 2020, well
// before the months under test; created() moves it.
inline Asset account(qint64 id, int type, int stype, double money = 0, std::optional<QString> currency = std::nullopt) {
    Asset a(kRecordsUser);
    a.assetId = id;
    a.name = QStringLiteral("Asset %1").arg(id);
    a.type = type;
    a.stype = stype;
    a.money = money;
    a.currency = std::move(currency);
    a.createtime = at(2020, 1, 1);
    return a;
}
inline Asset bank(qint64 id, double money = 0, std::optional<QString> currency = std::nullopt) {
    return account(id, Asset::kTypeMoney, Asset::kSTypeBank, money, std::move(currency));
}
inline Asset card(qint64 id, double money = 0) { return account(id, Asset::kTypeCredit, Asset::kSTypeCreditBank, money); }
inline Asset debt(qint64 id, double money = 0, std::optional<QString> currency = std::nullopt) {
    return account(id, Asset::kTypeDebtLoan, Asset::kSTypeDebt, money, std::move(currency));
}
inline Asset loan(qint64 id, double money = 0, std::optional<QString> currency = std::nullopt) {
    return account(id, Asset::kTypeDebtLoan, Asset::kSTypeLoan, money, std::move(currency));
}
// An extra that is already there is kept, so created() and finished() can be combined in either
// order. Without initMoney the extra is left alone.
inline Asset created(Asset a, qint64 createtime, std::optional<double> initMoney = std::nullopt) {
    a.createtime = createtime;
    if (initMoney) {
        if (!a.extra) a.extra.emplace();
        a.extra->initmoney = initMoney;
    }
    return a;
}
inline Asset finished(Asset a, std::optional<qint64> ftime) {
    a.status = Asset::kStatusFinished;
    if (!a.extra) a.extra.emplace();
    // Assigned even when empty: nullopt gives a finished asset that has an extra but no finish
    // time.
    a.extra->ftime = ftime;
    return a;
}

// A snapshot of the asset at the month's end.
inline AssetSnapshotPtr monthEnd(const Asset& asset, int year, int month, double value) {
    // The data id is derived from the asset and this time, so asset 1 in February 2024 gets
    // "120240229".
    const qint64 time = AssetSnapshot::getDataTimeInSec(year, month);
    return std::make_shared<AssetSnapshot>(asset.assetId, AssetSnapshot::newDataId(asset, time), false, time,
                                           asset.userid, value, asset);
}
inline AssetSnapshotPtr snapOf(const Asset& asset, double value) { return monthEnd(asset, 2024, 3, value); }

// Income (type 1, positive money) or spending (type 0) of the asset.
inline std::shared_ptr<Bill> flow(qint64 id, const Asset& asset, double money, qint64 time) {
    auto b = std::make_shared<Bill>();
    b->id = id;
    b->userid = kRecordsUser;
    // The sign only picks the type and the amount is stored without it: -50 becomes a spending of
    // 50. Zero counts as income.
    b->type = money >= 0 ? Bill::kTypeIncome : Bill::kTypeSpend;
    b->money = std::abs(money);
    b->time = time;
    b->createtime = time;
    b->updatetime = time;
    b->assetid = asset.assetId;
    b->status = Bill::kStatusSynced;
    return b;
}

class AssetRecordsTest : public currencytest::CurrencyServerTest {
protected:
    void SetUp() override {
        currencytest::CurrencyServerTest::SetUp();
        // Noon of 15 March 2024 in Berlin.
        setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0)).toMSecsSinceEpoch());
    }
    static void storeAssets(const QList<Asset>& assets) {
        AssetDao::List rows;
        // Each row is a copy, so later changes to the caller's asset do not reach it.
        for (const Asset& a : assets) rows.append(std::make_shared<Asset>(a));
        AssetDao().saveAll(rows);
    }
    static void storeBills(const BillDao::List& bills) { BillDao().saveAll(bills); }
    static void storeSnaps(const QList<AssetSnapshotPtr>& snaps) { AssetSnapshotDao().saveAll(snaps); }

    // Being a member, it is set before SetUp() reads noon as local time, and it lasts through
    // TearDown().
    ScopedTimeZone _zone{"Europe/Berlin"};
};

}  // namespace recordstest
