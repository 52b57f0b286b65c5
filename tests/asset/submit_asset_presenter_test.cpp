// The asset editor and the balance-difference page through their
// presenters, on a real database file and zelto-server: the balance shown
// with a card's installment plans, the checks before anything is sent, the
// difference gate, the JSON sent, the rename into the bills, and what the
// difference page starts with and answers.
#include <gtest/gtest.h>

#include <QVariant>

#include "asset/asset_diff_presenter_impl.h"
#include "asset/submit_asset_presenter_impl.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "core/eventbus/event_names.h"
#include "core/kv/kv.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "utils/date_utils.h"

namespace {

using Json = nlohmann::ordered_json;
const QString kEditorUser = currencytest::kCurrencyTestUser;

// Stands in for the page and writes down each call of the presenter instead of showing anything.
// The fixture owns one view per test, so its counters and lists add up over the presenters a test
// makes; a loop that checks them per case has to clear them itself.
class SubmitAssetStubView : public SubmitAssetView {
public:
    void onStateChanged() override { ++changes; }
    void setSaving(bool on) override { saving.append(on); }
    void focusName() override { ++nameFocus; }
    void showUnsyncedDialog() override { ++unsyncedDialogs; }
    // The answer is given inside this call, so an answered difference page has already passed its
    // result on when _onSave returns AskedDiff. With answerDiff off the callback is dropped, which
    // stands for a page closed without an answer.
    void askDiff(double oldValue, double newValue, std::function<void(std::optional<AssetDiffParams>)> answer) override {
        asked.append({oldValue, newValue});
        if (answerDiff) answer(diffAnswer);
    }
    void closePage() override { ++closed; }

    int changes = 0, nameFocus = 0, unsyncedDialogs = 0, closed = 0;
    // Holds the switches in order, so a finished save reads true, false.
    QList<bool> saving;
    // Old and new balance of each question, in the order asked.
    QList<QPair<double, double>> asked;
    bool answerDiff = true;
    // Left empty, it answers with nullopt, and that still lets the save go on without booking
    // parameters; only a missing answer stops it.
    std::optional<AssetDiffParams> diffAnswer;
};

// Runs the editor's presenter against the server and the local database and listens to the two
// events a save can raise. Assets and plans from the helpers are written to the local database
// alone; what the server gets is read from its request log.
class SubmitAssetPresenterTest : public currencytest::CurrencyServerTest {
protected:
    void SetUp() override {
        CurrencyServerTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before its results are used.
        if (HasFatalFailure()) return;
        store({currencytest::currencyOf("CNY", 1)});
        // Both events append to the same list, which makes their order relative to each other
        // testable.
        for (const QLatin1String name : {EventNames::assetSubmit, EventNames::billAdd}) {
            // The listener outlives this pass of the loop, so it captures a string of its own by
            // value.
            const QString event = name;
            _listeners.append(EventBus::makeListener([this, event](const QVariant& arg) {
                order.append(event);
                // An argument that is not an Asset leaves the last submitted asset in place.
                if (arg.canConvert<Asset>()) submitted = arg.value<Asset>();
            }));
            eventBus().addListener(event, _listeners.last());
        }
    }

