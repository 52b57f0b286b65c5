// One asset's month-end values: the monthly flows of its bills, the initial
// balance in the creation month, stored months that override and rebase
// the months after them, a finished debt or loan ending at its finish
// month, and the base-currency value.
#include <gtest/gtest.h>

#include <algorithm>

#include <qcoro/qcorotask.h>

#include "asset/records/asset_line_presenter_impl.h"
#include "asset/records/asset_records_test_support.h"
#include "support/qt_printers.h"

namespace recordstest {
namespace {

// Checks how an asset, its bills and its stored months become a list of month-end snapshots. Two
// tests pass hand-built bills and stored months straight to _convertSnapshots with a first and
// last month. The last test fills the database and calls getSnapListOfAsset, so the choice of rows
// is covered too. lineOf turns a result into short strings, so that one comparison covers the
// months listed, their values and their diffs.
class AssetLinePresenterTest : public AssetRecordsTest {
protected:
    // "2024_3=100/100": each month's key, value and diff.
    static QStringList lineOf(const AssetLinePresenterImpl::SnapList& snaps) {
        // QString::arg writes a double with six significant digits by default, so differences
        // beyond the sixth digit do not show in these strings.
        QStringList out;
        for (const AssetSnapshotPtr& s : snaps)
            out << QStringLiteral("%1=%2/%3").arg(AssetLinePresenterImpl::_getMapKeyOfTime(s->time)).arg(s->value).arg(s->diff);
        return out;
    }
    static DateFilter month(int y, int m) { return DateFilter::create(y, m); }
};

// A month's value is the previous value plus its diff, and the diff is the month's bills plus, in
// the creation month, the initial balance. With a bill of -30 in January and 100 at the creation
// in March, March reads 70/100.
TEST_F(AssetLinePresenterTest, MonthByMonth) {
    const Asset march = created(bank(1), at(2024, 3, 10), 100);
    struct Case {
        const char* name;
        Asset asset;
        // Held as pointers because the loop below recognises a stored month by finding the same
        // pointer in this list.
        QList<AssetSnapshotPtr> stored;
        BillDao::List bills;
        // Both ends are included, but the line starts later than first when the asset has neither
        // a bill nor its creation by then.
        DateFilter first, last;
        QStringList line;
    };
    // A stored month replaces the value and leaves the diff: June would be 100 + 20 = 120, reads
    // 500/20, and July goes on from 500 to 507. The bills at 23:00 on 30 April and 00:00 on 1 May
    // pin the border between two months.
    const Case cases[] = {
        {"created in March with 100", march, {}, {}, month(2024, 1), month(2024, 6),
         {"2024_3=100/100", "2024_4=100/0", "2024_5=100/0", "2024_6=100/0"}},
        {"a flow before the creation", march, {}, {flow(1, march, -30, at(2024, 1, 20))}, month(2024, 1), month(2024, 4),
         {"2024_1=-30/-30", "2024_2=-30/0", "2024_3=70/100", "2024_4=70/0"}},
        {"bills of one month are summed and rounded", march, {},
         {flow(1, march, 0.1, at(2024, 4, 2)), flow(2, march, 0.2, at(2024, 4, 30, 23)), flow(3, march, -5, at(2024, 5, 1, 0))},
         month(2024, 3), month(2024, 5), {"2024_3=100/100", "2024_4=100.3/0.3", "2024_5=95.3/-5"}},
        {"a stored June overrides and rebases", march, {monthEnd(march, 2024, 6, 500)},
         {flow(1, march, 20, at(2024, 6, 5)), flow(2, march, 7, at(2024, 7, 5))}, month(2024, 5), month(2024, 7),
         {"2024_5=100/0", "2024_6=500/20", "2024_7=507/7"}},
        {"a stored month before the range rebases the first listed one", march, {monthEnd(march, 2024, 4, 1000)},
         {flow(1, march, 10, at(2024, 5, 5))}, month(2024, 5), month(2024, 6), {"2024_5=1010/10", "2024_6=1010/0"}},
        {"two stored snapshots of a month: the later one wins", march,
         {monthEnd(march, 2024, 4, 1), monthEnd(march, 2024, 4, 2)}, {}, month(2024, 4), month(2024, 4), {"2024_4=2/0"}},
        {"a stored month after the last one changes nothing", march, {monthEnd(march, 2024, 9, 9)}, {}, month(2024, 3),
         month(2024, 4), {"2024_3=100/100", "2024_4=100/0"}},
        {"a finished loan ends at its finish month",
         finished(created(loan(2), at(2024, 3, 1), 300), at(2024, 5, 20)), {}, {}, month(2024, 3), month(2024, 12),
         {"2024_3=300/300", "2024_4=300/0", "2024_5=300/0"}},
        {"a finish after the range runs to the last month",
         finished(created(loan(2), at(2024, 3, 1), 300), at(2025, 1, 2)), {}, {}, month(2024, 3), month(2024, 4),
         {"2024_3=300/300", "2024_4=300/0"}},
        {"a finished loan without finish time runs to the last month",
         finished(created(loan(2), at(2024, 3, 1), 300), std::nullopt), {}, {}, month(2024, 3), month(2024, 4),
         {"2024_3=300/300", "2024_4=300/0"}},
        {"an open debt ignores a finish time", [] {
             // The debt keeps its finish time of 20 March but gets the visible status back, so
             // April is listed: the status decides whether a finish time cuts the line.
             Asset d = finished(created(debt(3), at(2024, 3, 1), -50), at(2024, 3, 20));
             d.status = Asset::kStatusVisible;
             return d;
         }(), {}, {}, month(2024, 3), month(2024, 4), {"2024_3=-50/-50", "2024_4=-50/0"}},
        {"bills only after the creation", created(bank(4), at(2024, 2, 1)), {}, {flow(1, bank(4), 5, at(2024, 4, 1))},
         month(2024, 1), month(2024, 4), {"2024_2=0/0", "2024_3=0/0", "2024_4=5/5"}},
        {"created after the last month", created(bank(5), at(2024, 8, 1), 10), {}, {}, month(2024, 1), month(2024, 6), {}},
        {"created at time 0", created(bank(6), 0, 40), {}, {}, month(1970, 1), month(1970, 2),
         {"1970_1=40/40", "1970_2=40/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssetLinePresenterImpl::SnapList line =
            AssetLinePresenterImpl()._convertSnapshots(CurrencyPriceMap(), c.asset, c.stored, c.bills, c.first, c.last);
        EXPECT_EQ(lineOf(line), c.line);
        for (const AssetSnapshotPtr& s : line) {
            // Month ends are 00:00 of the last day, daylight saving or not.
            const QDate day = QDateTime::fromSecsSinceEpoch(s->time).date();
            EXPECT_EQ(s->time, dayStart(day.year(), day.month(), day.daysInMonth()));
            // A computed month carries the same id as a stored one, built from the asset and the
            // month end.
            EXPECT_EQ(s->dataId, AssetSnapshot::newDataId(c.asset, s->time));
            // Unset because these assets are in the base currency. A missing price would give 0
            // instead, as BaseCurrencyValues shows.
            EXPECT_FALSE(s->valueInBase);
            EXPECT_FALSE(s->isRealtimeValue);
            ASSERT_TRUE(s->asset);
            EXPECT_EQ(s->asset->assetId, c.asset.assetId);
            // A stored month is listed as the stored object itself.
            const bool isStored = std::find(c.stored.begin(), c.stored.end(), s) != c.stored.end();
            EXPECT_EQ(s->isAutoValue, !isStored);
        }
    }
}

TEST_F(AssetLinePresenterTest, BaseCurrencyValues) {
    const Asset usd = created(bank(1, 0, QStringLiteral("USD")), at(2024, 1, 5), 10.01);
    const Asset cny = created(bank(2, 0, QStringLiteral("CNY")), at(2024, 1, 5), 10);
    CurrencyPriceMap prices;
    prices.insert(QStringLiteral("CNY"), currencytest::currencyOf("CNY", 1));
    prices.insert(QStringLiteral("USD"), currencytest::currencyOf("USD", 7.1));
    struct Case {
        const char* name;
        Asset asset;
        CurrencyPriceMap prices;
        // Unset means the value is already in the base currency, while 0 means that a foreign
        // currency has no price.
        std::optional<double> inBase;
    };
    const Case cases[] = {
        {"foreign with prices", usd, prices, 71.07},  // 10.01 * 7.1 = 71.071
        {"foreign without prices", usd, CurrencyPriceMap(), 0.0},
        {"the base currency named", cny, prices, std::nullopt},
        {"no currency is the base currency", created(bank(3), at(2024, 1, 5), 10), prices, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = AssetLinePresenterImpl()._convertSnapshots(c.prices, c.asset, {}, {}, month(2024, 1), month(2024, 2));
        ASSERT_EQ(line.size(), 2);
        // This compares doubles exactly, so the product has to be rounded to two decimals to equal
        // 71.07.
        for (const AssetSnapshotPtr& s : line) EXPECT_EQ(s->valueInBase, c.inBase);
    }
    // A stored month gets its base value too.
    const AssetSnapshotPtr stored = monthEnd(usd, 2024, 2, 100);
    const auto line = AssetLinePresenterImpl()._convertSnapshots(prices, usd, {stored}, {}, month(2024, 2), month(2024, 2));
    ASSERT_EQ(line.size(), 1);
    EXPECT_EQ(line[0], stored);
    // 100 * 7.1 = 710, read through the caller's own pointer: the conversion writes the base value
    // into the stored object.
    EXPECT_EQ(stored->valueInBase, 710);
}

TEST_F(AssetLinePresenterTest, ReadsTheUsersBillsAndStoredMonthsFromTheDatabase) {
    const Asset asset = created(bank(1), at(2024, 1, 10), 50);
    const Asset other = bank(2);
    storeAssets({asset, other});
    // Starts as a -25 flow of the other asset and becomes a transfer that names the listed asset
    // only as its target, where it has to count as +25.
    auto transferIn = flow(3, other, -25, at(2024, 2, 3));
    transferIn->type = Bill::kTypeTransfer;
    transferIn->fromid = other.assetId;
    transferIn->targetid = asset.assetId;
    auto deleted = flow(4, asset, 1000, at(2024, 2, 4));
    deleted->status = Bill::kStatusDeleted;
    auto foreignUser = flow(5, asset, 1000, at(2024, 2, 4));
    foreignUser->userid = QStringLiteral("someone");
    storeBills({flow(1, asset, -10, at(2024, 1, 15)), flow(2, other, 99, at(2024, 1, 15)), transferIn, deleted, foreignUser});
    // A stored February of the user, and one of another user for the same asset.
    AssetSnapshotPtr theirs = monthEnd(asset, 2024, 1, 7777);
    theirs->userId = QStringLiteral("someone");
    // Without the suffix this row would have the id of the user's own January.
    theirs->dataId += QStringLiteral("x");
    storeSnaps({monthEnd(asset, 2024, 2, 200), theirs});
    const auto line = QCoro::waitFor(
        AssetLinePresenterImpl().getSnapListOfAsset(CurrencyPriceMap(), asset, month(2024, 1), month(2024, 3)));
    // January is 50 - 10 = 40 and February the stored 200 with the transfer's 25 as diff. Reading
    // the other user's month would make January 7777, and either excluded bill would add 1000 to
    // February's diff.
    EXPECT_EQ(lineOf(line), (QStringList{"2024_1=40/40", "2024_2=200/25", "2024_3=200/0"}));
    ASSERT_EQ(line.size(), 3);
    EXPECT_FALSE(line[1]->isAutoValue);
    EXPECT_EQ(line[1]->asset->assetId, 1);
}

}  // namespace
}  // namespace recordstest
