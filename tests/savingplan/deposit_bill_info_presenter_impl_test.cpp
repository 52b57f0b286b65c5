// The bill part of a deposit: which accounts it takes, when it asks for a
// conversion, what it sends as "billInfo", and the guide shown once.
#include "savingplan/deposit/deposit_bill_info_presenter_impl.h"
#include "savingplan/deposit/saving_plan_deposit_presenter_impl.h"

#include "core/kv/kv.h"
#include "currency/currency_helper.h"
#include "database/bill_dao.h"
#include "saving_plan_test_support.h"

namespace {

using namespace savingtest;

// Gives the tests a plan in CNY and accounts that cover the currency cases: none set, the plan's
// own, and a foreign one.
class DepositBillInfoTest : public SavingServerTest {
protected:
    // Builds the account in memory only, with nothing but the id, name and currency that these
    // tests look at.
    static Asset account(qint64 id, const char* name, std::optional<QString> currency) {
        Asset asset;
        asset.assetId = id;
        asset.name = QString::fromUtf8(name);
        asset.currency = std::move(currency);
        return asset;
    }
    // A plan in the base currency.
    SavingPlan yuanPlan() {
        // The currency is set on the returned copy, which is what the presenters are built from.
        SavingPlan plan = serverPlan(SavingsMode::custom, std::make_shared<CustomDepositRule>(1000, 0, std::nullopt));
        plan.currency = QStringLiteral("CNY");
        return plan;
    }
    const Asset cash = account(21, "Cash", std::nullopt);  // the base currency
    const Asset bank = account(22, "Bank", QStringLiteral("CNY"));
    const Asset dollars = account(23, "Dollars", QStringLiteral("USD"));
    const Asset plain = account(24, "Wallet", std::nullopt);
};

TEST_F(DepositBillInfoTest, AccountChoicesKeepTheSidesApartAndInThePlansCurrency) {
    DepositBillInfoPresenterImpl bill(yuanPlan());
    const SavingPlanDepositBillInfo& info = bill.info();
    // Shows both sides as a pair of ids, with -1 for a side that has no account.
    const auto ids = [&info] {
        return std::pair{info.outAsset ? info.outAsset->assetId : -1, info.inAsset ? info.inAsset->assetId : -1};
    };
    const QString same = QStringLiteral("Transfer in and out accounts cannot be the same");
    // The steps form one sequence on a single presenter, so each starts from the accounts the
    // previous one left. The debit of 24 clears the credit only because an earlier step put 24
    // there.
    const struct {
        const char* step;
        bool debit;
        std::optional<Asset> asset;
        // Read for credit steps only, since choosing a debit account gives no verdict. It stays
        // true when the other side is cleared: the choice itself was accepted.
        bool taken;
        std::pair<qint64, qint64> after;
        QStringList toasts;
    } steps[] = {
        {"credit in the plan's currency", false, bank, true, {-1, 22}, {}},
        {"credit in another currency is refused", false, dollars, false, {-1, 22}, {}},
        {"credit without a currency is in the base one", false, plain, true, {-1, 24}, {}},
        {"debit in any currency", true, dollars, true, {23, 24}, {}},
        {"debit equal to the credit clears the credit", true, plain, true, {24, -1}, {same}},
        {"credit equal to the debit clears the debit", false, plain, true, {-1, 24}, {same}},
        {"debit none", true, std::nullopt, true, {-1, 24}, {}},
        {"credit none", false, std::nullopt, true, {-1, -1}, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        toasts.texts.clear();
        if (s.debit) bill.chooseOutAsset(s.asset);
        else EXPECT_EQ(bill._checkInAssetCurrency(s.asset), s.taken);
        EXPECT_EQ(ids(), s.after);
        EXPECT_EQ(toasts.texts, s.toasts);
    }
}

TEST_F(DepositBillInfoTest, ChecksAskForAccountsAndForAConversionOnlyWhenNeeded) {
    using Check = DepositBillInfoPresenterImpl::Check;
    DepositBillInfoPresenterImpl bill(yuanPlan());
    // With the bill switched off there is nothing to check, so missing accounts do not block the
    // deposit and no bill info is produced.
    EXPECT_EQ(bill.checkBillInfo(), Check::pass);  // off
    EXPECT_FALSE(bill.getBillInfo(std::nullopt));

    // The result tells whether to show the guide, not whether the switch is on. The second call
    // returns false and still enables the bill, because the first one stored the key for this
    // user.
    EXPECT_TRUE(bill._switchAddBill());  // the guide, the first time only
    EXPECT_TRUE(KV::getUserBool(QString::fromLatin1(DepositBillInfoPresenterImpl::kGuideKey)));
    bill.switchOff();
    EXPECT_FALSE(bill._switchAddBill());
    EXPECT_TRUE(bill.enabled());

    // Both accounts are required: the check refuses with neither chosen and again with only the
    // debit.
    EXPECT_EQ(bill.checkBillInfo(), Check::refused);
    bill.chooseOutAsset(cash);
    EXPECT_EQ(bill.checkBillInfo(), Check::refused);
    // value() returns an empty string for an index out of range, so a missing toast fails the
    // comparison instead of aborting the test.
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1),
              QStringLiteral("Please select the account information of the bill"));
    ASSERT_TRUE(bill._checkInAssetCurrency(bank));
    // The cash has no currency and counts as the base one, which matches the bank's CNY.
    EXPECT_EQ(bill.checkBillInfo(), Check::pass);  // one currency: no conversion