    // Stores a credit card under an id chosen by the test, so that plans and shared limits can
    // refer to it. Passing nullopt gives a card without a limit, and -1 gives one whose limit
    // counts as not set.
    static Asset card(qint64 id, double money, std::optional<double> limit = 1000) {
        Asset a(kEditorUser);
        a.assetId = id;
        a.name = QStringLiteral("Card");
        a.type = Asset::kTypeCredit;
        a.stype = 22;
        a.money = money;
        CreditInfo credit;
        credit.limit = limit;
        credit.statedate = 5;
        credit.payDate = QStringLiteral("20d");
        a.creditInfo = credit;
        AssetDao().update(a);
        return a;
    }
    // Stores the account and returns a separate copy. Changes made to that copy afterwards reach
    // the database only when it is written again or saved through a presenter.
    static Asset cash(qint64 id, const QString& name, double money) {
        Asset a(kEditorUser);
        a.assetId = id;
        a.name = name;
        a.type = Asset::kTypeMoney;
        a.stype = 11;
        a.money = money;
        AssetDao().update(a);
        return a;
    }
    // Writes one installment plan of the asset. The fee is a separate field, so a test can show
    // that it stays out of the debt.
    static void plan(qint64 assetId, double money, double fee = 0) {
        Installment p;
        // The id follows from asset and amount: 400 on asset 301 gives 3010 + 400 = 3410. The same
        // plan therefore gets the same id in each pass of a loop, while two plans of one asset
        // need different whole amounts.
        p.dataId = assetId * 10 + qint64(money);
        p.userid = kEditorUser;
        p.assetid = assetId;
        p.money = money;
        p.fee = fee;
        p.inCount = 1;
        InstallmentDao().update(p);
    }
    // Walks the whole request log and keeps the last submit. Without one the result is a null
    // value, on which value() throws, so call it after a save that really sent something.
    Json lastSubmit() {
        Json last;
        for (const auto& r : _server->requests())
            if (r.value("path", std::string()) == "asset/submit") last = r["form"];
        return last;
    }
    // Saves and waits for the submit to end; the step taken.
    SubmitAssetPresenterImpl::SaveStep save(SubmitAssetPresenterImpl& presenter) {
        // Read before _onSave, so that a submit which ends during the call is still seen as a new
        // one.
        const int before = presenter.finishedSubmits();
        const auto step = presenter._onSave();
        // Refused and Unsynced start no submit, and AskedDiff starts one only when the view
        // answers. Waiting in the other cases would fail the expectation, because the counter
        // never rises.
        if (step == SubmitAssetPresenterImpl::SaveStep::Submitting ||
            (step == SubmitAssetPresenterImpl::SaveStep::AskedDiff && view.answerDiff)) {
            EXPECT_TRUE(waitUntil([&] { return presenter.finishedSubmits() > before; }));
        }
        return step;
    }

    SubmitAssetStubView view;
    // Event names in the order they arrived, over the whole test.
    QStringList order;
    // The asset carried by the latest event; it gives a test the id of a newly created asset.
    std::optional<Asset> submitted;
    QList<EventBus::Listener> _listeners;
};

using Step = SubmitAssetPresenterImpl::SaveStep;

// A card's row holds its money without the installment plans, while the editor shows and takes the
// balance with them. Here -100 in the row and 500 of plans show as -600, and a save has to take
// the 500 out again before storing.
TEST_F(SubmitAssetPresenterTest, CardBalanceCountsItsInstallmentPlans) {
    struct Case {
        const char* entered;
        Step step;
        std::optional<double> stored;  // none: nothing sent
        const char* toast;
    };
    // Stored is the entered balance plus the 500 of the plans: -800 gives -300 and 0 gives 500.
    // Entering -300 is refused because a debt of 300 cannot contain plans of 500, yet a balance of
    // 0 is accepted. -600 equals the shown balance, so no question is asked.
    const Case cases[] = {
        {"-300", Step::Refused, std::nullopt, "The total debt cannot be less than the installment debt already recorded"},
        {"-800", Step::AskedDiff, -300, nullptr},
        {"0", Step::AskedDiff, 500, nullptr},
        {"-600", Step::Submitting, -100, nullptr},  // unchanged: no difference page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        // Written anew for each case, because the case before may have stored another balance in
        // the same row.
        const Asset edited = card(301, -100);
        plan(301, 400, 100);  // the fee is not counted in: 400
        plan(302, 999);       // another card's plan
        // Despite its name this is a second plan of 100 for the card, not a fee. It brings the
        // debt to 400 + 100 = 500.
        Installment fee;
        fee.dataId = 3019;
        fee.userid = kEditorUser;
        fee.assetid = 301;
        fee.money = 100;
        fee.inCount = 1;
        InstallmentDao().update(fee);
        SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, edited);
        // No page draws a frame here, so the test makes this call itself before it checks the plan
        // debt and the balance text.
        presenter.loadAfterFirstFrame();
        EXPECT_DOUBLE_EQ(presenter.state().installDebt.value_or(0), -500);
        EXPECT_EQ(presenter.state().balanceText, QStringLiteral("-600"));
        // Toasts and questions gather over the cases; the request log does too, but is compared by
        // its count before and after.
        toasts.texts.clear();
        view.asked.clear();
        const int sentBefore = requestsOf("asset/submit");
        presenter.state().balanceText = QString::fromLatin1(c.entered);
        EXPECT_EQ(save(presenter), c.step);
        if (c.toast) {
            EXPECT_EQ(toasts.texts, QStringList{QString::fromUtf8(c.toast)});
        }
        if (!c.stored) {
            EXPECT_EQ(requestsOf("asset/submit"), sentBefore);
            continue;
        }
        if (c.step == Step::AskedDiff) {
            // Fatal, because the next lines read the first entry.
            ASSERT_EQ(view.asked.size(), 1);
            EXPECT_DOUBLE_EQ(view.asked[0].first, -600);  // both with the plans
            // Takes the stored value back to the entered one: -300 - 500 = -800, so the question
            // shows balances as the user sees them.
            EXPECT_DOUBLE_EQ(view.asked[0].second, *c.stored - 500);
        }
        EXPECT_DOUBLE_EQ(AssetDao().findById(301)->money, *c.stored);
    }
}

