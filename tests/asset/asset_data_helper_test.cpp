/*
 * Checks the amounts that transfers and sub-bills move on an asset. One signed number carries both
 * extras of a transfer: a positive value is a fee paid by the source, a negative one a coupon
 * credited to the target. Currency data can replace the target's amount, but only with a target
 * symbol and a target value other than zero. The helper below builds such data, complete or with
 * parts missing.
 */
#include "asset/asset_data_helper.h"

#include "bean/currency_extra.h"

#include <gtest/gtest.h>

namespace {

// Leaves the other fields at their defaults; the symbols are optional so that a test can omit one.
CurrencyExtra assetHelperCurr(std::optional<QString> ss, std::optional<QString> ts, double tv) {
    CurrencyExtra c;
    c.srcSymbol = std::move(ss);
    c.targetSymbol = std::move(ts);
    c.targetValue = tv;
    return c;
}

}  // namespace

// The source pays 100 + 2 = 102 with a fee, but a coupon of -3 leaves it at 100, because the
// coupon is the target's gain.
TEST(AssetDataHelperTest, TransferSourceTakesTheFeeButNeverTheCoupon) {
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(100, 2), 102);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(100, -3), 100);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(100, 0), 100);
    // The fee is added in cents: 100 + 0.126 is 100.13.
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(100, 0.126), 100.13);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferFromAssetMoney(0.1, 0.2), 0.3);
}

TEST(AssetDataHelperTest, TransferTargetOnTheSaveAndDeleteSides) {
    // The columns save and del belong to two separate functions, one for saving a transfer and one
    // for undoing it.
    struct Case {
        const char* name;
        std::optional<CurrencyExtra> curr;
        double money, fee, save, del;
    };
    // For the coupon the target gets 100 + 3 = 103. In the foreign row the target value of 700 is
    // taken as it is, and the coupon of -3 is not added.
    const Case cases[] = {
        {"plain", std::nullopt, 100, 0, 100, 100},
        {"fee stays with the source", std::nullopt, 100, 2, 100, 100},
        {"coupon reaches the target", std::nullopt, 100, -3, 103, 103},
        {"coupon in cents", std::nullopt, 0.1, -0.2, 0.3, 0.3},
        {"foreign target", assetHelperCurr(QStringLiteral("CNY"), QStringLiteral("USD"), 700), 100, -3, 700, 700},
        // Both sides fall back to the amount when the currency data holds no
        // usable target, so a deleted transfer gives back what it moved.
        {"target value 0", assetHelperCurr(QStringLiteral("CNY"), QStringLiteral("USD"), 0), 100, -3, 103, 103},
        {"no target symbol", assetHelperCurr(QStringLiteral("CNY"), std::nullopt, 700), 100, 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(AssetDataHelper::get_transfer_target_asset_money(c.curr, c.money, c.fee), c.save);
        // Must agree with the line above in each row; a difference would leave the balance wrong
        // after a transfer is saved and deleted.
        EXPECT_DOUBLE_EQ(AssetDataHelper::getTransferTargetAssetMoney(c.curr, c.money, c.fee), c.del);
    }
}

// The asset's own currency is compared with the source symbol: a CNY asset with a USD source moves
// 210, a USD asset moves the plain 30.
TEST(AssetDataHelperTest, SubBillMovesItsAssetByTheTargetValueOnlyAcrossCurrencies) {
    const auto foreign = assetHelperCurr(QStringLiteral("USD"), QStringLiteral("CNY"), 210);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill(QStringLiteral("CNY"), 30, foreign), 210);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill(QStringLiteral("USD"), 30, foreign), 30);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill(QStringLiteral("CNY"), 30, std::nullopt), 30);
    // An absent source symbol counts as a different currency.
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill(
                         QStringLiteral("CNY"), 30, assetHelperCurr(std::nullopt, QStringLiteral("CNY"), 210)), 210);
    // A target value of zero is unusable, so the bill's own amount of 30 moves even across
    // currencies.
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill(
                         QStringLiteral("CNY"), 30, assetHelperCurr(QStringLiteral("USD"), QStringLiteral("CNY"), 0)), 30);
    EXPECT_DOUBLE_EQ(AssetDataHelper::getAssetMoneyFromSubBill(
                         QStringLiteral("CNY"), 30, assetHelperCurr(QStringLiteral("USD"), std::nullopt, 210)), 30);
}
