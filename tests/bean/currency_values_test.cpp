// Currency data of a bill and the rules of the editable currency values.
#include <gtest/gtest.h>

#include <cmath>

#include "bean/asset.h"
#include "bean/base_currency_provider.h"
#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "bean/currency_values.h"
#include "bean/json_utils.h"
#include "support/qt_printers.h"

namespace {

using json_utils::Json;

// Covers the amounts a bill carries in its source, target and base currency, from the stored
// CurrencyExtra form to the editable CurrencyValues. Values are created from a bill or from
// assets, follow a change of asset or amount in place, are asked whether a conversion is still
// needed, and are finally reduced to the data stored with the bill. CNY is the base currency
// throughout, and an asset without a currency counts as being in it. A target or base amount of 0
// means that it has not been converted yet.
const std::optional<QString> kNone;
const QString CNY = QStringLiteral("CNY");
const QString USD = QStringLiteral("USD");
const QString EUR = QStringLiteral("EUR");

Asset asset(std::optional<QString> currency) {
    Asset a;
    a.assetId = 1;
    a.currency = std::move(currency);
    return a;
}

// Target and base default to no symbol and 0, so a case spells out just the sides it is about.
CurrencyValues values(std::optional<QString> ss, double sv, std::optional<QString> ts = std::nullopt,
                      double tv = 0, std::optional<QString> bs = std::nullopt, double bv = 0) {
    return CurrencyValues(std::move(ss), sv, std::move(ts), tv, std::move(bs), bv);
}

TEST(CurrencyExtra, JsonFormAndLenientValues) {
    // The amounts accept numbers in text form and default to 0 when absent, as bv does here; the
    // symbols stay none.
    const CurrencyExtra c = *CurrencyExtra::fromJson(Json::parse(R"({"ss":"USD","sv":"1.5","tv":7,"bs":null})"));
    EXPECT_EQ(c.srcSymbol, USD);
    EXPECT_EQ(c.srcValue, 1.5);
    EXPECT_FALSE(c.targetSymbol);
    EXPECT_EQ(c.targetValue, 7);
    EXPECT_EQ(c.baseValue, 0);
    EXPECT_EQ(c.toString(), QStringLiteral(R"({"ss":"USD","sv":1.5,"ts":null,"tv":7.0,"bs":null,"bv":0.0})"));
    EXPECT_EQ(CurrencyExtra::fromJson(c.toJson()), c);
    EXPECT_FALSE(CurrencyExtra::fromJson(Json()));
    // Symbols are strict: a number in place of the text throws.
    EXPECT_THROW(CurrencyExtra::fromJson(Json::parse(R"({"ss":5})")), json_utils::JsonReadError);
}

TEST(CurrencyValues, FeeRuleAndNewValues) {
    struct Case {
        double fee, coupon, expected;
    };
    // A positive fee wins, so 3 with coupon 5 stays 3. Otherwise a positive coupon is stored
    // negated, 5 as -5, and with neither above zero the result is 0. The sign is what tells a fee
    // from a coupon in this single field.
    const Case cases[] = {{3, 5, 3}, {0, 5, -5}, {-1, 2, -2}, {0, 0, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CurrencyValues::fromNonTransfer(USD, nullptr, 1, c.fee, c.coupon).srcFeeOrCoupon, c.expected)
            << c.fee << "/" << c.coupon;
    }

    // Without an asset the target falls back to the base currency; the source keeps the currency
    // passed in.
    const CurrencyValues noAsset = CurrencyValues::fromNonTransfer(USD, nullptr, 12, 0, 0);
    EXPECT_EQ(noAsset.srcSymbol, USD);
    EXPECT_EQ(noAsset.srcValue, 12);
    EXPECT_EQ(noAsset.targetSymbol, CNY);
    EXPECT_EQ(noAsset.baseSymbol, CNY);
    const Asset eur = asset(EUR);
    EXPECT_EQ(CurrencyValues::fromNonTransfer(USD, &eur, 12, 0, 0).targetSymbol, EUR);

    const Asset plain = asset(std::nullopt);
    // In a transfer both currencies come from the assets, and the amount belongs to the source
    // side. The target amount starts at 0, that is, still to be converted.
    const CurrencyValues transfer = CurrencyValues::fromTransfer(eur, plain, 30, 1, 0);
    EXPECT_EQ(transfer.srcSymbol, EUR);
    EXPECT_EQ(transfer.srcValue, 30);
    EXPECT_EQ(transfer.targetSymbol, CNY);
    EXPECT_EQ(transfer.baseSymbol, CNY);
    EXPECT_EQ(transfer.targetValue, 0);
    EXPECT_EQ(transfer.srcFeeOrCoupon, 1);
}

TEST(CurrencyValues, FollowsAssetChangeKeepingTheBillsCurrency) {
    EXPECT_FALSE(CurrencyValues::onSrcAssetChange(nullptr, nullptr));

    // 10 USD = 71 CNY (the base): an account in CNY, or none, keeps it all.
    CurrencyValues v = values(USD, 10, CNY, 71, CNY, 71);
    const Asset plain = asset(std::nullopt);  // in the base currency
    const Asset cny = asset(CNY);
    // The cast is needed because all elements of the list must have one type, and a bare nullptr
    // is not a const Asset*.
    for (const Asset* a : {&plain, &cny, static_cast<const Asset*>(nullptr)}) {
        EXPECT_FALSE(CurrencyValues::onSrcAssetChange(a, &v));
        EXPECT_EQ(v.srcSymbol, USD);
        EXPECT_EQ(v.srcValue, 10);
        EXPECT_EQ(v.targetSymbol, CNY);
        EXPECT_EQ(v.targetValue, 71);
    }

    // An account in the bill's own currency converts to the base currency.
    const Asset usd = asset(USD);
    // The result says whether the values were changed; here the target is already CNY, so nothing
    // moves.
    EXPECT_FALSE(CurrencyValues::onSrcAssetChange(&usd, &v));
    EXPECT_EQ(v.targetValue, 71);

    // An account in a third currency: the target follows it without an
    // amount (saving asks for one); the bill stays 10 USD.
    const Asset eur = asset(EUR);
    // The same v runs through all these steps, so their order matters. This step clears the target
    // amount but leaves the base amount of 71, which the return to CNY below relies on.
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(&eur, &v));
    EXPECT_EQ(v.srcSymbol, USD);
    EXPECT_EQ(v.srcValue, 10);
    EXPECT_EQ(v.targetSymbol, EUR);
    EXPECT_EQ(v.targetValue, 0);
    EXPECT_EQ(v.baseValue, 71);
    // Back to a CNY account: the base amount is the target again.
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(&cny, &v));
    EXPECT_EQ(v.targetSymbol, CNY);
    // The 71 is taken from the base amount, since the EUR target was left at 0.
    EXPECT_EQ(v.targetValue, 71);

    // Values without a currency of their own take the asset's.
    CurrencyValues bare = values(std::nullopt, 10, std::nullopt, 0, std::nullopt, 0);
    // With no source symbol there is no bill currency to protect, so EUR becomes the source
    // instead of the target.
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(&eur, &bare));
    EXPECT_EQ(bare.srcSymbol, EUR);
}

