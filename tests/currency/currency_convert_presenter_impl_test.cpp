// The convert dialog's formulas without a window: the target currency, the
// labels, the rate from the prices, the dependent fields, the formula line
// and the checks on confirm, each zero divisor included.
#include <gtest/gtest.h>

#include "currency/currency_convert_presenter_impl.h"
#include "currency_test_support.h"
#include "support/qt_printers.h"
#include "utils/zt_money_formatter.h"

namespace {

using currencytest::CurrencyServerTest;
using currencytest::currencyOf;
using Field = CurrencyConvertPresenterImpl::Field;

// One action of the user in the dialog. The text is what he types into a field; AutoConvert and
// Confirm ignore it.
struct ConvertStep {
    enum Kind { Src, Fee, Price, Target, AutoConvert, Confirm } kind;
    QString text;
};

// The cases are filled by position, so a new field belongs at the end with a default, or the later
// values shift. An empty toast list means that no toast may appear, and no confirmedBase means
// that no confirm was accepted.
struct ConvertCase {
    const char* name;
    int billType;
    std::optional<QString> assetCurrency;  // none: no asset; "" an asset without currency
    CurrencyValues values;
    QList<ConvertStep> steps;
    // After start (and the first frame) and the steps:
    QString srcSymbol, targetSymbol;
    QString src, fee, price, target, formula;
    QString targetTitle, targetHint;
    bool canChangeSrc = true;
    bool feeRow = false;
    QStringList toasts;
    std::optional<double> confirmedBase;  // the base value of an accepted confirm
};

// A null target leaves the target currency unset, for the presenter to choose. The base currency
// is CNY in every case, and a negative fee stands for a coupon.
CurrencyValues convertValues(const char* src, double srcValue, const char* target = nullptr, double targetValue = 0,
                             double fee = 0, double baseValue = 0) {
    return CurrencyValues(QString::fromLatin1(src), srcValue,
                          target ? std::optional<QString>(QString::fromLatin1(target)) : std::nullopt, targetValue,
                          QStringLiteral("CNY"), baseValue, fee);
}

class CurrencyConvertPresenterTest : public CurrencyServerTest {
protected:
    void SetUp() override {
        CurrencyServerTest::SetUp();
        if (HasFatalFailure()) return;
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        // A price is the worth of one unit in CNY, and a rate is the source's price divided by the
        // target's: USD to EUR is 7.1 / 7.8. ZZZ at 0 supplies the zero divisor. XTS and GBP are
        // left out on purpose, for the cases with a missing record.
        store({currencyOf("CNY", 1), currencyOf("USD", 7.1), currencyOf("EUR", 7.8), currencyOf("ZZZ", 0)});
    }
    void TearDown() override {
        ZTMoneyFormatter::setForTests(QString(), QString());
        CurrencyServerTest::TearDown();
    }
};

// Each case builds a presenter, starts it, plays its steps and then compares all fields, labels
// and toasts. Worked-out amounts show two decimals and worked-out rates eight, while typed text
// stays as typed, so "0.5" and "0.80000000" tell which side a value came from.
TEST_F(CurrencyConvertPresenterTest, Formulas) {
    const S& s = S::current();
    const QString outHint = s.currency_out_money_hint();
    std::vector<ConvertCase> cases;
    // 7.1 / 7.8 is 0.91025641, and 100 times that is 91.025641, shown as 91.03.
    cases.push_back({"100 USD on a EUR asset", 0, QStringLiteral("EUR"), convertValues("USD", 100), {},
                     "USD", "EUR", "100.00", "", "0.91025641", "91.03", "≈100.00*0.91025641",
                     s.currency_out_money(), outHint});
    // The asset already holds the source currency, so the target becomes the base: 7.1 / 1 gives
    // 710.00, and title and hint change with it.
    cases.push_back({"100 USD on a USD asset converts to the base", 0, QStringLiteral("USD"), convertValues("USD", 100),
                     {}, "USD", "CNY", "100.00", "", "7.10000000", "710.00", "≈100.00*7.10000000", s.currency_base(),
                     s.currency_convert_to_base()});
    // Without an asset the target is the base too, so the confirmed base value is the target
    // amount, 10 * 7.8 = 78.
    cases.push_back({"no asset converts to the base", 0, std::nullopt, convertValues("EUR", 10), {{ConvertStep::Confirm}},
                     "EUR", "CNY", "10.00", "", "7.80000000", "78.00", "≈10.00*7.80000000", s.currency_base(),
                     s.currency_convert_to_base(), true, false, {}, 78.0});
    {
        // The asset's currency equals the source here as well, but the EUR passed in stays instead
        // of giving way to the base. The source currency is locked.
        ConvertCase c{"transfer keeps its target", 2, QStringLiteral("USD"), convertValues("USD", 100, "EUR"), {},
                      "USD", "EUR", "100.00", "", "0.91025641", "91.03", "≈100.00*0.91025641",
                      s.currency_target_money(), ""};
        c.canChangeSrc = false;
        cases.push_back(c);
    }
    {
        ConvertCase c{"repayment labels", 3, QStringLiteral("EUR"), convertValues("USD", 10, "EUR"), {}, "USD", "EUR",
                      "10.00", "", "0.91025641", "9.10", "≈10.00*0.91025641", s.currency_target_money(), ""};
        c.canChangeSrc = false;
        cases.push_back(c);
    }
    {
        // No target is passed in, so EUR comes from the asset.
        ConvertCase c{"refund", 20, QStringLiteral("EUR"), convertValues("USD", 10), {}, "USD", "EUR", "10.00", "",
                      "0.91025641", "9.10", "≈10.00*0.91025641", s.currency_target_money(),
                      s.currency_refund_money_hint()};
        c.canChangeSrc = false;
        cases.push_back(c);
    }
    {
        ConvertCase c{"reimbursement into an account", 21, QStringLiteral("EUR"), convertValues("USD", 10), {}, "USD",
                      "EUR", "10.00", "", "0.91025641", "9.10", "≈10.00*0.91025641", s.currency_target_money(),
                      s.currency_ed_baoxiao_money_hint_with_asset()};
        c.canChangeSrc = false;
        cases.push_back(c);
    }
    // The first rate is 80 / 100. Retyping it keeps the target and works back to the source: 80 /
    // 0.5 = 160.
    cases.push_back({"given target 80 of 100: rate 0.8, retyped 0.5 doubles the source", 0, QStringLiteral("EUR"),
                     convertValues("USD", 100, "EUR", 80), {{ConvertStep::Price, "0.5"}}, "USD", "EUR", "160.00", "",
                     "0.5", "80.00", "≈160.00*0.5", s.currency_out_money(), outHint});
    // With the source empty, the typed 50 cannot give a rate. Once the rate is typed, the source
    // follows from the two: 50 / 0.5 = 100.
    cases.push_back({"source emptied, target 50, rate 0.5", 0, QStringLiteral("EUR"), convertValues("USD", 100),
                     {{ConvertStep::Src, ""}, {ConvertStep::Target, "50"}, {ConvertStep::Price, "0.5"}}, "USD", "EUR",
                     "100.00", "", "0.5", "50", "≈100.00*0.5", s.currency_out_money(), outHint});
    {
        // The fee comes off the source before the rate applies: (100 - 5) * 2 = 190. No target
        // amount was given, so the new rate moves the target and leaves the source alone.
        ConvertCase c{"fee 5, rate 2 retyped", 2, QStringLiteral("USD"), convertValues("USD", 100, "EUR", 0, 5),
                      {{ConvertStep::Price, "2"}}, "USD", "EUR", "100.00", "5.00", "2", "190.00", "≈(100.00-5.00)*2",
                      s.currency_target_money(), ""};
        c.canChangeSrc = false;
        c.feeRow = true;
        cases.push_back(c);
    }
    {
        ConvertCase c{"source typed with a fee takes none off", 2, QStringLiteral("USD"),
                      convertValues("USD", 100, "EUR", 0, 5), {{ConvertStep::Price, "2"}, {ConvertStep::Src, "100"}},
                      "USD", "EUR", "100", "5.00", "2", "200.00", "≈(100-5.00)*2", s.currency_target_money(), ""};
        c.canChangeSrc = false;
        c.feeRow = true;
        cases.push_back(c);
    }
    {
        // The coupon passed as -5 is shown without its sign. The rate comes from the bare amounts,
        // 2 / 3, and the confirm is refused because 5 is more than the source of 3.
        ConvertCase c{"coupon above the source: one toast", 0, QStringLiteral("EUR"),
                      convertValues("USD", 3, "EUR", 2, -5), {{ConvertStep::Confirm}}, "USD", "EUR", "3.00", "5.00",
                      "0.66666667", "2.00", "≈(3.00-5.00)*0.66666667", s.currency_out_money(), outHint};
        c.feeRow = true;
        c.toasts = {s.bill_coupon_can_not_than_total_money()};
        cases.push_back(c);
    }
    {
        // The same amounts with a positive fee are refused as well, but with the fee's own
        // message.
        ConvertCase c{"fee above the source: one toast", 2, QStringLiteral("USD"), convertValues("USD", 3, "EUR", 2, 5),
                      {{ConvertStep::Confirm}}, "USD", "EUR", "3.00", "5.00", "0.66666667", "2.00",
                      "≈(3.00-5.00)*0.66666667", s.currency_target_money(), ""};
        c.canChangeSrc = false;
        c.feeRow = true;
        c.toasts = {s.bill_fee_can_not_than_total_money()};
        cases.push_back(c);
    }
    {
        // An emptied target counts as 0, so the rate becomes 0 / 10 and the formula line goes
        // blank. The confirm then asks for the amount and returns no values.
        ConvertCase c{"empty target refused", 0, QStringLiteral("EUR"), convertValues("USD", 10),
                      {{ConvertStep::Target, ""}, {ConvertStep::Confirm}}, "USD", "EUR", "10.00", "", "0.00000000", "", "",
                      s.currency_out_money(), outHint};
        c.toasts = {QStringLiteral("Please enter the amount to convert")};
        cases.push_back(c);
    }
    // The rate is 142 / 20 = 7.1. The target is the base currency, so its amount becomes the base
    // value in place of the 0 passed in.
    cases.push_back({"base equal to the target", 0, QStringLiteral("USD"), convertValues("USD", 20, "CNY", 142),
                     {{ConvertStep::Confirm}}, "USD", "CNY", "20.00", "", "7.10000000", "142.00", "≈20.00*7.10000000",
                     s.currency_base(), s.currency_convert_to_base(), true, false, {}, 142.0});
    // The base value is 20 * 7.1 = 142, from the source and its price. Going through the target
    // would give 18 * 7.8 = 140.4.
    cases.push_back({"base worked out from the source's price", 0, QStringLiteral("EUR"),
                     convertValues("USD", 20, "EUR", 18), {{ConvertStep::Confirm}}, "USD", "EUR", "20.00", "",
                     "0.90000000", "18.00", "≈20.00*0.90000000", s.currency_out_money(), outHint, true, false, {},
                     142.0});
    // Working back would divide 80 by 0, so the source stays at 100.00 and only the formula line
    // is cleared.
    cases.push_back({"a rate of 0 from the target keeps the source", 0, QStringLiteral("EUR"),
                     convertValues("USD", 100, "EUR", 80), {{ConvertStep::Price, "0"}}, "USD", "EUR", "100.00", "", "0",
                     "80.00", "", s.currency_out_money(), outHint});
    // The rate would be 70 divided by an empty source, so the earlier rate stays and no formula is
    // shown.
    cases.push_back({"a target from no source keeps the rate", 0, QStringLiteral("EUR"), convertValues("USD", 100),
                     {{ConvertStep::Src, ""}, {ConvertStep::Target, "70"}}, "USD", "EUR", "", "", "0.91025641", "70",
                     "", s.currency_out_money(), outHint});
    {
        // 7.1 / 0 has no result: rate, target and formula stay empty, and the user is told by a
        // toast.
        ConvertCase c{"a target priced 0 gives no rate", 0, QStringLiteral("ZZZ"), convertValues("USD", 100), {}, "USD",
                      "ZZZ", "100.00", "", "", "", "", s.currency_out_money(), outHint};
        c.toasts = {QStringLiteral("Failed to load exchange rates")};
        cases.push_back(c);
    }
    {
        // XTS has no record, yet the rate still follows from the two amounts, 9 / 10. The base
        // value needs the price of XTS, so the confirm returns nothing, with one toast in all.
        ConvertCase c{"complete values without the source's record", 0, QStringLiteral("EUR"),
                      convertValues("XTS", 10, "EUR", 9), {{ConvertStep::Confirm}}, "XTS", "EUR", "10.00", "",
                      "0.90000000", "9.00", "≈10.00*0.90000000", s.currency_out_money(), outHint};
        c.toasts = {QStringLiteral("Failed to load exchange rates")};
        cases.push_back(c);
    }

    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, so the toasts of the case before are dropped first.
        toasts.texts.clear();
        std::optional<Asset> asset;
        if (c.assetCurrency) {
            asset = Asset(currencytest::kCurrencyTestUser);
            asset->assetId = 5;
            if (!c.assetCurrency->isEmpty()) asset->currency = c.assetCurrency;
        }
        CurrencyConvertPresenterImpl presenter(c.billType, asset, c.values);
        // After the first frame: records from the table, or the rate from the
        // prices.
        if (presenter.start() == CurrencyConvertPresenterImpl::StartAction::LoadRecords)
            QCoro::waitFor(presenter._loadCurrency());
        else
            QCoro::waitFor(presenter._autoConvert());
        // Stays empty when a case has no Confirm step, and also when the confirm is refused.
        std::optional<CurrencyValues> confirmed;
        for (const ConvertStep& step : c.steps) {
            switch (step.kind) {
            case ConvertStep::Src: presenter._onSrcValueChanged(step.text); break;
            case ConvertStep::Fee: presenter._onFeeValueChanged(step.text); break;
            case ConvertStep::Price: presenter._onPriceValueChanged(step.text); break;
            case ConvertStep::Target: presenter._onTargetValueChange(step.text); break;
            case ConvertStep::AutoConvert: QCoro::waitFor(presenter._autoConvert()); break;
            case ConvertStep::Confirm: confirmed = presenter._onConfirm().values; break;
            }
        }
        // A symbol that is not set compares as an empty text, so the case fails with a readable
        // difference.
        EXPECT_EQ(presenter.values().srcSymbol.value_or(QString()), c.srcSymbol);
        EXPECT_EQ(presenter.values().targetSymbol.value_or(QString()), c.targetSymbol);
        EXPECT_EQ(presenter.text(Field::Src), c.src);
        EXPECT_EQ(presenter.text(Field::Fee), c.fee);
        EXPECT_EQ(presenter.text(Field::Price), c.price);
        EXPECT_EQ(presenter.text(Field::Target), c.target);
        EXPECT_EQ(presenter.formulaLine(), c.formula);
        EXPECT_EQ(presenter.getTargetTitle(), c.targetTitle);
        EXPECT_EQ(presenter.getTargetHint(), c.targetHint);
        EXPECT_EQ(presenter.canChangeSrcSymbol(), c.canChangeSrc);
        EXPECT_EQ(presenter.showFeeRow(), c.feeRow);
        EXPECT_EQ(toasts.texts, c.toasts);
        // Loading must have ended in the failing cases too, such as the target priced 0.
        EXPECT_FALSE(presenter.loading());
        EXPECT_EQ(confirmed.has_value(), c.confirmedBase.has_value());
        // Both are tested again because the check above does not stop the case when they differ.
        if (confirmed && c.confirmedBase) {
            EXPECT_DOUBLE_EQ(confirmed->baseValue, *c.confirmedBase);
            // The confirmed amounts are compared with the expected field texts, so what is handed
            // on is the rounded amount the user saw: 9.10, for example, and not 9.1025641.
            EXPECT_DOUBLE_EQ(confirmed->srcValue, ZTMoneyFormatter::string2Double(c.src));
            EXPECT_DOUBLE_EQ(confirmed->targetValue, ZTMoneyFormatter::string2Double(c.target));
            // The fee or coupon comes back with the sign it was passed in with, although the field
            // shows it without one.
            EXPECT_EQ(confirmed->srcFeeOrCoupon, c.values.srcFeeOrCoupon);
        }
    }
}

