// The balance sheet: where snapshots are filed, the display rows and their
// closing rows, the totals, the debt ratio and its levels, the change
// against the month before, and the current month's sheet from the asset
// overview.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "asset/asset_stat.h"
#include "asset/records/asset_records_test_support.h"
#include "asset/records/balance_sheet.h"
#include "support/qt_printers.h"

namespace recordstest {
namespace {

class BalanceSheetTest : public AssetRecordsTest {
protected:
    // The rows as "A" (group header), "A/11" (sub-group header) and
    // "id" or "id." (asset row, closing its run).
    static QStringList rowsOf(const BalanceSheet& sheet) {
        QStringList out;
        for (const BalanceSheetItemWrapper& item : sheet.items) {
            // Headers are sorted out first because they have no snapshot, and the last branch
            // dereferences it. Any group type other than 1 is printed as "L".
            if (item.isGroupHeader()) out << (item.type == 1 ? QStringLiteral("A") : QStringLiteral("L"));
            else if (item.isSubGroupHeader()) out << QStringLiteral("A/%1").arg(item.subType);
            else out << QString::number(item.snap->assetId) + (item.isLast ? QStringLiteral(".") : QString());
        }
        return out;
    }
};

TEST_F(BalanceSheetTest, FilingTable) {
    struct Case {
        const char* name;
        Asset asset;
        double value;
        int subType;
        bool filed;
    };
    // Type 8, and kind 53 below, are values the filing has no rule for; both end up under 10.
    Asset noType = bank(9);
    noType.type = 8;
    Asset otherDebtLoan = debt(10);
    otherDebtLoan.stype = 53;
    // For a card the sign picks the side: 250 goes to 11, -250 to 21. Cash stays under 11 when
    // overdrawn, and a loan stays under 12 with either sign. A value of 0 still has a sub-type but
    // is not filed, so a card at 0 answers 21 and leaves the sheet empty.
    const Case cases[] = {
        {"card in credit", card(1), 250, 11, true},
        {"card owing", card(1), -250, 21, true},
        {"card at 0", card(1), 0, 21, false},
        {"cash", bank(2), 100, 11, true},
        {"cash overdrawn", bank(2), -100, 11, true},
        {"prepaid", account(3, Asset::kTypeRecharge, 31), 5, 11, true},
        {"investment", account(4, Asset::kTypeInvest, 41), 5, 11, true},
        {"loan", loan(5), 300, 12, true},
        {"loan read with the wrong sign", loan(5), -300, 12, true},
        {"debt", debt(6), -300, 21, true},
        {"debt or loan of another kind", otherDebtLoan, 7, 10, true},
        {"unknown asset type", noType, 7, 10, true},
        {"value 0", bank(2), 0, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssetSnapshotPtr snap = snapOf(c.asset, c.value);
        EXPECT_EQ(BalanceSheet::getSnapSubType(*snap), c.subType);
        BalanceSheet sheet(0);
        EXPECT_EQ(sheet.addOrUpdate(snap), c.filed);
        // snapsOf() gives null for a sub-type under which nothing was filed, so this also checks
        // that the snapshot landed under the expected one.
        EXPECT_EQ(sheet.snapsOf(c.subType) != nullptr, c.filed);
    }
    // A snapshot without its asset is filed under 10 and never shown.
    AssetSnapshotPtr bare = snapOf(bank(2), 5);
    bare->asset.reset();
    EXPECT_EQ(BalanceSheet::getSnapSubType(*bare), 10);
    BalanceSheet sheet(0);
    // Being filed does not mean being shown: the call returns true, yet reGroup() makes no row of
    // it and adds nothing to the totals.
    EXPECT_TRUE(sheet.addOrUpdate(bare));
    sheet.reGroup();
    EXPECT_FALSE(sheet.isSet());
    EXPECT_EQ(sheet.totalAsset, 0);
}

TEST_F(BalanceSheetTest, RowsTotalsAndCounts) {
    struct Case {
        const char* name;
        QList<AssetSnapshotPtr> snaps;
        QStringList rows;
        double totalAsset, totalLiability;
        int assetCount, liabilityCount;
        double ratio;
    };
    // In the first case 1000.10 + 200.2 + 500 = 1700.3. In the second the debt of 80 is taken as
    // -80, giving -250 - 80 = -330, while the card with 40 in credit is an asset. When +100 and
    // -100 cancel out, the rows stay but the counts are 0 too.
    const Case cases[] = {
        {"cash, a loan and a debt",
         {snapOf(bank(1), 1000.10), snapOf(bank(2), 200.2), snapOf(debt(3), -300), snapOf(loan(4), 500)},
         {"A", "A/11", "1", "2", "A/12", "4.", "L", "3."},
         1700.3, -300, 3, 1, 300 / 1700.3},
        {"liabilities show no sub-group headers",
         {snapOf(card(1), -250), snapOf(debt(2), 80), snapOf(card(3), 40)},
         {"A", "A/11", "3.", "L", "1", "2."},
         40, -330, 1, 2, 330.0 / 40},
        {"cash +100 and -100 add nothing",
         {snapOf(bank(1), 100), snapOf(bank(2), -100)},
         {"A", "A/11", "1", "2."},
         0, 0, 0, 0, 0.0},
        {"only debts", {snapOf(debt(1), -50)}, {"L", "1."}, 0, -50, 0, 1, 1.0},
        {"an overdrawn account lowers the assets",
         {snapOf(bank(1), 300), snapOf(bank(2), -100)},
         {"A", "A/11", "1", "2."},
         200, 0, 2, 0, 0.0},
        {"nothing", {}, {}, 0, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BalanceSheet sheet(0);
        // Adding only files the snapshots; the rows and totals are read after reGroup().
        for (const AssetSnapshotPtr& s : c.snaps) sheet.addOrUpdate(s);
        sheet.reGroup();
        EXPECT_EQ(rowsOf(sheet), c.rows);
        EXPECT_DOUBLE_EQ(sheet.totalAsset, c.totalAsset);
        EXPECT_DOUBLE_EQ(sheet.totalLiability, c.totalLiability);
        EXPECT_EQ(sheet.assetCount, c.assetCount);
        EXPECT_EQ(sheet.liabilityCount, c.liabilityCount);
        // The ratio is not capped: 330 against 40 gives 8.25. Debts without any assets give 1.0
        // instead of a division by zero, and an empty sheet gives 0.0.
        EXPECT_DOUBLE_EQ(sheet.getDebtRatio(), c.ratio);
        EXPECT_EQ(sheet.isSet(), !c.rows.isEmpty());
        // Regrouping again gives the same sheet.
        sheet.reGroup();
        EXPECT_EQ(rowsOf(sheet), c.rows);
        // Sums have to start from zero on each run; adding to the old total would give 3400.6 in
        // the first case.
        EXPECT_DOUBLE_EQ(sheet.totalAsset, c.totalAsset);
    }
}

TEST_F(BalanceSheetTest, SumsAreRoundedAndForeignValuesCountInBase) {
    BalanceSheet sheet(0);
    AssetSnapshotPtr usd = snapOf(bank(1, 0, QStringLiteral("USD")), 10);
    // Once set, this takes the place of the value in the sums, so the account counts as 71 and not
    // as 10.
    usd->valueInBase = 71;
    // A stored base-currency value is summed as it is, with its own sign.
    AssetSnapshotPtr usdDebt = snapOf(debt(2, 0, QStringLiteral("USD")), 10);
    usdDebt->valueInBase = -71;
    sheet.addOrUpdate(usd);
    sheet.addOrUpdate(usdDebt);
    sheet.addOrUpdate(snapOf(bank(3), 0.1));
    sheet.addOrUpdate(snapOf(bank(4), 0.2));
    sheet.reGroup();
    EXPECT_EQ(sheet.totalAsset, 71.3);  // 71 + 0.1 + 0.2, each step rounded
    EXPECT_EQ(sheet.totalLiability, -71);
    // The difference itself is not rounded and as a double is not quite 0.3, so the expectation
    // repeats the subtraction.
    EXPECT_EQ(sheet.getTotalBalance(), 71.3 - 71);
    // The assets' share of both sides taken without sign: 71.3 / (71.3 + 71).
    EXPECT_DOUBLE_EQ(sheet.getPercent(), 71.3 / 142.3);

    // The same snapshot object updates in place; an equal copy is a second one.
    AssetSnapshotPtr again = usd;
    usd->value = 20;
    EXPECT_TRUE(sheet.addOrUpdate(again));
    // Still the three accounts 1, 3 and 4.
    EXPECT_EQ(sheet.snapsOf(11)->size(), 3);
    EXPECT_TRUE(sheet.addOrUpdate(std::make_shared<AssetSnapshot>(*usd)));
    // Snapshots are told apart by address, so a copy with the same data id is added beside the
    // first one.
    EXPECT_EQ(sheet.snapsOf(11)->size(), 4);
}

TEST_F(BalanceSheetTest, RowKindsEqualityAndHash) {
    const AssetSnapshotPtr snap = snapOf(bank(77), 5);
    // Sub-type 10 marks a group header; with another sub-type the row is a sub-group header.
    const BalanceSheetItemWrapper assets(1, 10), liabilities(2, 10), cash(1, 11), cashOfLiabilities(2, 11);
    const BalanceSheetItemWrapper row(0, 10, snap, true), sameSnap(0, 10, snap, true);
    EXPECT_EQ(assets, BalanceSheetItemWrapper(1, 10));
    EXPECT_NE(assets, liabilities);
    EXPECT_EQ(cash, cashOfLiabilities);  // sub-group headers by their sub-type
    EXPECT_NE(assets, cash);
    EXPECT_NE(cash, assets);
    EXPECT_EQ(row, row);
    // All fields agree and even the snapshot is shared, yet the rows differ: an asset row equals
    // only itself.
    EXPECT_NE(row, sameSnap);
    EXPECT_EQ(assets.hash(), 1u);
    EXPECT_EQ(cash.hash(), 11u);
    // An asset row hashes by its asset id, so the unequal rows above may share a hash. Equal rows
    // must share one, which is why a sub-group header hashes by its sub-type and leaves out its
    // group.
    EXPECT_EQ(row.hash(), 77u);
    EXPECT_EQ(BalanceSheetItemWrapper::getSubTypeName(11), QStringLiteral("Cash (and Equivalents)"));
    EXPECT_EQ(BalanceSheetItemWrapper::getSubTypeName(22), QStringLiteral("Long-term Liabilities"));
    EXPECT_EQ(BalanceSheetItemWrapper::getSubTypeName(10), QString());
    EXPECT_EQ(BalanceSheetItemWrapper::getGroupName(2), QStringLiteral("Liabilities"));
    // Types other than the two groups fall back to this name.
    EXPECT_EQ(BalanceSheetItemWrapper::getGroupName(3), QStringLiteral("Others"));
}

TEST_F(BalanceSheetTest, DebtRatioLevels) {
    struct Case {
        double ratio;
        const char* label;
        quint32 color;
        const char* title;
    };
    // Each level includes its lower bound and excludes its upper one: 0.2999 is still "No Risk",
    // 0.3 is already "Normal". Every comparison with NaN is false, so NaN passes all the limits
    // and ends in the highest level.
    const Case cases[] = {
        {0.0, "< 30%", 0xFF12CC94, "No Risk"},
        {0.2999, "< 30%", 0xFF12CC94, "No Risk"},
        {0.3, "30% ~ 50%", 0xFF58EABE, "Normal"},
        {0.5, "50% ~ 70%", 0xFFFDAF75, "Higher Risk"},
        {0.7, "70% ~ 100%", 0xFFFF8787, "High Risk"},
        {0.99, "70% ~ 100%", 0xFFFF8787, "High Risk"},
        {1.0, ">= 100%", 0xFFFF6464, "Very High Risk"},
        {std::numeric_limits<double>::quiet_NaN(), ">= 100%", 0xFFFF6464, "Very High Risk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const DebtRatio level = DebtRatio::getLevel(c.ratio);
        EXPECT_EQ(level.label, QString::fromLatin1(c.label));
        EXPECT_EQ(level.color, c.color);
        EXPECT_EQ(level.title, QString::fromLatin1(c.title));
        EXPECT_FALSE(level.hint.isEmpty());
    }
    const QList<DebtRatio> levels = DebtRatio::getLevels();
    // Stops the test before first() and last() are read from a list of the wrong length.
    ASSERT_EQ(levels.size(), 5);
    EXPECT_EQ(levels.first(), DebtRatio::levelLow());
    EXPECT_EQ(levels.last(), DebtRatio::levelDanger());
}

TEST_F(BalanceSheetTest, ChangeAgainstThePreviousSheet) {
    struct Case {
        double before, now;
        double change, fraction;
    };
    // The change is divided by the size of the earlier net without its sign, so going from -500 to
    // -400 is a gain of 100 / 500 = 0.2. Starting from 0 the fraction is 0.0, as there is nothing
    // to divide by.
    const Case cases[] = {{1000, 1100, 100, 0.1}, {-500, -400, 100, 0.2}, {0, 50, 50, 0.0}, {300, 0, -300, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const auto sheetOf = [](qint64 id, double net) {
            auto sheet = std::make_shared<BalanceSheet>(0);
            // A net of 0 is not filed at all, so that sheet is empty and its balance is 0.
            sheet->addOrUpdate(net >= 0 ? snapOf(bank(id), net) : snapOf(debt(id), net));
            sheet->reGroup();
            return sheet;
        };
        const auto previous = sheetOf(1, c.before);
        const auto current = sheetOf(2, c.now);
        // Checked before the link is set: a sheet without a previous one reports no change.
        EXPECT_EQ(current->getDiffValue(), std::make_pair(0.0, 0.0));
        current->previous = previous;
        const auto [change, fraction] = current->getDiffValue();
        EXPECT_DOUBLE_EQ(change, c.change);
        EXPECT_DOUBLE_EQ(fraction, c.fraction);
    }
}

TEST_F(BalanceSheetTest, TheCurrentSheetFromTheAssetOverview) {
    QList<Asset> assets = {
        bank(1, 1000),
        bank(2, 10, QStringLiteral("USD")),
        debt(3, -100, QStringLiteral("USD")),  // no base-currency value: summed as -100
        debt(4, 50),                           // a debt above 0 takes 0
        loan(5, -50),                          // a loan below 0 takes 0
        loan(6, 200),
        [] {
            Asset a = bank(7, 999);
            a.incount = 0;
            return a;
        }(),
        [] {
            Asset c = card(8, -1000);
            // A counted plan adds its money to what the card owes.
            Installment plan;
            plan.inCount = 1;
            plan.money = 300;
            c.installmentList = QList<Installment>{plan};
            return c;
        }(),
    };
    AssetStat stat;
    CurrencyPriceMap prices;
    prices.insert(QStringLiteral("CNY"), currencytest::currencyOf("CNY", 1));
    // At this rate the 10 USD of account 2 become 71 in the base currency.
    prices.insert(QStringLiteral("USD"), currencytest::currencyOf("USD", 7.1));
    stat.setAssetList(assets, -1, true, false, prices);
    const auto sheet = BalanceSheet::newSheetFromAssetStat(stat, DateFilter::create(2024, 2));
    // The month's last day, the 29th in the leap year 2024.
    EXPECT_EQ(sheet->timeInSec, dayStart(2024, 2, 29));
    // The new sheet comes without a link; whoever shows it has to set one.
    EXPECT_FALSE(sheet->previous);
    QMap<qint64, AssetSnapshotPtr> byId;
    for (const auto& item : sheet->items)
        if (item.snap) byId.insert(item.snap->assetId, item.snap);
    // Assets 4 and 5 took 0 and were therefore not filed, and 7 is not counted. The map sorts its
    // keys, so the order of the rows does not matter here.
    EXPECT_EQ(byId.keys(), (QList<qint64>{1, 2, 3, 6, 8}));
    EXPECT_EQ(byId[2]->valueInBase, 71);
    EXPECT_FALSE(byId[3]->valueInBase);
    // An account in the base currency needs no converted value; its own value is summed.
    EXPECT_FALSE(byId[1]->valueInBase);
    // The balance of -1000 less the plan's 300.
    EXPECT_EQ(byId[8]->value, -1300);
    EXPECT_EQ(byId[1]->dataId, QStringLiteral("120240229"));
    EXPECT_TRUE(byId[1]->isAutoValue);
    EXPECT_EQ(sheet->totalAsset, 1000 + 71 + 200);
    // The USD debt enters as -100 without conversion, because it has no base-currency value; with
    // the card the sum is -1400.
    EXPECT_EQ(sheet->totalLiability, -100 - 1300);
}

}  // namespace
}  // namespace recordstest