// Each refused row has to stop with its own message and without a request; the accepted rows show
// which limits are allowed and how the credit data looks in the request.
TEST_F(SubmitAssetPresenterTest, ChecksBeforeSendingAndTheCreditJson) {
    struct Case {
        const char* name;
        QString entered;
        std::optional<double> limit;
        bool shared;
        Step step;
        QString toast;
    };
    // Builds 16 emoji by putting a surrogate pair in place of each of 16 placeholder units. The
    // result is 16 characters to a reader but 32 UTF-16 units, so a check that counted characters
    // would let it pass the bound of 30.
    const QString tooLong = QString(16, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F600"));
    const S& s = S::current();
    // Each refused row breaks one rule, so the toast tells which check stopped it. A limit of 0 is
    // a real limit and goes through, while -1 is treated like none; with a shared card no limit of
    // its own is needed.
    const Case cases[] = {
        {"empty name", QStringLiteral("  "), 1000, false, Step::Refused, s.alert_no_name()},
        {"31 UTF-16 units", QStringLiteral("a").repeated(31), 1000, false, Step::Refused,
         s.alert_name_to_large_x_prefix() + QStringLiteral("30") + s.alert_name_to_large_x_suffix()},
        {"16 emoji are 32 units", tooLong, 1000, false, Step::Refused,
         s.alert_name_to_large_x_prefix() + QStringLiteral("30") + s.alert_name_to_large_x_suffix()},
        {"no limit", QStringLiteral("Visa"), std::nullopt, false, Step::Refused, s.asset_limit_not_set()},
        {"limit below 0", QStringLiteral("Visa"), -1, false, Step::Refused, s.asset_limit_not_set()},
        {"limit 0", QStringLiteral("Visa"), 0, false, Step::Submitting, QString()},
        {"shared limit", QStringLiteral(" Visa "), std::nullopt, true, Step::Submitting, QString()},
    };
    const Asset main = card(400, -50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetType type;
        type.type = Asset::kTypeCredit;
        type.stype = 22;
        type.name = QStringLiteral("Credit line");
        // A type without an edited asset puts the presenter into creating, which the title shows.
        SubmitAssetPresenterImpl presenter(&view, type, std::nullopt, std::nullopt);
        EXPECT_EQ(presenter._getTitle(), s.asset_submit_create() + QStringLiteral("-Credit line"));
        presenter.state().name = c.entered;
        presenter.state().balanceText = QStringLiteral("-20");
        presenter.state().stateDate = 9;
        presenter.state().payDate = QStringLiteral("12");
        presenter.state().stateIn = true;
        // A row sets at most one of the two, since each setter drops what the other one set.
        if (c.limit) presenter.setLimit(*c.limit);
        if (c.shared) presenter.setShareLimitAsset(main);
        toasts.texts.clear();
        const int sentBefore = requestsOf("asset/submit");
        EXPECT_EQ(save(presenter), c.step);
        if (c.step == Step::Refused) {
            EXPECT_EQ(toasts.texts, QStringList{c.toast});
            EXPECT_EQ(requestsOf("asset/submit"), sentBefore);
            continue;
        }
        EXPECT_EQ(view.asked.size(), 0);  // a new asset never asks for the difference
        // The asset travels as JSON text in one form field, so it has to be parsed before its
        // fields can be compared.
        const Json v = Json::parse(lastSubmit().value("v", std::string("{}")));
        // The shared-limit row enters the name with spaces around it, so this also checks that
        // they are trimmed.
        EXPECT_EQ(v.value("name", std::string()), "Visa");
        EXPECT_EQ(v.value("money", 0.0), -20);
        EXPECT_EQ(v.value("type", 0), 2);
        // Accepts the credit data both as a nested object and as JSON text inside the asset.
        const Json credit = v["credit"].is_string() ? Json::parse(v["credit"].get<std::string>()) : v["credit"];
        EXPECT_EQ(credit.value("statedate", 0), 9);
        EXPECT_EQ(credit.value("paydate2", std::string()), "12");
        EXPECT_EQ(credit.value("statein", 0), 1);
        if (c.shared) {
            EXPECT_EQ(credit.value("shareid", qint64(0)), 400);
        } else {
            // The fallback of -5 differs from the expected 0, so a missing limit fails instead of
            // passing as 0.
            EXPECT_EQ(credit.value("limit", -5.0), 0);
        }
        ASSERT_TRUE(submitted);
        // The test does not know the id of a new asset beforehand and takes it from the event.
        EXPECT_NE(AssetDao().findById(submitted->assetId), nullptr);
        EXPECT_EQ(order.last(), QStringLiteral("asset.submit"));
    }
}

// A limit is shared through one main card. Picking a card that itself shares must lead to the card
// it points to, so no chain of shared cards can arise, and an own limit and a shared card exclude
// each other.
TEST_F(SubmitAssetPresenterTest, SharedLimitAlwaysNamesTheMainCardAndATypedLimitDropsIt) {
    const Asset main = card(400, -50);
    Asset member = card(401, -10, -1);
    member.creditInfo->shareid = 400;
    // card() has already stored the row without the shared id, so it has to be written a second
    // time.
    AssetDao().update(member);
    Asset orphan = card(402, -10, -1);
    orphan.creditInfo->shareid = 999;  // its main card is gone
    AssetDao().update(orphan);
    struct Case {
        const char* name;
        Asset picked;
        std::optional<qint64> shared;
    };
    // Picking 401 gives 400, the card its shareid names. 402 names 999, which has no row, so
    // nothing is shared.
    const Case cases[] = {
        {"a card of its own", main, 400},
        {"a card that shares another's limit", member, 400},
        {"a card whose main card is gone", orphan, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubmitAssetPresenterImpl presenter(&view, AssetType(), std::nullopt, std::nullopt);
        // Set first, so that the check below shows the pick clearing it, even for the orphan that
        // ends up sharing nothing.
        presenter.setLimit(3000);
        presenter.setShareLimitAsset(c.picked);
        EXPECT_FALSE(presenter.state().limit);
        // Fatal, so that the card is not read below when there is none.
        ASSERT_EQ(presenter.state().shareLimitAsset.has_value(), c.shared.has_value());
        if (c.shared) {
            EXPECT_EQ(presenter.state().shareLimitAsset->assetId, *c.shared);
        }
        // Typing a limit removes the shared card again.
        presenter.setLimit(0);
        EXPECT_FALSE(presenter.state().shareLimitAsset);
        // 0 is kept as a value and does not turn into an empty limit.
        EXPECT_EQ(presenter.state().limit, 0);
    }
}

// The row shows either the card's own limit or the name of the shared card with that card's limit
// as a second text.
TEST_F(SubmitAssetPresenterTest, CreditLimitRowTextsTable) {
    Asset main = card(400, -50, 5000);
    Asset noLimit = card(401, -50, std::nullopt);
    struct Case {
        const char* name;
        std::optional<double> limit;
        std::optional<Asset> share;
        QString value, second;
        bool notSet;
    };
    const S& s = S::current();
    // A missing limit reads differently by where it is missing: on the card itself, none or -1
    // shows the not-set text and raises notSet, whereas a shared card without one shows 0.00 and
    // leaves notSet off.
    const Case cases[] = {
        {"a limit", 1200, std::nullopt, date_utils::formatMoney(1200), QString(), false},
        {"a limit of 0", 0, std::nullopt, QStringLiteral("0.00"), QString(), false},
        {"a shared card", std::nullopt, main, QStringLiteral("Card"),
         s.account_credit_limit() + QStringLiteral(": ") + date_utils::formatMoney(5000), false},
        {"a shared card without a limit", std::nullopt, noLimit, QStringLiteral("Card"),
         s.account_credit_limit() + QStringLiteral(": 0.00"), false},
        {"nothing", std::nullopt, std::nullopt, s.common_not_set(), QString(), true},
        {"a limit below 0", -1, std::nullopt, s.common_not_set(), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SetCreditLimitTexts texts = SetCreditLimitTexts::of(c.limit, c.share);
        EXPECT_EQ(texts.value, c.value);
        EXPECT_EQ(texts.second, c.second);
        EXPECT_EQ(texts.notSet, c.notSet);
    }
}

// The payment day is stored as text in two forms: plain digits for a fixed day, and digits with a
// trailing d for a number of days. The state has to read both and write the same forms back.
TEST_F(SubmitAssetPresenterTest, PayDateSheetStateTable) {
    struct Case {
        std::optional<QString> text;
        int mode, selected;
    };
    // Missing and empty text both open the fixed mode with 0 selected, so no day is marked.
    const Case cases[] = {
        {QStringLiteral("5"), SetCreditPayDateState::kModeFixed, 5},
        {QStringLiteral("20d"), SetCreditPayDateState::kModeDays, 20},
        {std::nullopt, SetCreditPayDateState::kModeFixed, 0},
        {QString(), SetCreditPayDateState::kModeFixed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("none")).toStdString());
        const SetCreditPayDateState state = SetCreditPayDateState::fromText(c.text);
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.selected, c.selected);
    }
    SetCreditPayDateState state = SetCreditPayDateState::fromText(QStringLiteral("5"));
    state.switchMode(SetCreditPayDateState::kModeDays);
    // The pick is dropped on a switch, because the 5 chosen as a fixed day must not turn into 5
    // days.
    EXPECT_EQ(state.selected, -1);
    // choose returns the text to store, so its form depends on the current mode: 3 gives 3d here,
    // and 25 stays 25 after switching back.
    EXPECT_EQ(state.choose(3), QStringLiteral("3d"));
    EXPECT_EQ(CreditInfo::getPayDateDisplay(QStringLiteral("3d")),
              S::current().account_pay_date_xdays_prefix() + QStringLiteral("3") + S::current().account_pay_date_xdays_suffix());
    state.switchMode(SetCreditPayDateState::kModeFixed);
    EXPECT_EQ(state.choose(25), QStringLiteral("25"));
    EXPECT_EQ(state.selected, 25);
}

// Goes through the ways a change from 100 to 150 can end: stopped by a waiting bill, asked but not
// answered, and answered with booking parameters. The wallet object stays at 100 throughout, so
// each new presenter sees the same change.
TEST_F(SubmitAssetPresenterTest, BalanceChangeAsksForTheDifferenceUnlessBillsWaitForSync) {
    Asset wallet = cash(500, QStringLiteral("Wallet"), 100);
    // cash() writes only the local row. The server has to know the wallet at 100 too, as it is the
    // server that books the difference.
    ASSERT_TRUE(QCoro::waitFor(AssetAPI().submit(kEditorUser, wallet, std::nullopt, std::nullopt)).isSuccess());
    // A bill waiting for sync stops a balance change; nothing is sent.
    Bill waiting = Bill::newInstance(kEditorUser, Bill::kTypeSpend, std::nullopt, 5, 1717000000, std::nullopt);
    // The bill is given no account here and still stops the change of the wallet.
    BillDao().insertOrReplace(waiting);
    {
        SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, wallet);
        presenter.state().balanceText = QStringLiteral("150");
        const int sent = requestsOf("asset/submit");
        EXPECT_EQ(save(presenter), Step::Unsynced);
        EXPECT_EQ(view.unsyncedDialogs, 1);
        EXPECT_EQ(requestsOf("asset/submit"), sent);
    }
    // Writing the same bill back as synchronised lifts the stop for the rounds below.
    waiting.status = Bill::kStatusSynced;
    BillDao().insertOrReplace(waiting);
    // The page closed without an answer: nothing goes on.
    view.answerDiff = false;
    {
        SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, wallet);
        presenter.state().balanceText = QStringLiteral("150");
        const int sent = requestsOf("asset/submit");
        EXPECT_EQ(save(presenter), Step::AskedDiff);
        EXPECT_EQ(requestsOf("asset/submit"), sent);
    }
    // Generate: the server books the difference, which is stored and announced.
    view.answerDiff = true;
    AssetDiffParams params;
    params.cateid = 77;
    params.billflag = 1;
    params.remark = QStringLiteral("fix");
    view.diffAnswer = params;
    SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, wallet);
    presenter.state().balanceText = QStringLiteral("150");
    EXPECT_EQ(save(presenter), Step::AskedDiff);
    // ordered_json compares objects with their key order, so the order of the three fields is
    // checked as well.
    EXPECT_EQ(Json::parse(lastSubmit().value("diffparams", std::string("{}"))),
              Json::parse(R"({"cateid":77,"billflag":1,"remark":"fix"})"));
    // The list covers the whole test, so it also shows that the two earlier rounds raised neither
    // event. The bill is announced before the asset.
    EXPECT_EQ(order, (QStringList{"bill.add", "asset.submit"}));
    // Only the bill made by the server belongs to the wallet. The balance rose by 150 - 100 = 50,
    // hence an income of 50.
    const auto bills = BillDao().listByAsset(kEditorUser, 500);
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0]->type, Bill::kTypeIncome);
    EXPECT_DOUBLE_EQ(bills[0]->money, 50);
    EXPECT_EQ(bills[0]->cateid.value_or(-1), 77);
    // Only the last of the three saves closed the page.
    EXPECT_EQ(view.closed, 1);
    // The caller's copy is untouched; only the event carries the new asset.
    EXPECT_DOUBLE_EQ(wallet.money, 100);
    EXPECT_DOUBLE_EQ(AssetDao().findById(500)->money, 150);
}