TEST(CurrencyValues, FollowsAmountChangeAtTheSameRates) {
    // The rates follow from the old amounts: 700 / 100 = 7 and 92 / 100 = 0.92. An amount of 50
    // therefore gives 350 CNY and 46 EUR.
    CurrencyValues v = values(USD, 100, CNY, 700, EUR, 92);
    EXPECT_TRUE(CurrencyValues::onSrcValueChange(&v, 50));
    EXPECT_EQ(v.srcValue, 50);
    EXPECT_EQ(v.targetValue, 350);
    EXPECT_EQ(v.baseValue, 46);

    // The product is rounded to cents, the rate is not.
    v = values(USD, 3, CNY, 10);
    // The base has no symbol here, so a converted target alone is enough for a true result. 10 / 3
    // for an amount of 1 gives 3.333..., stored as 3.33.
    EXPECT_TRUE(CurrencyValues::onSrcValueChange(&v, 1));
    EXPECT_EQ(v.targetValue, 3.33);

    // Amounts of 0 or less change nothing.
    v = values(USD, 100, CNY, 700);
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(&v, 0));
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(&v, -5));
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(nullptr, 5));
    // A rejected amount does not reach the source value either.
    EXPECT_EQ(v.srcValue, 100);

    // Without symbols only the source follows.
    v = values(USD, 100, kNone, 700);
    // False here means that no converted amount was updated, not that nothing happened: the source
    // has still become 20.
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(&v, 20));
    EXPECT_EQ(v.srcValue, 20);
    EXPECT_EQ(v.targetValue, 700);
}

