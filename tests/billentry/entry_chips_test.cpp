/*
 * Checks the small state helpers behind the bill form's chips and fields, then the transfer page
 * and the bill flag dialog. The chip helpers are called as plain functions on a BillEntryState, so
 * a test sets values, calls one and reads back the state, its return value or the recorded toasts.
 * The transfer tests join a TransferPresenterImpl to a SubmitBillPresenterImpl: the page reports
 * whether the transfer is a repayment, and the callback passes that on so the form moves between
 * types 2 and 3. Login, user switches and stored key values live outside the state object, so
 * several tests log in first or reset the account midway.
 */
#include "billentry/entry_chip_states.h"

#include <gtest/gtest.h>

#include "billentry/bill_entry_fixture.h"
#include "billentry/submit_bill_presenter_impl.h"
#include "billentry/transfer_presenter_impl.h"
#include "billflag/bill_flag_presenter_impl.h"
#include "book/book_manager.h"
#include "database/book_dao.h"
#include "support/qt_printers.h"

using namespace billentrytest;

namespace {

// Holds a bare form state with no presenter behind it, so a changed value can be traced to the
// helper under test. GoogleTest builds a new fixture object for each test, and values set on the
// state do not reach the next one.
class EntryChipsTest : public BillEntryFixture {
protected:
    // The key goes through fromLatin1, so it has to be plain Latin-1 text.
    static void setSwitch(const char* key, int value) { UserApiConfigs::updateUserSwitch(QString::fromLatin1(key), value); }
    // Starts from the fixture's asset and replaces currency and type afterwards, so these two hold
    // whatever the fixture puts there.
    static Asset currencyAsset(qint64 id, const QString& currency, int type = Asset::kTypeMoney) {
        Asset a = asset(id, 100);
        a.currency = currency;
        a.type = type;
        return a;
    }
    BillEntryState state;
};

// --- coupon and fee chips -------------------------------------------------------

TEST_F(EntryChipsTest, CouponTipsShowOncePerUserAndTheTapFlipsTheInput) {
    // The tips flag is read with getUserBool, so a user has to be logged in before the first tap.
    login();
    // The return value says whether to show the tips, not whether the input is on. The first tap
    // does both: it returns true and turns the coupon input on.
    EXPECT_TRUE(CouponChipState::_onClick(state));
    EXPECT_TRUE(state.couponCheck.value());
    EXPECT_TRUE(KV::getUserBool(CouponChipState::kTipsShownKey));
    // The second tap finds the stored flag and returns false, yet it still flips the input back
    // off.
    EXPECT_FALSE(CouponChipState::_onClick(state));
    EXPECT_FALSE(state.couponCheck.value());
    // A third tap turns the input on again without tips, so the stored flag decides and not the
    // direction of the flip.
    EXPECT_FALSE(CouponChipState::_onClick(state));
    // Another user sees them once too.
    AccountManager::resetForTests();
    // The state object is kept across the change of user, with the input left on by the third tap.
    // Only the user differs, which shows that the flag belongs to the user and not to the form.
    login(QStringLiteral("u2"));
    EXPECT_TRUE(CouponChipState::_onClick(state));
    EXPECT_EQ(CouponChipState::tipsLines(),
              (QStringList{S::current().coupon_tips_rules(), S::current().coupon_eg_1(), S::current().coupon_eg_2()}));
}

// The value is a keypad expression that is worked out before it is shown with two decimals:
// "2+3.5" gives 5.50. "3-5" gives -2, which is not above 0, so the plain word stays.
TEST_F(EntryChipsTest, ChipLabelsShowTheValueOnlyWhileTheInputIsOff) {
    struct Case {
        // One input text serves both chips, so a row also states that coupon and fee labels follow
        // the same rule.
        const char* value;
        bool active;
        const char* coupon;
        const char* fee;
    } cases[] = {
        {"0", false, "Coupon", "Fee"},
        {"1", false, "Coupon(1.00)", "Fee(1.00)"},
        {"1", true, "Coupon", "Fee"},
        {"2+3.5", false, "Coupon(5.50)", "Fee(5.50)"},
        {"1234.5", false, "Coupon(1234.50)", "Fee(1234.50)"},  // never grouped
        {"3-5", false, "Coupon", "Fee"},                       // not above 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        state.couponValue.setValue(QString::fromLatin1(c.value));
        state.feeValue.setValue(QString::fromLatin1(c.value));
        // The check value means the input is open. The chip then drops the amount, as the row with
        // "1" and true shows.
        state.couponCheck.setValue(c.active);
        state.feeCheck.setValue(c.active);
        EXPECT_EQ(CouponChipState::label(state), QString::fromLatin1(c.coupon));
        EXPECT_EQ(FeeChipState::label(state), QString::fromLatin1(c.fee));
    }
}

// Fixes which chips belong to which bill type. Types 2 and 3 have equal rows, as both are
// transfers, while type 5 differs from 0 only in having the reimbursable chip selected.
TEST_F(EntryChipsTest, WhichChipsEachBillTypeShows) {
    struct Case {
        int type;
        bool coupon, fee, baoxiao, baoxiaoSelected, asset;
    } cases[] = {
        {0, true, false, true, false, true},
        {1, false, false, false, false, true},
        {2, true, true, false, false, false},
        {3, true, true, false, false, false},
        {5, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(CouponChipState::isVisible(c.type), c.coupon);
        EXPECT_EQ(FeeChipState::isVisible(c.type), c.fee);
        EXPECT_EQ(SubmitBaoXaioState::isVisible(c.type), c.baoxiao);
        EXPECT_EQ(SubmitBaoXaioState::isSelected(c.type), c.baoxiaoSelected);
        EXPECT_EQ(SubmitBillAssetState::isVisible(true, c.type), c.asset);
        // A false first argument hides the asset field even for types 0, 1 and 5, where the type
        // alone would show it.
        EXPECT_FALSE(SubmitBillAssetState::isVisible(false, c.type));
    }
    // The reimbursable choice is kept as the bill type itself: chosen is 5, not chosen is 0. There
    // is no separate flag to keep in step.
    EXPECT_EQ(SubmitBaoXaioState::typeFor(true), 5);
    EXPECT_EQ(SubmitBaoXaioState::typeFor(false), 0);
}

// Two conditions must hold together, so the test adds them one at a time and then takes the login
// away again.
TEST_F(EntryChipsTest, TheReimbursableChoiceNeedsALoggedInUserWithTheSwitchOn) {
    EXPECT_FALSE(SubmitBaoXaioState::isEnabled());
    login();
    // Login alone is not enough: the switch has not been set yet and counts as off.
    EXPECT_FALSE(SubmitBaoXaioState::isEnabled());
    setSwitch("baoxiaoon", 1);
    EXPECT_TRUE(SubmitBaoXaioState::isEnabled());
    // The switch was turned on and is not turned off here, so the last false comes from the
    // missing login.
    AccountManager::resetForTests();
    EXPECT_FALSE(SubmitBaoXaioState::isEnabled());
}

TEST_F(EntryChipsTest, TagsLabel) {
    // A count of 0 leaves out the brackets. The spaces at both ends are part of the label, so
    // trimming them would change the expected text.
    EXPECT_EQ(BillTagsChipState::label(0), QStringLiteral(" # "));
    EXPECT_EQ(BillTagsChipState::label(2), QStringLiteral(" #(2) "));
    EXPECT_EQ(BillTagsChipState::label(12), QStringLiteral(" #(12) "));
}

// --- currency chip --------------------------------------------------------------

TEST_F(EntryChipsTest, CurrencyTapBranchesAndTheirToasts) {
    // Types 0 and 1 lead to the currency choice, even with a USD account. A transfer first looks
    // for existing values, then for its two accounts, and opens a conversion only when their
    // currencies differ. The "values" row has no accounts at all and still gives ShowExist, so
    // that check has to come before the account checks.
    login();
    struct Case {
        const char* name;
        int type;
        // An empty optional leaves the account unset, which is not the same as an account in the
        // base currency.
        std::optional<QString> out, in;  // asset currencies (none: no asset)
        bool values;
        CurrencyChipState::TapAction action;
        const char* toast;
    } cases[] = {
        {"spending", 0, std::nullopt, std::nullopt, false, CurrencyChipState::TapAction::ChooseCurrency, nullptr},
        {"income", 1, QStringLiteral("USD"), std::nullopt, false, CurrencyChipState::TapAction::ChooseCurrency, nullptr},
        {"values", 2, std::nullopt, std::nullopt, true, CurrencyChipState::TapAction::ShowExist, nullptr},
        {"no out", 2, std::nullopt, QStringLiteral("CNY"), false, CurrencyChipState::TapAction::Refused,
         "Please select the transfer-out account."},
        {"no in", 3, QStringLiteral("CNY"), std::nullopt, false, CurrencyChipState::TapAction::Refused,
         "Please select the transfer-in account."},
        {"both base", 2, QStringLiteral("CNY"), QStringLiteral("CNY"), false, CurrencyChipState::TapAction::Refused,
         "No need for currency conversion rate."},
        {"other currency", 2, QStringLiteral("CNY"), QStringLiteral("USD"), false,
         CurrencyChipState::TapAction::ConvertTransfer, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each row, because accounts and conversion values set by one row would
        // change the branch taken by the next.
        BillEntryState s;
        // The toasts belong to the fixture and pile up over the rows. Without the clear, the
        // comparison with the whole list would fail after the first refusal.
        toasts.texts.clear();
        s.billType.setValue(c.type);
        // The out asset is kept per bill type, so it has to be stored under the row's own type.
        // The in asset has a single slot.
        if (c.out) s.outAsset.change(c.type, currencyAsset(5, *c.out));
        if (c.in) s.inAsset.setValue(currencyAsset(6, *c.in));
        if (c.values) s.currencyValues.refresh(CurrencyValues(QStringLiteral("EUR"), 10, QStringLiteral("CNY"), 78, QStringLiteral("CNY"), 78));
        EXPECT_EQ(CurrencyChipState::tapAction(s), c.action);
        // Compares the complete list, so a second toast fails as well, and rows without a toast
        // must leave the list empty.
        EXPECT_EQ(toasts.texts, c.toast ? QStringList{QString::fromLatin1(c.toast)} : QStringList{});
    }
}

// Order of choice for the symbol: the source currency of the conversion values, and the user's
// base currency if there are no values or they name no source.
TEST_F(EntryChipsTest, CurrencySymbolIsTheSourceElseTheBaseCurrency) {
    login();
    EXPECT_EQ(CurrencyChipState::symbol(state), QStringLiteral("CNY"));
    UserApiConfigs::updateBaseCurrency(QStringLiteral("HKD"));
    EXPECT_EQ(CurrencyChipState::symbol(state), QStringLiteral("HKD"));
    // Values exist here but carry no source symbol, so the helper must test the symbol too and not
    // just the presence of values.
    state.currencyValues.refresh(CurrencyValues(std::nullopt, 10, QStringLiteral("CNY"), 0, std::nullopt, 0));
    EXPECT_EQ(CurrencyChipState::symbol(state), QStringLiteral("HKD"));
    state.currencyValues.refresh(CurrencyValues(QStringLiteral("JPY"), 10, QStringLiteral("CNY"), 0, std::nullopt, 0));
    EXPECT_EQ(CurrencyChipState::symbol(state), QStringLiteral("JPY"));
}

// Follows one conversion in two steps. The helper builds an offer and hands it to the opener with
// a callback, and only that callback writes to the form.
TEST_F(EntryChipsTest, ChooseCurrencyBuildsValuesAndWritesTheConversionBack) {
    login();
    state.billType.setValue(0);
    state.outAsset.change(0, currencyAsset(5, QStringLiteral("CNY")));
    // An unfinished sum on purpose: the offer must carry its result, 12, while the money text
    // keeps the expression.
    state.money.setValue(QStringLiteral("10+2"));
    state.couponValue.setValue(QStringLiteral("3"));
    std::optional<CurrencyValues> offered;
    // Starts at -1, which is no bill type used here, so the later check for 0 proves that the
    // opener ran.
    int openedType = -1;
    // Keeps the callback so that the test can play the dialog and answer later, after checking
    // that the form is still unchanged.
    CurrencyChipState::ValuesCallback answer;
    // Stands in for the dialog. It captures the test's locals by reference, so it may only be
    // called within this test.
    const CurrencyChipState::OpenConvert open = [&](int type, const std::optional<Asset>& a, const CurrencyValues& v,
                                                    CurrencyChipState::ValuesCallback onValues) {
        openedType = type;
        EXPECT_EQ(a->assetId, 5);
        offered = v;
        answer = std::move(onValues);
    };
    QList<double> told;
    CurrencyChipState::onChooseCurrency(state, QStringLiteral("USD"), open, [&](const CurrencyValues& v) { told.append(v.srcValue); });
    // An ASSERT, since the lines below read through the optional and must not run when nothing was
    // offered.
    ASSERT_TRUE(offered);
    EXPECT_EQ(openedType, 0);
    EXPECT_EQ(offered->srcSymbol, QStringLiteral("USD"));
    EXPECT_EQ(offered->srcValue, 12);
    EXPECT_EQ(offered->targetSymbol, QStringLiteral("CNY"));
    EXPECT_EQ(offered->srcFeeOrCoupon, -3);  // a coupon counts negative
    // Nothing changes until the dialog answers.
    EXPECT_FALSE(state.currencyValues.value());
    EXPECT_EQ(state.money.value(), QStringLiteral("10+2"));

    // The answer differs from the offer: 1.5 USD for 10.8 CNY instead of 12. The form must
    // therefore take its amount from the answer and not from what it sent.
    answer(CurrencyValues(QStringLiteral("USD"), 1.5, QStringLiteral("CNY"), 10.8, QStringLiteral("CNY"), 10.8, -3));
    EXPECT_EQ(state.currencyValues.value()->srcValue, 1.5);
    EXPECT_EQ(state.money.value(), QStringLiteral("1.50"));
    // The -3 in the answer goes back into the coupon field as "3": the sign selects the field and
    // is dropped from the text.
    EXPECT_EQ(state.couponValue.value(), QStringLiteral("3"));
    // The last callback runs once, with the values of the answer. A call at the time of the offer
    // would have put 12 in the list as well.
    EXPECT_EQ(told, QList<double>{1.5});
}

// Picking an account may change what the amount is converted into, but not the currency or amount
// the user entered. The test picks a CNY account, a EUR account and then none, on the same form.
TEST_F(EntryChipsTest, ChoosingAnAccountKeepsTheBillsCurrencyAndConversion) {
    login();
    const Asset cny = currencyAsset(7, QStringLiteral("CNY"));
    const Asset eur = currencyAsset(8, QStringLiteral("EUR"));
    // No view is attached. The pair of initState and delayedFill runs in the order that the other
    // helpers here use too.
    SubmitBillPresenterImpl p(nullptr, {});
    p.initState();
    p.delayedFill();
    // 10 USD at 7.1: 71 CNY.
    p.state().money.setValue(QStringLiteral("10"));
    // The arguments are source, target and base, each as symbol and value. Here target and base
    // are both 71 CNY, so the checks can follow how the target changes while the base amount stays
    // behind it.
    p.state().currencyValues.refresh(
        CurrencyValues(QStringLiteral("USD"), 10, QStringLiteral("CNY"), 71, QStringLiteral("CNY"), 71));
    p.onAssetPicked(cny);
    const std::optional<CurrencyValues> kept = p.state().currencyValues.value();
    ASSERT_TRUE(kept);
    EXPECT_EQ(CurrencyChipState::symbol(p.state()), QStringLiteral("USD"));
    EXPECT_EQ(p.state().money.value(), QStringLiteral("10"));
    EXPECT_EQ(kept->srcValue, 10);
    EXPECT_EQ(kept->targetSymbol, QStringLiteral("CNY"));
    EXPECT_EQ(kept->targetValue, 71);
    // The target is already in the account's currency, so a save can use the 71 as it stands and
    // needs no further question.
    EXPECT_FALSE(CurrencyValues::needConvert(Bill::kTypeSpend, &cny, nullptr, &*kept));
    // An account in a third currency: still 10 USD, and saving asks for the
    // amount in EUR instead of booking one silently.
    p.onAssetPicked(eur);
    const std::optional<CurrencyValues> asked = p.state().currencyValues.value();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->srcSymbol, QStringLiteral("USD"));
    EXPECT_EQ(asked->srcValue, 10);
    EXPECT_EQ(asked->targetSymbol, QStringLiteral("EUR"));
    EXPECT_TRUE(CurrencyValues::needConvert(Bill::kTypeSpend, &eur, nullptr, &*asked));
    // No account at all: back to 71 in the base currency.
    p.onAssetPicked(std::nullopt);
    EXPECT_EQ(p.state().currencyValues.value()->srcSymbol, QStringLiteral("USD"));
    // The EUR pick changed the target, yet 71 returns. The base amount therefore has to survive
    // that step and must not be overwritten by it.
    EXPECT_EQ(p.state().currencyValues.value()->targetValue, 71);
}

// The sign of the last value picks the field: above 0 goes to the fee, below 0 goes to the coupon
// without its sign, and 0 writes neither. Whole amounts are written without decimals, others with
// two, so 12 gives "12" and 12.5 gives "12.50".
TEST_F(EntryChipsTest, SetCurrencyWritesAmountFeeOrCoupon) {
    struct Case {
        double src, feeOrCoupon;
        const char *money, *fee, *coupon;
    } cases[] = {
        {12, 0, "12", "9", "9"},
        {12.5, 0, "12.50", "9", "9"},
        {100, 2, "100", "2", "9"},
        {100, -3, "100", "9", "3"},
        {1234.5, -0.5, "1234.50", "9", "0.50"},  // never grouped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        BillEntryState s;
        // Both fields start at "9", a value no row writes. A "9" afterwards means that the field
        // was left alone, not cleared.
        s.feeValue.setValue(QStringLiteral("9"));
        s.couponValue.setValue(QStringLiteral("9"));
        CurrencyValues v(QStringLiteral("USD"), c.src, QStringLiteral("CNY"), 0, QStringLiteral("CNY"), 0, c.feeOrCoupon);
        CurrencyChipState::_onSetCurrency(s, v);
        EXPECT_EQ(s.money.value(), QString::fromLatin1(c.money));
        EXPECT_EQ(s.feeValue.value(), QString::fromLatin1(c.fee));
        EXPECT_EQ(s.couponValue.value(), QString::fromLatin1(c.coupon));
    }
}

TEST_F(EntryChipsTest, TransferConversionUsesBothAssetsAndNeedsThem) {
    login();
    state.billType.setValue(2);
    state.money.setValue(QStringLiteral("100"));
    state.feeValue.setValue(QStringLiteral("2"));
    // Without accounts there are no currencies to convert between, so a transfer gives no values.
    EXPECT_FALSE(CurrencyChipState::buildValues(state, std::nullopt));
    state.outAsset.change(2, currencyAsset(5, QStringLiteral("CNY")));
    state.inAsset.setValue(currencyAsset(6, QStringLiteral("USD")));
    // EUR is passed but must have no effect: a transfer takes its source from the out asset and
    // its target from the in asset.
    const std::optional<CurrencyValues> v = CurrencyChipState::buildValues(state, QStringLiteral("EUR"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->srcSymbol, QStringLiteral("CNY"));
    EXPECT_EQ(v->targetSymbol, QStringLiteral("USD"));
    EXPECT_EQ(v->srcValue, 100);
    // A transfer fee is handed over as a positive number, the opposite sign to the coupon in the
    // spending case.
    EXPECT_EQ(v->srcFeeOrCoupon, 2);
}

// --- asset and book fields ------------------------------------------------------

TEST_F(EntryChipsTest, AssetFieldLabels) {
    // With the multiple currency switch on, the account's currency follows its name; with it off,
    // even the USD account shows only "Wallet". The spoken label adds a prefix to the same text,
    // except when no account is chosen.
    login();
    Asset wallet = asset(5, 10);
    wallet.name = QStringLiteral("Wallet");
    // Copied after the name is set, so the two accounts differ only in currency.
    Asset usd = wallet;
    usd.currency = QStringLiteral("USD");
    struct Case {
        const char* name;
        bool multiCurrency;
        std::optional<Asset> asset;
        const char* label;
        const char* semantics;
    } cases[] = {
        {"none", false, std::nullopt, "Select Account", "Select Account"},
        {"plain", false, usd, "Wallet", "Current Asset Wallet"},
        {"own currency", true, usd, "Wallet USD", "Current Asset Wallet USD"},
        {"base currency", true, wallet, "Wallet CNY", "Current Asset Wallet CNY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for each row in both directions, because the switch outlives the row that set
        // it.
        setSwitch("mcurrency", c.multiCurrency ? 1 : 0);
        EXPECT_EQ(SubmitBillAssetState::label(c.asset), QString::fromLatin1(c.label));
        EXPECT_EQ(SubmitBillAssetState::semanticsLabel(c.asset), QString::fromLatin1(c.semantics));
    }
}

// Type 5 has no slot of its own in this lookup and reads the one of type 0. Filling the slots of 0
// and 1 with different ids shows which one was read.
TEST_F(EntryChipsTest, ReimbursableSpendingShowsTheSpendingAsset) {
    state.outAsset.change(0, asset(5, 10));
    state.outAsset.change(1, asset(6, 10));
    state.billType.setValue(5);
    EXPECT_EQ(SubmitBillAssetState::asset(state)->assetId, 5);
    state.billType.setValue(1);
    EXPECT_EQ(SubmitBillAssetState::asset(state)->assetId, 6);
    state.billType.setValue(2);
    // Nothing was stored under type 2, and neither of the other two accounts may appear in its
    // place.
    EXPECT_FALSE(SubmitBillAssetState::asset(state));
}

TEST_F(EntryChipsTest, BookFieldIsForLoggedInUsersAndIgnoresTheSameBook) {
    EXPECT_FALSE(SubmitBillBookState::isVisible());
    login();
    EXPECT_TRUE(SubmitBillBookState::isVisible());
    Book home(12, kUser);
    home.name = QStringLiteral("Home");
    // Has no name, so the label falls back to the general word instead of an empty field.
    Book unnamed(13, kUser);
    EXPECT_EQ(SubmitBillBookState::label(home), QStringLiteral("Home"));
    EXPECT_EQ(SubmitBillBookState::label(unnamed), QStringLiteral("Books"));
    // The prefix and the name are joined without a space, and the expected text holds exactly
    // that.
    EXPECT_EQ(SubmitBillBookState::semanticsLabel(home), QStringLiteral("Current bookHome"));
    // The default book under its fixed stored name reads in the interface's language.
    Book initial(Book::kDefaultBookId, kUser);
    initial.name = QStringLiteral("初始账本");
    EXPECT_EQ(SubmitBillBookState::label(initial), QStringLiteral("Initial Book"));

    int changes = 0;
    // Counts notifications, so the test can tell a refused pick from one that writes the same book
    // again.
    state.selectBook.addListener([&] { ++changes; });
    EXPECT_TRUE(SubmitBillBookState::_selectBook(state, home));
    EXPECT_EQ(changes, 1);
    // Has the same id, 12, but another name. Books are compared by id here, so the pick returns
    // false, tells no listener and leaves the old name in the state.
    Book again = home;
    again.name = QStringLiteral("Home, renamed");
    EXPECT_FALSE(SubmitBillBookState::_selectBook(state, again));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.selectBook.value()->name, QStringLiteral("Home"));
    EXPECT_TRUE(SubmitBillBookState::_selectBook(state, unnamed));
    EXPECT_EQ(state.selectBook.value()->bookId, 13);
}

TEST_F(EntryChipsTest, RemarkLimitAndRowVisibility) {
    // 100 characters over the limit, so the result must be cut to 500 and not rejected.
    const QString longText(600, QLatin1Char('x'));
    EXPECT_EQ(SubmitRemarkAndMoneyState::limitRemark(longText).size(), 500);
    EXPECT_EQ(SubmitRemarkAndMoneyState::limitRemark(QStringLiteral("bus")), QStringLiteral("bus"));
    state.money.setValue(QStringLiteral("12+3"));
    // The row shows the expression as typed and does not work it out to 15.
    EXPECT_EQ(SubmitRemarkAndMoneyState::moneyText(state), QStringLiteral("12+3"));
    EXPECT_TRUE(SubmitRemarkAndMoneyState::isVisible(state));
    state.couponCheck.setValue(true);
    // Either open input hides the remark and money row. SubmitTransFeeLine::of covers the other
    // side and gives a line while an input is on.
    EXPECT_FALSE(SubmitRemarkAndMoneyState::isVisible(state));
    state.couponCheck.setValue(false);
    state.feeCheck.setValue(true);
    EXPECT_FALSE(SubmitRemarkAndMoneyState::isVisible(state));
}

// --- transfer page --------------------------------------------------------------

class RecordingTransferView : public TransferContract::View {
public:
    // Counts calls instead of setting a flag, since the tests need to see that a second call does
    // not happen.
    void showHuanKuanTips() override { ++tips; }
    int tips = 0;
};

// Pairs the transfer page with a real form, so a test sees both the page's own flags and the bill
// type that results in the form. form() builds the form, page() builds the page on it, and the two
// stay members until the test ends.
class TransferPresenterTest : public BillEntryFixture {
protected:
    // Sets up two plain accounts, 5 and 6, and two credit cards, 7 and 8. Whether a transfer is a
    // repayment depends on which kind of account receives it, so the tests choose among these ids.
    void SetUp() override {
        BillEntryFixture::SetUp();
        login();
        storeAsset(5, 100);
        storeAsset(6, 50);
        Asset card = asset(7, -300);
        card.type = Asset::kTypeCredit;
        AssetDao().insertOrReplace(card);
        Asset card2 = card;
        // The new id makes this a second record; with the old one, the insert would replace card
        // 7.
        card2.assetId = 8;
        AssetDao().insertOrReplace(card2);
    }
    // Replaces the form held so far. A page made earlier was given the old form, so page() has to
    // be called again before the page is used.
    SubmitBillPresenterImpl& form(SubmitBillArgs args = {.initType = 2}) {
        _form = std::make_unique<SubmitBillPresenterImpl>(nullptr, std::move(args));
        _form->initState();
        _form->delayedFill();
        return *_form;
    }
    // Creates a form of type 2 if there is none yet, otherwise keeps the present one. A callback
    // set by the caller is overwritten, so tests read the reports list instead.
    TransferPresenterImpl& page(TransferPresenterImpl::Inputs inputs = {}) {
        if (!_form) form();
        // Set before start(), so a report made while starting is recorded too. Passing it to the
        // form is what moves the bill type between 2 and 3.
        inputs.callback = [this](bool repay) {
            reports.append(repay);
            _form->onTransferKindChanged(repay);
        };
        _page = std::make_unique<TransferPresenterImpl>(&view, *_form, std::move(inputs));
        _page->start();
        return *_page;
    }
    // Reads the account from the database and returns a copy, or an empty optional for an unknown
    // id.
    static std::optional<Asset> stored(qint64 id) {
        const AssetDao::Ptr a = AssetDao().findById(id);
        return a ? std::optional<Asset>(*a) : std::nullopt;
    }
    // Turns "no asset" into -1, so the tables can hold plain numbers.
    static qint64 idOf(const std::optional<Asset>& a) { return a ? a->assetId : -1; }
    static Bill transferBill(int type, qint64 from, qint64 target) {
        Bill bill;
        bill.id = 900;
        bill.userid = kUser;
        bill.type = type;
        bill.money = 20;
        bill.fromid = from;
        bill.targetid = target;
        // Bill times are in seconds while the fixture's clock is in milliseconds, hence the
        // division.
        bill.time = kNowMs / 1000;
        bill.bookId = -1;
        return bill;
    }

    RecordingTransferView view;
    QList<bool> reports;
    std::unique_ptr<SubmitBillPresenterImpl> _form;
    // Declared after the form, so it is destroyed first; the page was built with a reference to
    // that form.
    std::unique_ptr<TransferPresenterImpl> _page;
};

// Order of choice at the start: an in id of at least 1, then the out id, then the out asset of the
// last stored transfer. Only one side is filled. An id that cannot be found ends the search: 99
// sets nothing although a last transfer is stored.
TEST_F(TransferPresenterTest, StartAssets) {
    struct Case {
        const char* name;
        std::optional<qint64> out, in;
        bool lastTransfer;  // a stored transfer out of asset 6
        bool hideLast;
        qint64 wantOut, wantIn;
    } cases[] = {
        {"in wins over out", 5, 6, false, false, -1, 6},
        {"out only", 5, std::nullopt, false, false, 5, -1},
        {"in below 1 falls to out", 5, 0, false, false, 5, -1},
        {"missing ids set nothing", 99, std::nullopt, true, false, -1, -1},
        {"the last transfer's out asset", std::nullopt, std::nullopt, true, false, 6, -1},
        {"a hidden last asset is not used", std::nullopt, std::nullopt, true, true, -1, -1},
        {"nothing", std::nullopt, std::nullopt, false, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the transfer stored by an earlier row, which would otherwise serve as the last
        // transfer in the "nothing" row.
        BillDao().deleteAll();
        // Writes asset 6 again for each row, so that one hidden by a row does not stay hidden in
        // the next.
        storeAsset(6, 50, kUser, c.hideLast ? Asset::kStatusHidden : Asset::kStatusVisible);
        if (c.lastTransfer) BillDao().insertOrReplace(transferBill(2, 6, 5));
        // A new form is needed here, because page() would otherwise go on with the form and assets
        // of the previous row.
        form();
        TransferPresenterImpl& p = page({.initOutAssetId = c.out, .initInAssetId = c.in});
        EXPECT_EQ(idOf(p.outAsset()), c.wantOut);
        EXPECT_EQ(idOf(p.inAsset()), c.wantIn);
    }
}

// A new bill becomes a repayment exactly when its target is a card. An edited bill keeps the kind
// it was saved with: type 3 stays a repayment even into plain account 6, and type 2 stays a
// transfer even into card 7.
TEST_F(TransferPresenterTest, RepaymentStateOfNewAndEditedBills) {
    struct Case {
        const char* name;
        std::optional<int> editedType;  // none: a new bill
        qint64 newIn;
        // In the row with a type 3 bill and account 6, credit is expected to be true as well, so
        // it does not simply mirror the account's type.
        bool credit, repay;
        int formType;
    } cases[] = {
        {"new into a card", std::nullopt, 7, true, true, 3},
        {"new into an account", std::nullopt, 6, false, false, 2},
        {"edited repayment into an account", 3, 6, true, true, 3},
        {"edited repayment into a card", 3, 8, true, true, 3},
        {"edited transfer into a card", 2, 7, true, false, 2},
        {"edited transfer into an account", 2, 6, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        TransferPresenterImpl::Inputs inputs;
        if (c.editedType) {
            // The bill first points to card 8 as a repayment and to account 6 as a transfer. Most
            // rows then change the target, and two set the same one again.
            const Bill bill = transferBill(*c.editedType, 5, *c.editedType == 3 ? 8 : 6);
            // Form and page must get the same bill. The form takes its type from it, and the page
            // takes from it that this is an edit.
            form({.editBill = bill});
            inputs.bill = bill;
        } else {
            form();
        }
        TransferPresenterImpl& p = page(inputs);
        // False means the in side and true the out side. An ASSERT, because after a refused change
        // the remaining checks would describe the old target.
        ASSERT_TRUE(p._onSetAsset(false, stored(c.newIn)));
        EXPECT_EQ(p.isTargetCredit(), c.credit);
        EXPECT_EQ(p.isHuanKuan(), c.repay);
        EXPECT_EQ(reports.last(), c.credit && c.repay);
        EXPECT_EQ(_form->_getBillType(), c.formType);
        EXPECT_EQ(idOf(_form->state().inAsset.value()), c.newIn);
    }
}

// An edited transfer of type 2 into a card starts with the repayment row off, so the first toggle
// turns it on and moves the form to type 3. The second one returns both.
TEST_F(TransferPresenterTest, TheRepaymentRowTogglesAndReports) {
    const Bill bill = transferBill(2, 5, 7);
    form({.editBill = bill});
    TransferPresenterImpl& p = page({.bill = bill});
    EXPECT_TRUE(p.isTargetCredit());
    EXPECT_FALSE(p.isHuanKuan());
    p._toggleIsHuanKuan();
    EXPECT_TRUE(p.isHuanKuan());
    EXPECT_EQ(reports.last(), true);
    EXPECT_EQ(_form->_getBillType(), 3);
    p._toggleIsHuanKuan();
    EXPECT_EQ(reports.last(), false);
    EXPECT_EQ(_form->_getBillType(), 2);
    // Edited bills never show the tips.
    EXPECT_EQ(view.tips, 0);
}

TEST_F(TransferPresenterTest, RepaymentTipsOncePerDevice) {
    TransferPresenterImpl& p = page();
    p._onSetAsset(false, stored(7));
    EXPECT_EQ(view.tips, 1);
    // The mark is kept with the system values and not with the user's, unlike that of the coupon
    // tips.
    EXPECT_TRUE(KV::getSysBool(TransferPresenterImpl::kHuanKuanTipsKey));
    // Another card on the same page: the mark is already stored, so the count stays at 1.
    p._onSetAsset(false, stored(8));
    EXPECT_EQ(view.tips, 1);
    // A new form on the same device: no tips either.
    form();
    // The view belongs to the fixture and keeps counting over both pages, so 1 here means that the
    // new page added nothing.
    page()._onSetAsset(false, stored(7));
    EXPECT_EQ(view.tips, 1);
}

TEST_F(TransferPresenterTest, TheSameAssetOnBothSidesIsRefused) {
    TransferPresenterImpl& p = page({.initInAssetId = 6});
    // Drops what the start reported, so the empty list below proves that the refused change
    // reported nothing.
    reports.clear();
    // Asset 6 is already on the in side. The refusal leaves both sides as they were: out stays
    // unset and in stays 6.
    EXPECT_FALSE(p._onSetAsset(true, stored(6)));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Transfer in and transfer out assets cannot be the same"));
    EXPECT_EQ(idOf(p.outAsset()), -1);
    EXPECT_EQ(idOf(p.inAsset()), 6);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(p._onSetAsset(true, stored(5)));
    // The same rule from the other side: out is now 5, so 5 cannot come in and 6 stays.
    EXPECT_FALSE(p._onSetAsset(false, stored(5)));
    EXPECT_EQ(idOf(p.inAsset()), 6);
    // None is never the same.
    EXPECT_TRUE(p._onSetAsset(false, std::nullopt));
    EXPECT_EQ(idOf(p.inAsset()), -1);
}

TEST_F(TransferPresenterTest, SwitchingTheAssetsRecomputesTheRepayment) {
    // Starts with a card on the paying side and account 5 receiving. That is no repayment, because
    // only the receiving side counts.
    TransferPresenterImpl& p = page({.initOutAssetId = 7});
    p._onSetAsset(false, stored(5));
    EXPECT_FALSE(p.isHuanKuan());
    p._switchAsset();
    EXPECT_EQ(idOf(p.outAsset()), 5);
    EXPECT_EQ(idOf(p.inAsset()), 7);
    // After the swap card 7 receives, so the repayment state has to be worked out again. If only
    // the assets were exchanged, the form would stay at type 2.
    EXPECT_TRUE(p.isHuanKuan());
    EXPECT_EQ(reports.last(), true);
    EXPECT_EQ(_form->_getBillType(), 3);
    p._switchAsset();
    EXPECT_EQ(idOf(p.inAsset()), 5);
    EXPECT_FALSE(p.isTargetCredit());
    EXPECT_EQ(_form->_getBillType(), 2);
}

// With a fee of 2 on 100, 100.00 goes out and 98.00 comes in; with a coupon, 98.00 goes out and
// 100.00 comes in. If either number is 0, the hint shows the general formula. Only a coupon is
// checked against the total, so a fee of 150 gives -50.00.
TEST_F(TransferPresenterTest, FeeOrCouponHints) {
    struct Case {
        const char *value, *money;
        bool fee;
        // Types 2 and 3 share the transfer wording, while 0 and 5 show one expense: "10+10" less 3
        // gives 17.00. A fee on type 0 gets the general coupon formula.
        int type;
        const char* hint;
    } cases[] = {
        {"2", "100", true, 2, "Actual transfer out 100.00, Transfer in 98.00"},
        {"2", "100", false, 2, "Actual transfer out 98.00, Transfer in 100.00"},
        {"2", "100", false, 3, "Actual transfer out 98.00, Transfer in 100.00"},
        {"0", "100", true, 2, "Incoming amount = outgoing amount - fee"},
        {"2", "0", true, 3, "Incoming amount = outgoing amount - fee"},
        {"0", "100", false, 2, "Incoming amount = outgoing amount + coupon amount"},
        {"150", "100", false, 2, "Coupon amount cannot be greater than total amount"},
        {"150", "100", true, 2, "Actual transfer out 100.00, Transfer in -50.00"},
        {"3", "20", false, 0, "Actual Expense 17.00"},
        {"3", "10+10", false, 5, "Actual Expense 17.00"},
        {"30", "20", false, 0, "Coupon amount cannot be greater than total amount"},
        {"0", "20", false, 0, "Actual expense = total amount - coupon amount"},
        {"3", "20", true, 0, "Actual expense = total amount - coupon amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.money);
        EXPECT_EQ(SubmitTransFeeLine::getFeeOrCouponHint(QString::fromLatin1(c.value), QString::fromLatin1(c.money), c.fee, c.type),
                  QString::fromLatin1(c.hint));
    }
}

TEST_F(TransferPresenterTest, TheFeeLineShowsOnlyWhileAnInputIsOnAndNeverOnIncome) {
    BillEntryState s;
    s.billType.setValue(2);
    // No input is open, so there is no line, whatever the type.
    EXPECT_FALSE(SubmitTransFeeLine::of(s));
    s.money.setValue(QStringLiteral("100"));
    s.feeValue.setValue(QStringLiteral("2"));
    s.feeCheck.setValue(true);
    std::optional<SubmitTransFeeLine> line = SubmitTransFeeLine::of(s);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isFee);
    EXPECT_EQ(line->label, QStringLiteral("Fee"));
    EXPECT_EQ(line->value, QStringLiteral("2"));
    s.feeCheck.setValue(false);
    s.couponCheck.setValue(true);
    s.couponValue.setValue(QStringLiteral("1+1"));
    line = SubmitTransFeeLine::of(s);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->label, QStringLiteral("Coupon"));
    // The line shows the text as typed, not its result 2.
    EXPECT_EQ(line->value, QStringLiteral("1+1"));
    // The coupon input is still on at this point, so it is the income type alone that removes the
    // line.
    s.billType.setValue(1);
    EXPECT_FALSE(SubmitTransFeeLine::of(s));
}

// --- bill flag dialog -----------------------------------------------------------

class RecordingFlagView : public BillFlagContract::View {
public:
    // A counter, so that a dialog closed twice by two confirmations would show up as 2.
    void closeDialog() override { ++closed; }
    void showCloseAlert() override { ++alerts; }
    int closed = 0;
    int alerts = 0;
};

TEST_F(EntryChipsTest, FlagBitsToggleAndConfirmReportsOnce) {
    RecordingFlagView view;
    QList<std::pair<bool, int>> results;
    // The dialog starts with flag value 2 for an income bill. The toggles of the other bit must
    // leave that 2 alone: the value goes 2, 3, 2, 3.
    BillFlagPresenterImpl p(&view, 2, 1, [&](bool on, int flag) { results.append({on, flag}); });
    EXPECT_FALSE(p.showBudgetBox());  // income: no budget box, bit 2 kept
    p._toggleFlag(BillFlagPresenterImpl::kFlagNotCount);
    EXPECT_EQ(p.flag(), 3);
    p._toggleFlag(BillFlagPresenterImpl::kFlagNotCount);
    EXPECT_EQ(p.flag(), 2);
    p._toggleFlag(BillFlagPresenterImpl::kFlagNotCount);
    p._onConfirm();
    // The second confirmation must neither close the dialog nor report again; the two checks below
    // each expect one entry.
    p._onConfirm();
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(results, (QList<std::pair<bool, int>>{{true, 3}}));
    EXPECT_TRUE(BillFlagPresenterImpl(nullptr, 0, 0, {}).showBudgetBox());
}

TEST_F(EntryChipsTest, SwitchingTheFlagFeatureOff) {
    login();
    QList<std::string> sent;
    // Catches the settings update as one text of user id and JSON. The hook is static and refers
    // to the local list, so it has to be removed before the test ends.
    BillFlagPresenterImpl::setUpdateConfigForTests(
        [&](const QString& uid, const nlohmann::ordered_json& config) { sent.append(uid.toStdString() + " " + config.dump()); });
    struct Case {
        const char* name;
        int answer;  // 1 confirm, 0 cancel or dismissed
        bool stored;
        QList<std::pair<bool, int>> results;
    } cases[] = {
        {"confirmed", 1, true, {{false, 0}}},
        {"cancelled", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The confirmed row leaves the feature switched off, so each row turns it on again first.
        UserApiConfigs::updateUserSwitch(QStringLiteral("billflag"), 1);
        RecordingFlagView view;
        QList<std::pair<bool, int>> results;
        BillFlagPresenterImpl p(&view, 1, 0, [&](bool on, int flag) { results.append({on, flag}); });
        // Closing only turns the dialog's own state off and asks. The stored switch changes when
        // the question is confirmed.
        p._onClose();
        EXPECT_FALSE(p.isOn());
        EXPECT_EQ(view.alerts, 1);
        // While off the boxes do nothing.
        p._toggleFlag(BillFlagPresenterImpl::kFlagNotBudget);
        // Still the starting value 1, so the bits survive the time spent switched off.
        EXPECT_EQ(p.flag(), 1);
        if (c.answer == 1) p.onCloseAlertConfirmed();
        else p.onCloseAlertCancelled();
        EXPECT_EQ(UserApiConfigs::isBillFlagOpen(), !c.stored);
        // Confirming sends one update with the switch as false; cancelling sends none.
        EXPECT_EQ(sent, c.stored ? QList<std::string>{"u1 {\"billflag\":false}"} : QList<std::string>{});
        sent.clear();
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(p.isOn(), !c.stored);
        if (c.answer == 0) {
            // On again, the dialog confirms with the bits.
            p._onConfirm();
            // Cancelling turned the feature back on, so the dialog reports true with the untouched
            // flag 1.
            EXPECT_EQ(results, (QList<std::pair<bool, int>>{{true, 1}}));
        }
    }
    // Takes the hook out again, since it refers to a list that ends with this test.
    BillFlagPresenterImpl::setUpdateConfigForTests({});
}

}  // namespace