// Transfer bills keep the account names as text, so a rename has to be carried into them. The same
// rename is first tried against a failing server to show that neither row nor page changes before
// the server has agreed.
TEST_F(SubmitAssetPresenterTest, RenameReachesTheBillsAndAFailedSubmitStoresNothing) {
    const Asset wallet = cash(600, QStringLiteral("Wallet"), 10);
    Bill transfer = Bill::newInstance(kEditorUser, Bill::kTypeTransfer, std::nullopt, 5, 1717000000, std::nullopt);
    transfer.fromid = 600;
    transfer.targetid = 601;
    // Holds both names in one text; the rename may replace only the side of the renamed account.
    transfer.descinfo = QStringLiteral("Wallet->Bank");
    transfer.status = Bill::kStatusSynced;
    BillDao().insertOrReplace(transfer);

    failPath("asset/submit");
    {
        SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, wallet);
        presenter.state().name = QStringLiteral("Purse");
        EXPECT_EQ(save(presenter), Step::Submitting);
        // The saving mark is taken back after a failure as well, otherwise the page would stay
        // blocked.
        EXPECT_EQ(view.saving, (QList<bool>{true, false}));
        EXPECT_EQ(AssetDao().findById(600)->name, QStringLiteral("Wallet"));
        EXPECT_EQ(view.closed, 0);
    }
    // Starts the server afresh after the failure, so that the same rename can succeed.
    _server->reset();
    SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, wallet);
    presenter.state().name = QStringLiteral("Purse");
    EXPECT_EQ(save(presenter), Step::Submitting);  // only the name: no difference page
    EXPECT_TRUE(view.asked.isEmpty());
    EXPECT_EQ(AssetDao().findById(600)->name, QStringLiteral("Purse"));
    EXPECT_EQ(BillDao().findById(transfer.id)->descinfo.value_or(QString()), QStringLiteral("Purse->Bank"));
}

