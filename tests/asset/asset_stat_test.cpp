// The asset list's totals: groups and rows in display order, the totals
// per currency (assets, card debt net of plans, loans in their own
// currencies), debts and loans, shared credit limits across currencies and
// the folded groups that survive a reload.
#include <gtest/gtest.h>

#include "asset/asset_stat.h"
#include "core/kv/kv.h"
#include "currency/currency_test_support.h"

namespace {

using currencytest::currencyOf;

// No currency means the amount counts as CNY in these tests. The create time follows the id, so no
// two assets with different ids share one.
Asset statAsset(qint64 id, int type, double money, std::optional<QString> currency = std::nullopt, int status = 0) {
    Asset a(currencytest::kCurrencyTestUser);
    a.assetId = id;
    a.name = QStringLiteral("A%1").arg(id);
    a.type = type;
    a.stype = type * 10 + 1;
    a.money = money;
    a.currency = std::move(currency);
    a.status = status;
    a.createtime = id;
    return a;
}

// The share id names the main card whose limit this card uses. A plan is what is still owed in
// installments, given as a positive number, and is added as one counted installment; a plan of 0
// leaves the list unset.
Asset statCard(qint64 id, double money, std::optional<qint64> shareid = std::nullopt,
               std::optional<QString> currency = std::nullopt, double plan = 0, int status = 0) {
    Asset a = statAsset(id, Asset::kTypeCredit, money, std::move(currency), status);
    CreditInfo credit;
    credit.limit = 5000;
    credit.shareid = shareid;
    a.creditInfo = credit;
    if (plan != 0) {
        Installment i;
        i.inCount = 1;
        i.money = plan;
        a.installmentList = QList<Installment>{i};
    }
    return a;
}

// The asset's money is the open balance and the loan's money the principal. Both are negative for
// a debt and positive for a loan.
Asset statDebt(qint64 id, int stype, double money, double principal, int status = 0, int incount = 1,
               std::optional<QString> currency = std::nullopt) {
    Asset a = statAsset(id, Asset::kTypeDebtLoan, money, std::move(currency), status);
    a.stype = stype;
    a.incount = incount;
    LoanInfo loan;
    loan.money = principal;
    loan.totalpay = 0;
    a.loanInfo = loan;
    return a;
}

// One USD counts as 7.1 CNY, so 10 USD add 71 to a total.
CurrencyPriceMap statPrices() {
    CurrencyPriceMap map;
    map.insert(QStringLiteral("CNY"), currencyOf("CNY", 1));
    map.insert(QStringLiteral("USD"), currencyOf("USD", 7.1));
    return map;
}

class AssetStatTest : public currencytest::CurrencyServerTest {};

TEST_F(AssetStatTest, TotalsTable) {
    struct Case {
        const char* name;
        QList<Asset> list;
        // The columns are tied together: left is money plus credit plus debtLeft. The open loans
        // are already part of money, so adding loanLeft again would count them twice.
        double money, credit, install, debtLeft, debtTotal, loanLeft, left;
    };
    // A plan lowers its card: -1000 - 300 = -1300 stays a credit, while 500 - 300 = 200 is above
    // zero and counts as money. In USD, 100 x 7.1 = 710 for the loan, and 10 x 7.1 + 29 = 100 for
    // the bank with the cash.
    const Case cases[] = {
        {"cash -50 and bank 200", {statAsset(1, 1, -50), statAsset(2, 1, 200)}, 150, 0, 0, 0, 0, 0, 150},
        {"card -1000 with a plan of 300", {statCard(1, -1000, std::nullopt, std::nullopt, 300)}, 0, -1300, 300, 0, 0, 0, -1300},
        {"card 500 with a plan of 300", {statCard(1, 500, std::nullopt, std::nullopt, 300)}, 200, 0, 300, 0, 0, 0, 200},
        {"open debt", {statDebt(1, Asset::kSTypeDebt, -800, -1000)}, 0, 0, 0, -800, -1000, 0, -800},
        {"finished debt counts nothing", {statDebt(1, Asset::kSTypeDebt, -800, -1000, Asset::kStatusFinished)}, 0, 0, 0, 0, 0, 0, 0},
        {"loan in USD counts in USD", {statDebt(1, Asset::kSTypeLoan, 100, 100, 0, 1, QStringLiteral("USD"))}, 710, 0, 0, 0, 0, 710, 710},
        {"uncounted asset", {[] { Asset a = statAsset(1, 1, 90); a.incount = 0; return a; }()}, 0, 0, 0, 0, 0, 0, 0},
        {"USD bank and CNY cash", {statAsset(1, 1, 10, QStringLiteral("USD")), statAsset(2, 1, 29)}, 100, 0, 0, 0, 0, 0, 100},
        {"hidden assets do not count", {statAsset(1, 1, 10, std::nullopt, Asset::kStatusHidden), statAsset(2, 1, 5)}, 5, 0, 0, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetStat stat;
        QList<Asset> list = c.list;
        // A finished debt gets through with status -1 only.
        const int status = QString::fromLatin1(c.name).startsWith(QLatin1String("finished")) ? -1 : 0;
        stat.setAssetList(list, status, true, true, statPrices());
        EXPECT_DOUBLE_EQ(stat.getTotalMoney(), c.money);
        EXPECT_DOUBLE_EQ(stat.getTotalCredit(), c.credit);
        EXPECT_DOUBLE_EQ(stat.installMoney, c.install);
        EXPECT_DOUBLE_EQ(stat.debtLeft, c.debtLeft);
        EXPECT_DOUBLE_EQ(stat.debtTotal, c.debtTotal);
        EXPECT_DOUBLE_EQ(stat.loanLeft, c.loanLeft);
        EXPECT_DOUBLE_EQ(stat.getLeft(), c.left);
    }
}

TEST_F(AssetStatTest, GroupsRowsAndLastInGroup) {
    // Two assets of type 1, a card, one of type 6, a debt and a hidden asset, stored out of
    // display order so that the grouping has work to do.
    QList<Asset> list = {statAsset(1, 1, 10), statCard(2, -5), statAsset(3, 1, 20), statAsset(4, 6, 99),
                         statDebt(5, Asset::kSTypeDebt, -1, -1), statAsset(6, 3, 1, std::nullopt, Asset::kStatusHidden)};
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, statPrices());
    // Writes a header as "H" with its type and a row as its asset id, with a dot on the last row
    // of a group. "H1", "1", "3." is one group of two rows.
    QStringList shape;
    for (const AssetItem& item : stat.itemList)
        shape << (item.isHeader() ? QStringLiteral("H%1").arg(item.type)
                                  : QStringLiteral("%1%2").arg(item.asset->assetId).arg(item.asset->isLastInGroup ? "." : ""));
    // Cards first; a type-6 asset opens a header but gets no row; the
    // hidden asset gets nothing.
    EXPECT_EQ(shape, (QStringList{"H2", "2.", "H1", "1", "3.", "H5", "5.", "H6"}));
    EXPECT_EQ(stat.assetList.size(), 4);
    // Item 2 is the header "H1", and its group holds 10 + 20 = 30.
    EXPECT_DOUBLE_EQ(stat.groupMoney(stat.itemList[2]), 30);

    // Without debts the debt group has no header and no row; the empty list
    // keeps the price map.
    stat.setAssetList(list, 0, false, true, statPrices());
    // Headers are checked by the item's type and rows by their asset, so neither kind of item can
    // slip through.
    EXPECT_FALSE(std::any_of(stat.itemList.begin(), stat.itemList.end(),
                             [](const AssetItem& i) { return i.type == Asset::kTypeDebtLoan || (i.asset && i.asset->isDebtLoan()); }));
    QList<Asset> none;
    stat.setAssetList(none, 0, true, true, std::nullopt);
    EXPECT_TRUE(stat.itemList.isEmpty());
    EXPECT_DOUBLE_EQ(stat.getTotalMoney(), 0);
    EXPECT_TRUE(stat.priceMap.has_value());
}

TEST_F(AssetStatTest, FoldedGroupIsStoredAndSurvivesReload) {
    // The items come out as the card header at 0, its cards at 1 and 2, the next header at 3 and
    // the cash row at 4. The positions below rely on this.
    QList<Asset> list = {statCard(1, -5), statCard(2, -6), statAsset(3, 1, 20)};
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, statPrices());
    ASSERT_TRUE(stat.itemList[0].isHeader());
    stat.toggleGroupVisibleAt(0);
    EXPECT_FALSE(stat.itemList[1].visible);
    EXPECT_FALSE(stat.itemList[2].visible);
    EXPECT_TRUE(stat.itemList[4].visible);  // the next group is untouched
    // The default passed is true, so a false answer proves that the folded state was really
    // stored.
    EXPECT_FALSE(KV::getUserBool(AssetStat::_visibleTypeKey(2), true));
    stat.setAssetList(list, 0, true, true, statPrices());
    EXPECT_FALSE(stat.itemList[0].visible);
    AssetStat fresh;  // a new page reads the preference
    fresh.setAssetList(list, 0, true, true, statPrices());
    EXPECT_FALSE(fresh.itemList[0].visible);
    AssetStat hiddenPage;  // the hidden page starts expanded and keeps nothing
    // The last argument turns the stored preference off: the card group is still stored as folded,
    // yet it starts visible here.
    hiddenPage.setAssetList(list, 0, false, true, statPrices(), false);
    EXPECT_TRUE(hiddenPage.itemList[0].visible);
    // Two toggles end on visible. Had they been stored, the key would now read true; after a
    // single toggle a stored false could not be told from the old one.
    hiddenPage.toggleGroupVisibleAt(0, false);
    hiddenPage.toggleGroupVisibleAt(0, false);
    EXPECT_FALSE(KV::getUserBool(AssetStat::_visibleTypeKey(2), true));
}

