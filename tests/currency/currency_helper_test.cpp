// Currency signs of money texts.
#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "bean/asset.h"
#include "bean/bill.h"
#include "currency/currency_helper.h"
#include "support/qt_printers.h"
#include "utils/money_test_support.h"

namespace {

using accounttest::AccountFixture;

class CurrencyHelperTest : public AccountFixture {
protected:
    // The account fixture has to be set up before the account manager is initialised on top of it.
    void SetUp() override {
        AccountFixture::SetUp();
        accountManager().init();
    }
    static void multiCurrency(bool on) { UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), on ? 1 : 0); }
    static void base(const char* code) { UserApiConfigs::updateBaseCurrency(QString::fromUtf8(code)); }
};

TEST(CurrencySignTable, CodesAndSigns) {
    // The exact size is pinned, so adding or removing a currency in the table means changing this
    // number too.
    EXPECT_EQ(CurrencyHelper::tableSize(), 143);
    // A sign doesn't identify a currency: DKK, NOK, SEK and ISK share "kr". A code may also be its
    // own sign, as with PGK.
    const std::pair<const char*, const char*> signs[] = {
        {"USD", "$"},   {"CNY", "¥"},      {"JPY", "J¥"}, {"EUR", "€"},    {"GBP", "£"},  {"HKD", "HK$"},
        {"DKK", "kr"},  {"NOK", "kr"},     {"SEK", "kr"}, {"ISK", "kr"},   {"RON", "L"},  {"SZL", "L"},
        {"AED", "د.إ"}, {"UZS", "so'm"},   {"PGK", "PGK"}, {"KMF", "Com.F."}, {"YER", "YRL"}, {"ZWL", "Z$"},
        {"BHD", ".د.ب"}, {"IRR", "﷼"},    {"CZK", "Kč"}, {"AMD", "֏"},
    };
    for (const auto& [code, sign] : signs) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CurrencyHelper::tableSign(QString::fromUtf8(code)), QString::fromUtf8(sign));
    }
    // An unknown code gives none, not an empty text, and the lookup is case-sensitive, so "usd" is
    // unknown too.
    EXPECT_EQ(CurrencyHelper::tableSign(QStringLiteral("XXX")), std::nullopt);
    EXPECT_EQ(CurrencyHelper::tableSign(QStringLiteral("usd")), std::nullopt);
}

TEST_F(CurrencyHelperTest, SignsShowOnlyWithMultiCurrency) {
    EXPECT_EQ(CurrencyHelper::getCurrencySign(QStringLiteral("USD")), QString());
    // With the switch off the caller's fallback comes back unchanged; without a fallback the sign
    // is empty.
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(QStringLiteral("¥")), QStringLiteral("¥"));
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(), QString());
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QString());

    multiCurrency(true);
    base("JPY");
    struct Case {
        std::optional<QString> code;
        const char* sign;
    };
    // A code outside the table gets the generic "¤", but a missing or empty code means the base
    // currency, here JPY with "J¥".
    const Case cases[] = {{QStringLiteral("USD"), "$"}, {QStringLiteral("XXX"), "¤"}, {std::nullopt, "J¥"},
                          {QString(), "J¥"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(json_utils::textOrNull(c.code).toStdString());
        EXPECT_EQ(CurrencyHelper::getCurrencySign(c.code), QString::fromUtf8(c.sign));
    }
    base("EUR");
    // With the switch on the base's own sign wins over the fallback passed in.
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(QStringLiteral("¥")), QStringLiteral("€"));
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("€"));
    base("ZZZ");
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("¤"));
}

TEST_F(CurrencyHelperTest, AssetAndBillCurrencies) {
    // Fixes the decimal and grouping separators for this test, so the expected texts don't depend
    // on other settings. The amounts still come out ungrouped, as in "1234.50".
    ScopedSeparators separators(QStringLiteral("."), QStringLiteral(","));
    Asset pounds;
    pounds.money = 1234.5;
    pounds.currency = QStringLiteral("GBP");
    Asset plain;
    plain.money = -3;

    // A null asset gives an empty sign whether the switch is on or off.
    EXPECT_EQ(CurrencyHelper::getAssetSign(nullptr), QString());
    EXPECT_EQ(CurrencyHelper::getAssetSign(&pounds), QString());
    EXPECT_EQ(CurrencyHelper::getAssetMoneyFormat(pounds), QStringLiteral("1234.50"));

    multiCurrency(true);
    base("USD");
    EXPECT_EQ(CurrencyHelper::getAssetSign(nullptr), QString());
    EXPECT_EQ(CurrencyHelper::getAssetSign(&pounds), QStringLiteral("£"));
    EXPECT_EQ(CurrencyHelper::getAssetSign(&plain), QStringLiteral("$"));
    EXPECT_EQ(CurrencyHelper::getAssetMoneyFormat(pounds), QStringLiteral("£1234.50"));
    // The minus goes before the sign, "-$3.00", and the sign is that of the base because this
    // asset has no currency.
    EXPECT_EQ(CurrencyHelper::getAssetMoneyFormat(plain), QStringLiteral("-$3.00"));

    Bill bill;
    // This returns a code, not a sign: the base currency for a bill without currency data,
    // otherwise the source currency of that data.
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(bill), QStringLiteral("USD"));
    CurrencyExtra currency;
    currency.srcSymbol = QStringLiteral("HKD");
    bill.setCurrencyExtra(currency);
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(bill), QStringLiteral("HKD"));
}

}  // namespace