// An account that already has a bank gets a new type, each time together with a chosen bank. Only
// the bank type may keep that bank; the cash type must drop both it and the old one.
TEST_F(SubmitAssetPresenterTest, BankTypesKeepTheBankAndOtherTypesDropIt) {
    Bank bank;
    bank.name = QStringLiteral("Harbour Bank");
    bank.icon = QStringLiteral("bank_9.png");
    bank.c = QStringLiteral("#123456");
    Asset edited = cash(700, QStringLiteral("Account"), 0);
    // Changed only in memory: the stored row is still a plain cash account, and the presenter gets
    // this edited copy.
    edited.stype = Asset::kSTypeBank;
    AssetExtra extra;
    extra.bank = QStringLiteral("Old Bank");
    edited.extra = extra;
    AssetType bankType;
    bankType.type = Asset::kTypeMoney;
    bankType.stype = Asset::kSTypeBank;
    bankType.icon = QStringLiteral("assettype_12.png");
    AssetType cashType;
    cashType.type = Asset::kTypeMoney;
    cashType.stype = 11;
    cashType.icon = QStringLiteral("assettype_11.png");
    struct Case {
        AssetType type;
        std::optional<QString> bankName, icon;
    };
    // The bank's own icon wins over the icon of the bank type, and the cash type falls back to its
    // type icon.
    const Case cases[] = {{bankType, QStringLiteral("Harbour Bank"), QStringLiteral("bank_9.png")},
                          {cashType, std::nullopt, QStringLiteral("assettype_11.png")}};
    for (const Case& c : cases) {
        SubmitAssetPresenterImpl presenter(&view, std::nullopt, std::nullopt, edited);
        // Equal to the wallet's 0, so the save submits at once and no difference page comes
        // between.
        presenter.state().balanceText = QStringLiteral("0");
        presenter.chooseType(c.type, bank);
        EXPECT_EQ(save(presenter), Step::Submitting);
        const auto stored = AssetDao().findById(700);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->icon, c.icon);
        // A missing extra and an extra without a bank both count as no bank.
        EXPECT_EQ(stored->extra ? stored->extra->bank : std::nullopt, c.bankName);
    }
}