// Walks one presenter through three source currencies on a USD account. USD itself converts to the
// base, CNY; any other source converts to the account's USD, so the target has to be chosen again
// after each change.
TEST_F(CurrencyConvertPresenterTest, ANewSourceCurrencyMovesTheTargetAndTheRate) {
    Asset usdAccount(currencytest::kCurrencyTestUser);
    usdAccount.assetId = 5;
    usdAccount.currency = QStringLiteral("USD");
    CurrencyConvertPresenterImpl presenter(0, usdAccount, convertValues("USD", 10));
    presenter.start();
    QCoro::waitFor(presenter._autoConvert());
    EXPECT_EQ(presenter.values().targetSymbol, QStringLiteral("CNY"));
    QCoro::waitFor(presenter.chooseSrcSymbol(QStringLiteral("EUR")));
    EXPECT_EQ(presenter.values().targetSymbol, QStringLiteral("USD"));
    // 7.8 / 7.1 is 1.09859155, and the source amount of 10 is kept, which gives 10.99.
    EXPECT_EQ(presenter.text(Field::Price), QStringLiteral("1.09859155"));
    EXPECT_EQ(presenter.text(Field::Target), QStringLiteral("10.99"));
    EXPECT_EQ(presenter.getTargetTitle(), S::current().currency_out_money());
    // A record missing locally comes from the server's list.
    QCoro::waitFor(presenter.chooseSrcSymbol(QStringLiteral("GBP")));
    // GBP comes from the server at a price of 9: 9 / 7.1 = 1.26760563.
    EXPECT_EQ(presenter.text(Field::Price), QStringLiteral("1.26760563"));
    // One request in the whole test: USD, EUR and CNY were answered from the local table.
    EXPECT_EQ(requestsOf("currency/listv2"), 1);
    // The given values are never touched.
    const CurrencyValues given = convertValues("USD", 10);
    CurrencyConvertPresenterImpl other(0, usdAccount, given);
    other.start();
    EXPECT_EQ(given.targetSymbol, std::nullopt);
}

}  // namespace