    // From dollars: the dialog opens with dollars to yuan for the amount.
    bill.chooseOutAsset(dollars);
    EXPECT_EQ(bill.checkBillInfo(), Check::needConversion);
    // The deposit amount goes to the target side, because 40 is what the plan receives in its own
    // currency. The source value is for the user to fill in, here 44.
    CurrencyValues values = bill.conversionValues(40);
    EXPECT_EQ(values.srcSymbol, QStringLiteral("USD"));
    EXPECT_EQ(values.targetSymbol, QStringLiteral("CNY"));
    EXPECT_EQ(values.baseSymbol, UserApiConfigs::getBaseCurrency());
    EXPECT_EQ(values.targetValue, 40);
    values.srcValue = 44;
    bill.setCurrencyValues(values);
    EXPECT_EQ(bill.checkBillInfo(), Check::pass);
    // Once values are held they are returned unchanged, and the 99 passed in is ignored.
    EXPECT_EQ(bill.conversionValues(99).srcValue, 44);  // the held values

    // A new amount, or a debit in another currency, forgets them.
    bill.onAmountChanged();
    EXPECT_EQ(bill.checkBillInfo(), Check::needConversion);
    bill.setCurrencyValues(values);
    // What counts is the currency, not the account: another dollar account keeps the values, and
    // the pounds drop them.
    bill.chooseOutAsset(account(25, "Other dollars", QStringLiteral("USD")));
    EXPECT_TRUE(bill.info().currencyValues);  // still dollars
    bill.chooseOutAsset(account(26, "Pounds", QStringLiteral("GBP")));
    EXPECT_FALSE(bill.info().currencyValues);
}

TEST_F(DepositBillInfoTest, AccountNamesFollowTheMultiCurrencySwitch) {
    EXPECT_EQ(DepositBillInfoPresenterImpl::getAssetName(std::nullopt), QStringLiteral("Please select"));
    EXPECT_EQ(DepositBillInfoPresenterImpl::getAssetName(dollars), QStringLiteral("Dollars"));
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 1);
    ASSERT_TRUE(UserApiConfigs::isMultiCurrencyOpen());
    EXPECT_EQ(DepositBillInfoPresenterImpl::getAssetName(dollars),
              QStringLiteral("Dollars(") + CurrencyHelper::getCurrencySign(QStringLiteral("USD")) + ")");
    // An account without a currency shows the sign of the base currency instead of empty brackets.
    EXPECT_EQ(DepositBillInfoPresenterImpl::getAssetName(plain),
              QStringLiteral("Wallet(") + CurrencyHelper::getCurrencySign(UserApiConfigs::getBaseCurrency()) + ")");
}

TEST_F(DepositBillInfoTest, TheDepositSendsTheChosenBillAndStoresIt) {
    const SavingPlan plan = yuanPlan();
    DepositBillInfoPresenterImpl bill(plan);
    bill._switchAddBill();
    // The book is set explicitly because its id is sent with the bill and is used again below to
    // pull the bills.
    bill.setBook(Book(-1, kSavingTestUser));
    bill.chooseOutAsset(dollars);
    ASSERT_TRUE(bill._checkInAssetCurrency(bank));
    // The accounts have to be chosen first: they supply the symbols, and a later change to a debit
    // in another currency would discard the values.
    CurrencyValues values = bill.conversionValues(40);
    values.srcValue = 44;
    // 40, 44 and 300 all differ, so a value written to the wrong side would show in the request.
    values.baseValue = 300;
    bill.setCurrencyValues(values);
    Tag tag;
    tag.id = QStringLiteral("t1");
    bill.setTags({tag});

    SavingPlanDepositPresenterImpl deposit(plan);
    ASSERT_TRUE(QCoro::waitFor(deposit.doSave(40, QString(), savingAt(2024, 6, 1, 9), bill.getBillInfo({{"k1"}}))));
    // "billInfo" is JSON text inside the form. The "{}" default lets a missing field fail the
    // comparison below rather than the parser.
    const Json sent = Json::parse(requestsOf("saving/deposit").last()["form"].value("billInfo", std::string("{}")));
    const Json expected = {{"images", {"k1"}},
                           {"currency", CurrencyValues::toCurrencyExtra(&values)->toJson()},
                           {"tags", {"t1"}},
                           {"outAssetId", 23},
                           {"inAssetId", 22},
                           {"bookId", -1}};
    EXPECT_EQ(sent, expected);
    const std::pair<QList<qint64>, QList<qint64>> pulled = pulledBills(-1);
    ASSERT_EQ(pulled.first.size(), 1);
    // The id pulled from the server is found in the local table, so the deposit stored the same
    // bill on both sides.
    EXPECT_TRUE(BillDao().findById(pulled.first[0]));
    EXPECT_EQ(events, (QStringList{"bill.main_refresh_local", "asset.refresh_force", "home"}));

    // Off again: no bill at all.
    bill.switchOff();
    ASSERT_TRUE(QCoro::waitFor(deposit.doSave(10, QString(), savingAt(2024, 6, 2, 9), bill.getBillInfo({{"k1"}}))));
    // The default here is an empty string, so the field must really be sent, holding an empty
    // object.
    EXPECT_EQ(requestsOf("saving/deposit").last()["form"].value("billInfo", std::string()), "{}");
    // Still the one bill from the first deposit; the second added none.
    EXPECT_EQ(pulledBills(-1).first.size(), 1);
}

}  // namespace