class AssetDiffPresenterTest : public currencytest::CurrencyServerTest {
protected:
    // Stores a category under a fixed id. With editable 0 it can serve as the default of its book
    // and type; with 1 the default lookup passes it over.
    static Category category(qint64 id, qint64 book, int type, int editable = 0) {
        Category c(QStringLiteral("Cat%1").arg(id), type);
        c.id = id;
        c.bookId = book;
        c.userid = kEditorUser;
        c.editable = editable;
        CategoryDao().update(c);
        return c;
    }
};

// The sign of the change decides the bill type, 1 for a rise and 0 for a fall, and the type
// decides which remembered marks still apply and which categories can be offered.
TEST_F(AssetDiffPresenterTest, TypeMarkAndRememberedCategory) {
    struct Case {
        const char* name;
        double oldValue, newValue;
        int lastFlag;
        int type;
        double difference;
        const char* shown;
        int flag;
    };
    // The shown text drops the sign: 80 - 100 = -20 shows as 20.00. A remembered mark of 2 becomes
    // 0 for a rise but stays 2 for a fall, while 1 survives a rise.
    const Case cases[] = {
        {"raised", 100, 150, 2, 1, 50, "50.00", 0},
        {"raised, not counted", 100, 150, 1, 1, 50, "50.00", 1},
        {"lowered", 100, 80, 3, 0, -20, "20.00", 3},
        {"lowered, not in budget", 100, 80, 2, 0, -20, "20.00", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter reports the mark without loading anything further, so it has to be stored
        // before the presenter is made.
        KV::saveUserInt(QLatin1String(AssetDiffPresenterImpl::kLastBillFlagKey), c.lastFlag);
        AssetDiffPresenterImpl presenter(c.oldValue, c.newValue);
        EXPECT_EQ(presenter._getBillType(), c.type);
        EXPECT_DOUBLE_EQ(presenter.difference(), c.difference);
        EXPECT_EQ(presenter.differenceText(), QLatin1String(c.shown));
        EXPECT_EQ(presenter.billFlag(), c.flag);
    }

    // No remembered category: the default book's default category.
    category(11, -1, 0, 1);
    // Same book and type as 11; only the editable value differs, and that makes 12 the default.
    category(12, -1, 0, 0);
    AssetDiffPresenterImpl lowered(100, 80);
    ASSERT_TRUE(lowered._loadInitData());
    EXPECT_EQ(lowered.category()->id.value_or(0), 12);
    EXPECT_EQ(lowered.book()->bookId, -1);
    EXPECT_EQ(lowered._generateDefaultRemark(), S::current().asset_money_diff_short() + QStringLiteral("(100.00 ~ 80.00)"));

    // A remembered category of a lost book gives the default book's.
    category(13, 4242, 0);
    // The key ends in the bill type, so a fall and a rise each remember a category of their own.
    // Book 4242 has no row.
    KV::saveUserInt(QStringLiteral("asset_diff_last_cate_0"), 13);
    AssetDiffPresenterImpl lostBook(100, 80);
    ASSERT_TRUE(lostBook._loadInitData());
    EXPECT_EQ(lostBook.category()->id.value_or(0), 12);

    // No default income category: none.
    AssetDiffPresenterImpl raised(100, 150);
    // The categories stored so far are all of type 0, and a rise needs type 1, so the load reports
    // failure.
    EXPECT_FALSE(raised._loadInitData());
}

// Confirming does two things: it builds the answer and stores category and mark for the next
// visit, which a second presenter then starts from.
TEST_F(AssetDiffPresenterTest, AnswerRemembersAndDropsAnEmptyRemark) {
    const Category chosen = category(21, -1, 1);
    AssetDiffPresenterImpl presenter(100, 150);
    presenter.setCategory(chosen);
    EXPECT_TRUE(presenter.setBillFlag(true, 1));
    // The return value tells whether something changed, so setting the same mark again gives
    // false.
    EXPECT_FALSE(presenter.setBillFlag(true, 1));
    const AssetDiffParams params = presenter._confirmResult(QStringLiteral("   "));
    // A remark of spaces only is left out of the JSON altogether and not sent as an empty text.
    EXPECT_EQ(params.toJson(), Json::parse(R"({"cateid":21,"billflag":1})"));
    EXPECT_EQ(KV::getUserInt(QStringLiteral("asset_diff_last_cate_1"), -1), 21);
    EXPECT_EQ(KV::getUserInt(QLatin1String(AssetDiffPresenterImpl::kLastBillFlagKey), 0), 1);
    AssetDiffPresenterImpl again(100, 150);
    ASSERT_TRUE(again._loadInitData());
    EXPECT_EQ(again.category()->id.value_or(0), 21);
    // A pick after switching the sheet's book carries that book; a pick
    // without one keeps the page's.
    const Book other(77, QStringLiteral("u1"));
    again.setCategory(chosen, other);
    EXPECT_EQ(again.book()->bookId, 77);
    again.setCategory(chosen, std::nullopt);
    EXPECT_EQ(again.book()->bookId, 77);
    // Marks switched off: no flags.
    EXPECT_TRUE(again.setBillFlag(false, 3));
    // The 3 passed along is ignored once marks are off.
    EXPECT_EQ(again.billFlag(), 0);
    EXPECT_FALSE(again.billFlagOpen());
}

}  // namespace