TEST(CurrencyValues, AmountChangeFromZeroKeepsFiniteValues) {
    CurrencyValues v = values(USD, 0, CNY, 0, CNY, 0);
    // A source of 0 gives no rate: 0 / 0 would be NaN and 70 / 0 infinite. The new source amount
    // is taken, and the other amounts stay as they were.
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(&v, 10));
    EXPECT_EQ(v.srcValue, 10);
    EXPECT_EQ(v.targetValue, 0);
    EXPECT_EQ(v.baseValue, 0);
    v = values(USD, 0, CNY, 70);
    CurrencyValues::onSrcValueChange(&v, 10);
    EXPECT_TRUE(std::isfinite(v.targetValue));
    EXPECT_EQ(v.targetValue, 70);
}

TEST(CurrencyValues, NeedConvert) {
    const Asset cny = asset(CNY);
    const Asset plain = asset(std::nullopt);
    const Asset usd = asset(USD);
    const CurrencyValues inBase = values(CNY, 10);
    const CurrencyValues usdConverted = values(USD, 10, CNY, 70, CNY, 70);
    const CurrencyValues usdUnconverted = values(USD, 10, CNY, 0);
    const CurrencyValues eurOnly = values(EUR, 10);
    const CurrencyValues transferValues = values(USD, 10, CNY, 70, CNY, 70);
    struct Case {
        const char* name;
        int type;
        const Asset* asset;
        const Asset* target;
        const CurrencyValues* values;
        bool expected;
    };
    // Types 2 and 3 are handled as transfers, where both assets are needed and the values must
    // match them in order. For other types, the asset's currency must appear in the values, and a
    // foreign source needs a non-zero target amount: 10 USD with 0 CNY still has to be converted.
    const Case cases[] = {
        {"no asset, no values", 0, nullptr, nullptr, nullptr, false},
        {"no asset, base source", 0, nullptr, nullptr, &inBase, false},
        {"no asset, converted to base", 0, nullptr, nullptr, &usdConverted, false},
        {"no asset, not converted", 0, nullptr, nullptr, &usdUnconverted, true},
        {"no asset, foreign source", 1, nullptr, nullptr, &eurOnly, true},
        {"base asset, no values", 0, &plain, nullptr, nullptr, false},
        {"foreign asset, no values", 0, &usd, nullptr, nullptr, true},
        {"base asset, base source", 0, &cny, nullptr, &inBase, false},
        {"asset currency not in values", 0, &usd, nullptr, &eurOnly, true},
        {"asset currency as source, converted", 0, &usd, nullptr, &usdConverted, false},
        {"asset currency as source, not converted", 0, &usd, nullptr, &usdUnconverted, true},
        {"asset currency as target, converted", 5, &cny, nullptr, &usdConverted, false},
        {"transfer, asset missing", 2, &usd, nullptr, &transferValues, true},
        {"transfer, no values, foreign from", 2, &usd, &cny, nullptr, true},
        {"transfer, no values, foreign target", 3, &cny, &usd, nullptr, true},
        {"transfer, no values, both base", 2, &cny, &plain, nullptr, false},
        {"transfer, values match", 2, &usd, &cny, &transferValues, false},
        {"transfer, values differ", 3, &cny, &usd, &transferValues, true},
    };
    for (const Case& c : cases) {
        // Names the failing row, since the rows differ only in small combinations.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CurrencyValues::needConvert(c.type, c.asset, c.target, c.values), c.expected);
    }
}