TEST_F(AssetStatTest, SharedLimitAcrossCurrenciesAndHiddenCards) {
    // Main card in CNY with -100, sharing card in USD with -10, a hidden
    // sharing card with -5: every visible card carries the combined -206.5.
    QList<Asset> list = {statCard(1, -100), statCard(2, -10, 1, QStringLiteral("USD")),
                         statCard(3, -5, 1, std::nullopt, 0, Asset::kStatusHidden)};
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, statPrices());
    // The hidden card is left out of the list, although its -5 still uses up the shared limit.
    ASSERT_EQ(stat.assetList.size(), 2);
    for (const Asset& card : stat.assetList) {
        ASSERT_TRUE(card.creditInfo);
        // In CNY the cards add up to -100 - 10 x 7.1 - 5 = -176, and the main card and the USD
        // card both carry that figure.
        EXPECT_DOUBLE_EQ(card.creditInfo->shareMoney.value_or(0), -176) << card.assetId;
    }
    // The sharing card is linked to its main card, so it can be followed from there.
    ASSERT_TRUE(stat.assetList[1].creditInfo->shareAsset);
    EXPECT_EQ(stat.assetList[1].creditInfo->shareAsset->assetId, 1);
    // Only visible cards count in the totals.
    EXPECT_DOUBLE_EQ(stat.getTotalCredit(), -171);
}

}  // namespace