TEST(CurrencyValues, CurrencyDataStoredWithTheBill) {
    const Asset cny = asset(CNY);
    const Asset usd = asset(USD);
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, nullptr, nullptr, CNY));

    // A bill wholly in the base currency needs no extra data, with or without a CNY asset, so none
    // is stored.
    const CurrencyValues inBase = values(CNY, 10, CNY, 10, CNY, 10);
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, nullptr, &inBase, CNY));
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, &cny, &inBase, CNY));
    const CurrencyValues noSource = values(kNone, 10);
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, nullptr, &noSource, CNY));

    // Foreign source, target not converted: only the source and the base.
    const CurrencyValues foreign = values(USD, 10, CNY, 0, CNY, 71);
    const std::optional<CurrencyExtra> c = CurrencyValues::getCurrencyExtra(0, nullptr, &foreign, CNY);
    // Stops here when there is no value, as c is dereferenced next.
    ASSERT_TRUE(c);
    // The target symbol was CNY, but with an amount of 0 it is dropped, so an unconverted side is
    // stored as null and 0.
    EXPECT_EQ(c->toJson().dump(), R"({"ss":"USD","sv":10.0,"ts":null,"tv":0.0,"bs":"CNY","bv":71.0})");
    // The same holds for the base side: bv is 0, so bs becomes null although CNY was set.
    const CurrencyValues noBase = values(USD, 10, CNY, 70, CNY, 0);
    EXPECT_EQ(CurrencyValues::getCurrencyExtra(0, nullptr, &noBase, CNY)->toJson().dump(),
              R"({"ss":"USD","sv":10.0,"ts":"CNY","tv":70.0,"bs":null,"bv":0.0})");

    // A bill on a foreign asset, and every transfer, keep their data.
    EXPECT_TRUE(CurrencyValues::getCurrencyExtra(0, &usd, &inBase, CNY));
    // The same asset and values gave none for type 0 above; the transfer type alone makes the
    // difference.
    EXPECT_TRUE(CurrencyValues::getCurrencyExtra(2, &cny, &inBase, CNY));
}

TEST(CurrencyValues, CopiesAndBillValues) {
    EXPECT_FALSE(CurrencyValues::copy(nullptr));
    EXPECT_FALSE(CurrencyValues::toCurrencyExtra(nullptr));
    // The fee and both flags differ from their defaults, so a copy that forgot one of them would
    // show.
    CurrencyValues v(USD, 10, CNY, 70, CNY, 70, -2, false, false);
    const CurrencyValues copy = *CurrencyValues::copy(&v);
    EXPECT_EQ(copy.srcFeeOrCoupon, -2);
    EXPECT_FALSE(copy.srcEditable);
    EXPECT_FALSE(copy.feeEditable);
    // The cast limits the comparison to the stored part; the fee and the editable flags are not in
    // a CurrencyExtra.
    EXPECT_EQ(*CurrencyValues::toCurrencyExtra(&v), static_cast<const CurrencyExtra&>(v));
    EXPECT_EQ(v.toString(), QStringLiteral("srcSymbol=USD;srcValue=10.0;srcFeeOrCoupon=-2.0;targetSymbol=CNY;"
                                           "targetValue=70.0;baseSymbol=CNY;baseValue=70.0"));

    Bill b;
    EXPECT_FALSE(CurrencyValues::fromBill(b));
    b.setCurrencyExtra(*CurrencyValues::toCurrencyExtra(&v));
    // The stored data has no fee, so the fee has to come from the bill itself: 1.5 is expected
    // below, not the -2 of v.
    b.setFeeOrCoupon(1.5);
    const CurrencyValues fromBill = *CurrencyValues::fromBill(b);
    EXPECT_EQ(static_cast<const CurrencyExtra&>(fromBill), static_cast<const CurrencyExtra&>(v));
    EXPECT_EQ(fromBill.srcFeeOrCoupon, 1.5);
    // The flag was false in v but is not stored, so values from a bill start out editable again.
    EXPECT_TRUE(fromBill.srcEditable);
}

}  // namespace
