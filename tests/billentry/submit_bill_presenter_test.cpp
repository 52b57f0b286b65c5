/*
 * Drives SubmitBillPresenterImpl through the whole life of the bill form: opening, picking
 * accounts and categories, typing, saving and saving again. A recording view stands in for the
 * page, while the keypad and the database access are the real classes, so a save can be checked in
 * the stored bill, the account balances, the events and the toasts. The fixture's open() builds
 * form and keypad in the order the presenter needs. Many tests then set the form's state directly,
 * to reach a rule without going through every tap.
 */
#include "billentry/submit_bill_presenter_impl.h"

#include <gtest/gtest.h>

#include <functional>

#include "billentry/bill_entry_fixture.h"
#include "billentry/calculate_panel_state.h"
#include "core/database/db_error.h"
#include "support/qt_printers.h"

using namespace billentrytest;

namespace {

// The page's widgets as the presenter sees them: what it was asked to do.
class RecordingEntryView : public SubmitBillContract::View {
public:
    void closePage() override { ++closed; }
    // Joins type and title into one text such as "1:Select Account", so one comparison covers both
    // arguments.
    void openAssetSheet(int billType, const QString& title) override { sheets.append(QStringLiteral("%1:%2").arg(billType).arg(title)); }
    void openCurrencyConvert(const std::optional<QString>&) override { ++currencyDialogs; }
    // Null until a test sets the panel, so the presenter also meets a page whose image panel does
    // not exist yet.
    IBillImagePanel* imagePanel() override { return panel; }
    int closed = 0;
    int currencyDialogs = 0;
    QStringList sheets;
    IBillImagePanel* panel = nullptr;
};

// An image panel whose list and upload state a test sets directly, so it can stop between "still
// uploading" and "ready".
class FakeImagePanel : public IBillImagePanel {
public:
    QList<BillImageItem> items() const override { return list; }
    bool isImagePrepared() const override { return prepared; }
    void clearImages() override { list.clear(); }
    QList<BillImageItem> list;
    bool prepared = true;
};

// Owns the view and the keypads, while each test owns the presenters it opens. The keypads call
// their presenter through a plain pointer, so a keypad must not be pressed once its presenter is
// gone.
class SubmitBillPresenterTest : public BillEntryFixture {
protected:
    // Opens the form as the page does (start, then the delayed fill), with
    // a keypad attached.
    std::unique_ptr<SubmitBillPresenterImpl> open(SubmitBillArgs args = {}) {
        // Made before the keypad, because the keypad's callbacks need the presenter's address.
        auto presenter = std::make_unique<SubmitBillPresenterImpl>(&view, std::move(args));
        // Each form gets its own keypad, and earlier ones are kept. A test can have two forms
        // open, and the first still holds a pointer to its keypad.
        _calculators.push_back(std::make_unique<CalculatePanelState>(CalculatePanelState::Inputs{
            [p = presenter.get()](bool again, double value) { return p->_onSave(again, value); },
            [p = presenter.get()](double value, const QString& text) { p->onCalculatorChange(value, text); }, true, 0}));
        calculator = _calculators.back().get();
        // Attached before initState and delayedFill, so the amounts filled in on opening also
        // reach the keypad text.
        presenter->setCalculator(calculator);
        // Replaces the push with a counter, so tests can tell a save that triggers one from a
        // refusal that must not.
        presenter->setPushForTests([this] { ++pushes; });
        presenter->initState();
        presenter->delayedFill();
        return presenter;
    }
    // Presses keys as a user would, so the text passes through the keypad's rules and its change
    // callback. It knows the digits, plus, minus and the point, and no other characters are
    // handled.
    void type(const QString& keys) {
        for (QChar c : keys) {
            if (c == u'+') calculator->_onCellCallback(CalculatePanelState::kPlus);
            else if (c == u'-') calculator->_onCellCallback(CalculatePanelState::kMinus);
            else if (c == u'.') calculator->_onCellCallback(CalculatePanelState::kPoint);
            else if (c == u'0') calculator->_onCellCallback(CalculatePanelState::kZero);
            else {
                const int d = c.digitValue();
                // The cells lie in rows of four, with three digits in each row. "1" gives cell 0,
                // "4" gives 3 / 3 * 4 + 0 = 4, and "9" gives 8 / 3 * 4 + 8 % 3 = 10.
                calculator->_onCellCallback((d - 1) / 3 * 4 + (d - 1) % 3);
            }
        }
    }
    // Writes the choice into the state without calling onCategorySelected, so a test can set a
    // category without asking for the account of that category's last bill.
    static void choose(SubmitBillPresenterImpl& p, const Category& c) { p.state().chooseCategory.select(c); }

    static QStringList billRows() {
        QStringList rows;
        for (const BillDao::Ptr& bill : BillDao().listAll()) rows.append(QString::number(bill->id));
        return rows;
    }

    RecordingEntryView view;
    // Moves to the newest keypad with each open(), so type() works on the form opened last.
    CalculatePanelState* calculator = nullptr;  // the keypad of the last form opened
    std::vector<std::unique_ptr<CalculatePanelState>> _calculators;
    int pushes = 0;
};

// Builds a bill in memory and writes nothing; a test that needs it in the database inserts it.
// Bill time and creation time differ, so a test can see which of them a copy keeps.
Bill storedBill(qint64 id, int type, double money, qint64 assetId = -1, double transfee = 0) {
    Bill b;
    b.id = id;
    b.userid = kUser;
    b.type = type;
    b.money = money;
    b.time = 1773000000;
    b.createtime = 1772000000;
    b.assetid = assetId;
    b.cateid = 11;
    b.bookId = -1;
    // The sign carries the meaning: above 0 is a fee, below 0 a coupon. With 0 the call is left
    // out.
    if (transfee != 0) b.setFeeOrCoupon(transfee);
    return b;
}

// --- opening ---------------------------------------------------------------

struct OpeningCase {
    const char* name;
    bool loggedIn;
    // A function instead of finished arguments, so that they are built inside the loop, after the
    // row's login state has been set.
    std::function<SubmitBillArgs()> args;
    QStringList tabs;
    int initialTab;
    int type;
    QString money;
    QString fee;
    QString coupon;
    qint64 time;  // seconds
};

// A stored amount is net, and the form shows the total again: 97 with a fee of 3 opens as 100.00,
// and 95 with a coupon of 5 also as 100.00. An edit keeps the bill's date. A copy takes the given
// bill time, or now if there is none.
TEST_F(SubmitBillPresenterTest, OpensEveryModeWithItsTabsTypeAmountsAndDate) {
    const qint64 now = kNowMs / 1000;
    const qint64 given = 1772900000;
    const OpeningCase cases[] = {
        {"new, logged out", false, [] { return SubmitBillArgs{}; }, {"Expense", "Income"}, 0, 0, "0.00", "0.00", "0.00", now},
        {"new income", true, [] { return SubmitBillArgs{.initType = 1}; }, {"Expense", "Income", "Transfer"}, 1, 1, "0.00", "0.00", "0.00", now},
        {"new transfer", true, [] { return SubmitBillArgs{.initType = 2, .transferInAssetId = 7}; }, {"Expense", "Income", "Transfer"}, 2, 2, "0.00", "0.00", "0.00", now},
        {"new repayment keeps type 3 on tab 0", true, [] { return SubmitBillArgs{.initType = 3}; }, {"Expense", "Income", "Transfer"}, 0, 3, "0.00", "0.00", "0.00", now},
        {"new transfer without assets", false, [] { return SubmitBillArgs{.initType = 2}; }, {"Expense", "Income"}, 0, 0, "0.00", "0.00", "0.00", now},
        {"new with a bill time", true, [] { return SubmitBillArgs{.billTime = QDateTime::fromSecsSinceEpoch(given)}; }, {"Expense", "Income", "Transfer"}, 0, 0, "0.00", "0.00", "0.00", given},
        {"edit reimbursable", true, [] { return SubmitBillArgs{.editBill = storedBill(1, 5, 40)}; }, {"Expense"}, 0, 5, "40.00", "0.00", "0.00", 1773000000},
        {"edit transfer with a fee", true, [] { Bill b = storedBill(1, 2, 97, -1, 3); return SubmitBillArgs{.editBill = b}; }, {"Transfer/Repayment"}, 0, 2, "100.00", "3.00", "0.00", 1773000000},
        {"edit spending with a coupon", true, [] { return SubmitBillArgs{.editBill = storedBill(1, 0, 95, -1, -5)}; }, {"Expense"}, 0, 0, "100.00", "0.00", "5.00", 1773000000},
        {"edit income", true, [] { return SubmitBillArgs{.editBill = storedBill(1, 1, 12.5)}; }, {"Income"}, 0, 1, "12.50", "0.00", "0.00", 1773000000},
        {"copy of a repayment is dated now", true, [] { return SubmitBillArgs{.editBill = storedBill(1, 3, 20), .isCopy = true}; }, {"Transfer/Repayment"}, 0, 3, "20.00", "0.00", "0.00", now},
        {"copy with a bill time", true, [] { return SubmitBillArgs{.billTime = QDateTime::fromSecsSinceEpoch(given), .editBill = storedBill(1, 0, 20), .isCopy = true}; }, {"Expense"}, 0, 0, "20.00", "0.00", "0.00", given},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs out before each row, because a login would otherwise carry over into the logged-out
        // rows, which have no transfer tab.
        AccountManager::resetForTests();
        if (c.loggedIn) login();
        auto p = open(c.args());
        // An ASSERT, since the titles are an optional that the next line reads.
        ASSERT_TRUE(p->tabTitles().has_value());
        EXPECT_EQ(*p->tabTitles(), c.tabs);
        EXPECT_EQ(p->initialTab(), c.initialTab);
        EXPECT_EQ(p->_getBillType(), c.type);
        EXPECT_EQ(p->state().money.value(), c.money);
        EXPECT_EQ(p->state().feeValue.value(), c.fee);
        EXPECT_EQ(p->state().couponValue.value(), c.coupon);
        // The keypad must show the same text as the state; otherwise the first key would continue
        // from another amount.
        EXPECT_EQ(calculator->text(), c.money);
        EXPECT_EQ(p->state().date.value().toSecsSinceEpoch(), c.time);
        // Both inputs start closed even when the bill has a fee or coupon, so the keypad works on
        // the total.
        EXPECT_FALSE(p->state().feeCheck.value());
        EXPECT_FALSE(p->state().couponCheck.value());
    }
}

TEST_F(SubmitBillPresenterTest, PagesBehindTheTabsFollowTheMode) {
    login();
    auto fresh = open();
    EXPECT_EQ(fresh->pageCategoryType(0), 0);
    EXPECT_EQ(fresh->pageCategoryType(1), 1);
    // The transfer page has no category type, so the presenter marks it with a constant of its
    // own.
    EXPECT_EQ(fresh->pageCategoryType(2), SubmitBillPresenterImpl::kTransferPage);
    fresh->_onPageChange(2);
    EXPECT_EQ(fresh->_getBillType(), 2);
    // The report from the transfer page: true makes type 2 a repayment, type 3, without leaving
    // the tab.
    fresh->onTransferKindChanged(true);
    EXPECT_EQ(fresh->_getBillType(), 3);
    fresh->_onPageChange(1);
    EXPECT_EQ(fresh->_getBillType(), 1);
    auto reimbursable = open({.editBill = storedBill(1, 5, 10)});
    // A reimbursable bill is type 5 but picks from the spending categories, so its page asks for
    // type 0.
    EXPECT_EQ(reimbursable->pageCategoryType(0), 0);
    auto transfer = open({.editBill = storedBill(1, 3, 10)});
    // An edited bill has a single tab. Page 0 is then the transfer page, and not page 2 as in a
    // new form.
    EXPECT_EQ(transfer->pageCategoryType(0), SubmitBillPresenterImpl::kTransferPage);
}

TEST_F(SubmitBillPresenterTest, EditingLoadsTheBillsAssetAndKeepsTheCallersBill) {
    login();
    storeAsset(5, 100);
    const Bill original = storedBill(1, 0, 30, 5);
    const SubmitBillArgs args{.editBill = original};
    // Passed by copy, so the test can compare its own arguments with the stored bill after the
    // save.
    auto p = open(args);
    ASSERT_TRUE(p->loadedAsset().has_value());
    EXPECT_EQ(p->loadedAsset()->assetId, 5);
    // The account is placed under spending, income and transfer alike, so a change of type within
    // the form still finds it.
    for (int type : {0, 1, 2}) EXPECT_EQ(p->state().outAsset.get(type)->assetId, 5) << type;
    choose(*p, category(11));
    // The blanks at both ends must be gone in the stored remark.
    p->state().remark.setValue(QStringLiteral("  lunch "));
    EXPECT_TRUE(p->_onSave(false));
    EXPECT_EQ(args.editBill->remark, std::nullopt);  // the caller's copy is untouched
    EXPECT_EQ(args.editBill->updatetime, 0);
    EXPECT_EQ(BillDao().findById(1)->remark, QStringLiteral("lunch"));
}

// --- asset rules ------------------------------------------------------------

TEST_F(SubmitBillPresenterTest, AssetRules) {
    // Runs through the account rules on one form, where each step builds on the one before. Assets
    // 5 and 7 are usable, 6 is hidden, and 9 belongs to another user.
    login();
    storeAsset(5, 100);
    storeAsset(6, 100, kUser, Asset::kStatusHidden);
    storeAsset(7, 100);
    const Asset stranger = storeAsset(9, 100, QStringLiteral("u2"));
    // Two earlier bills prepare the rule: category 11 was last paid from asset 5, category 12 from
    // the hidden asset 6.
    Bill last = storedBill(50, 0, 3, 5);
    last.cateid = 11;
    BillDao().insertOrReplace(last);
    Bill lastHidden = storedBill(51, 0, 3, 6);
    lastHidden.cateid = 12;
    BillDao().insertOrReplace(lastHidden);

    auto p = open();
    // The category's last bill chooses the asset; a hidden one clears it.
    p->onCategorySelected(category(11));
    EXPECT_EQ(p->_getChooseAsset()->assetId, 5);
    p->onCategorySelected(category(12));
    // Cleared and not left at 5: an account belonging to the previous category would be wrong for
    // the new one.
    EXPECT_FALSE(p->_getChooseAsset().has_value());
    // Another user's asset is refused and the form keeps its asset.
    p->onAssetPicked(asset(7, 100));
    p->onAssetPicked(stranger);
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Asset error!!!"));
    EXPECT_EQ(p->_getChooseAsset()->assetId, 7);
    // After a pick in the sheet, category picks leave the asset alone.
    p->onCategorySelected(category(11));
    EXPECT_EQ(p->_getChooseAsset()->assetId, 7);
    // Spending and reimbursable share an asset; an equal target is cleared.
    p->_onBillTypeChanged(5);
    EXPECT_EQ(p->_getChooseAsset()->assetId, 7);
    p->_onBillTypeChanged(2);
    // The target is set first and the same account picked as source second, so the newer choice
    // wins and the target is emptied.
    p->setTransferTarget(asset(5, 100));
    p->onAssetPicked(asset(5, 100));
    EXPECT_FALSE(p->state().inAsset.value().has_value());

    // A reimbursed bill cannot change its asset: the sheet does not open.
    Bill reimbursed = storedBill(60, 5, 10, 5);
    // The extra part is optional and has to exist before its fields are written.
    reimbursed.extra.emplace();
    // An entry in this map is what marks the bill as reimbursed.
    reimbursed.extra->bxs = BillAmountMap{{61, 10}};
    auto locked = open({.editBill = reimbursed});
    locked->_showChooseAssetSheet();
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("This bill has been reimbursed; its account cannot be changed for now"));
    EXPECT_TRUE(view.sheets.isEmpty());
    // Back on the first form and now as income: the sheet opens, so the lock belongs to the
    // reimbursed bill and not to the type.
    p->_onBillTypeChanged(1);
    p->_showChooseAssetSheet();
    EXPECT_EQ(view.sheets, QStringList{QStringLiteral("1:Select Account")});
}

// The initial account is used for types 0 and 1. For a transfer it is ignored, and an id that is
// not stored leaves the field empty without failing.
TEST_F(SubmitBillPresenterTest, InitialAssetOnlyForSpendingAndIncomeTypes) {
    login();
    storeAsset(5, 100);
    EXPECT_EQ(open({.initAssetId = 5})->_getChooseAsset()->assetId, 5);
    EXPECT_EQ(open({.initAssetId = 5, .initType = 1})->_getChooseAsset()->assetId, 5);
    EXPECT_FALSE(open({.initAssetId = 5, .initType = 2})->_getChooseAsset().has_value());
    EXPECT_FALSE(open({.initAssetId = 404})->_getChooseAsset().has_value());
}

// --- fee, coupon and the keypad --------------------------------------------

TEST_F(SubmitBillPresenterTest, FeeAndCouponInputsAreExclusiveAndKeepTheirTexts) {
    // One keypad serves the amount, the fee and the coupon in turn. The test follows which field
    // the typed digits reach.
    login();
    auto p = open();
    type(QStringLiteral("100"));
    // The check is set before the call, since _switchTransfee reacts to a check that has already
    // been flipped.
    p->state().feeCheck.setValue(true);
    p->_switchTransfee();
    // The keypad now holds the fee's text. Had it kept "100", the next digit would have been added
    // to the amount.
    EXPECT_EQ(calculator->text(), QStringLiteral("0.00"));
    type(QStringLiteral("3"));
    EXPECT_EQ(p->state().feeValue.value(), QStringLiteral("3"));
    p->state().couponCheck.setValue(true);
    p->_switchCoupon();
    EXPECT_FALSE(p->state().feeCheck.value());
    type(QStringLiteral("5"));
    EXPECT_EQ(p->state().couponValue.value(), QStringLiteral("5"));
    // After the change to the coupon the fee reads 0, so a bill does not end up with both.
    EXPECT_EQ(p->state().feeValue.value(), QStringLiteral("0"));
    EXPECT_EQ(p->state().money.value(), QStringLiteral("100"));
    // Income closes the inputs; the amounts stay.
    p->_onBillTypeChanged(1);
    EXPECT_FALSE(p->state().couponCheck.value());
    // Closing the inputs has to give the keypad its amount back, or the next key would change the
    // wrong field.
    EXPECT_EQ(calculator->text(), QStringLiteral("100"));
    EXPECT_EQ(p->state().couponValue.value(), QStringLiteral("5"));
    // Opening the image panel closes an open input too.
    p->state().feeCheck.setValue(true);
    p->_switchTransfee();
    // Opening the images takes the place of the fee input, so that only one of them is open at a
    // time.
    p->_switchImage();
    EXPECT_TRUE(p->state().imageCheck.value());
    EXPECT_FALSE(p->state().feeCheck.value());
    EXPECT_EQ(calculator->text(), QStringLiteral("100"));
}

TEST_F(SubmitBillPresenterTest, ImagePanelClosesOnlyWhenPrepared) {
    login();
    auto p = open();
    FakeImagePanel panel;
    panel.list = {BillImageItem{QStringLiteral("k1")}};
    // Opened while the view still returns no panel, which the presenter has to accept.
    p->_switchImage();
    view.panel = &panel;
    // While an upload runs, closing is refused and the form takes over no images, since the list
    // is not final yet.
    panel.prepared = false;
    p->_switchImage();
    EXPECT_TRUE(p->state().imageCheck.value());
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Image is still uploading"));
    EXPECT_TRUE(p->images().isEmpty());
    panel.prepared = true;
    p->_switchImage();
    EXPECT_FALSE(p->state().imageCheck.value());
    // The form collects the images from the panel when it closes, so they remain available for the
    // save.
    EXPECT_EQ(p->getFinalImages(), QStringList{QStringLiteral("k1")});
}

// --- refusals ---------------------------------------------------------------

struct RefusalCase {
    const char* name;
    int type;
    QString money;
    QString fee;
    QString coupon;
    // These three choose which picks are made, so each row leaves out just what its message
    // complains about.
    bool withCategory;
    bool withFrom;
    bool withTarget;
    bool sameTarget;
    QString toast;
};

// Each row reaches one refusal, and each must leave the database, the events and the push
// untouched. The limits are strict: 100.01 as a fee on 100 is refused, and a coupon of 11 on 10 as
// well.
TEST_F(SubmitBillPresenterTest, RefusedSavesShowTheirMessageAndWriteNothing) {
    const RefusalCase cases[] = {
        {"no amount", 0, "0", "0", "0", true, false, false, false, "Please enter an amount"},
        {"no transfer amount", 2, "0", "0", "0", false, true, true, false, "Please input transfer out amount"},
        {"no category", 0, "5", "0", "0", false, false, false, false, "Please choose a category"},
        {"fee above total", 2, "100", "100.01", "0", false, true, true, false, "Handling fee cannot exceed the total transfer-out amount"},
        {"coupon above total", 0, "10", "0", "11", true, false, false, false, "Coupon amount cannot be greater than total amount"},
        {"no transfer-out asset", 2, "5", "0", "0", false, false, true, false, "Please select the transfer-out account."},
        {"no transfer-in asset", 3, "5", "0", "0", false, true, false, false, "Please select the transfer-in account."},
        {"same asset", 2, "5", "0", "0", false, true, true, true, "Transfer in and transfer out assets cannot be the same"},
        {"unsupported type", 7, "5", "0", "0", true, false, false, false, "Unsupported bill type"},
    };
    login();
    storeAsset(5, 100);
    storeAsset(6, 100);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = open();
        // The type comes first, because an account pick is stored for the type the form has at
        // that moment.
        p->_onBillTypeChanged(c.type);
        p->state().money.setValue(c.money);
        p->state().feeValue.setValue(c.fee);
        p->state().couponValue.setValue(c.coupon);
        if (c.withCategory) choose(*p, category(11));
        if (c.withFrom) p->onAssetPicked(asset(5, 100));
        if (c.withTarget) p->setTransferTarget(asset(c.sameTarget ? 5 : 6, 100));
        // Puts the equal account in directly as the last step. Picking it the normal way clears
        // the target, and the save's own check for equal accounts would not be reached.
        if (c.sameTarget) p->state().outAsset.change(2, asset(5, 100));
        toasts.texts.clear();
        // The amounts above were set in the state, so the keypad gets the same text before its
        // save cell is pressed.
        calculator->setText(c.money);
        EXPECT_FALSE(calculator->_onCellCallback(CalculatePanelState::kSave));
        // A refused save returns false, and the keypad then keeps its text for the user to
        // correct.
        EXPECT_EQ(calculator->text(), c.money);
        // Exactly one toast: checking must stop at the first problem.
        EXPECT_EQ(toasts.texts, QStringList{c.toast});
        EXPECT_TRUE(billRows().isEmpty());
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(pushes, 0);
    }
}

// The edge of the fee limit. A fee of 100 on 100 is allowed: asset 5 pays 100 and falls to 0, and
// 100 - 100 = 0 reaches asset 6.
TEST_F(SubmitBillPresenterTest, FeeEqualToTheTotalIsAccepted) {
    login();
    storeAsset(5, 100);
    storeAsset(6, 0);
    auto p = open({.initType = 2});
    p->onAssetPicked(asset(5, 100));
    p->setTransferTarget(asset(6, 0));
    type(QStringLiteral("100"));
    // Set directly, so the keypad stays on the amount and the fee input stays closed.
    p->state().feeValue.setValue(QStringLiteral("100"));
    EXPECT_TRUE(p->_onSave(false));
    EXPECT_EQ(BillDao().listAll().first()->money, 0);
    EXPECT_EQ(balance(5), 0);
    EXPECT_EQ(balance(6), 0);
}

// --- saving and the balances -----------------------------------------------

struct BalanceCase {
    const char* name;
    // The starting balances of 100 already contain this bill, so an edit has to take its effect
    // back before applying the new one.
    std::optional<Bill> edit;  // stored first and edited
    int type;
    QString money;
    QString fee;
    QString coupon;
    qint64 asset;   // the chosen (spending) or transfer-out asset, -1 none
    qint64 target;  // the transfer target, -1 none
    double money5, money6, money7;  // the balances after the save
    // The stored amount is net: the total less the fee or coupon. A total of 100 with a fee of 3
    // is stored as 97.
    double billMoney;
    double transfee;
    // In the exact order of sending. Changed accounts come first, then the general refresh, then
    // the bill event.
    QStringList events;
};

Bill storedTransfer(qint64 id, double money, qint64 from, qint64 to, double transfee = 0) {
    Bill b = storedBill(id, Bill::kTypeTransfer, money);
    // The base helper sets a category, which a transfer does not carry here.
    b.cateid.reset();
    // Transfers name their accounts in fromid and targetid, while assetid stays at -1.
    b.fromid = from;
    b.targetid = to;
    if (transfee != 0) b.setFeeOrCoupon(transfee);
    return b;
}

// Editing 50 to 80 on one account gives 100 + 50 - 80 = 70. Moving it to another gives 150 on the
// old and 20 on the new. For a transfer changed from 30 to 40 with a new target, asset 5 gets 100
// + 30 - 40 = 90, asset 7 gets 140, and asset 6 returns to 70. An edit that changes nothing sends
// only the bill event.
TEST_F(SubmitBillPresenterTest, SavesMoveTheBalancesAndSendTheEventsInOrder) {
    // The start of a balance event; the account id and its new balance follow, as in "5=70".
    const QString d = QStringLiteral("asset.detail_change_single:");
    const QString r = QStringLiteral("asset.refresh_local");
    const QString add = QStringLiteral("bill.add");
    const QString edit = QStringLiteral("bill.edit");
    const BalanceCase cases[] = {
        {"spending with a coupon", std::nullopt, 0, "100", "0", "5", 5, -1, 5, 100, 100, 95, -5, {d + "5=5", r, add}},
        {"income", std::nullopt, 1, "20.5", "0", "0", 6, -1, 100, 120.5, 100, 20.5, 0, {d + "6=120.5", r, add}},
        {"spending without asset", std::nullopt, 0, "8", "0", "0", -1, -1, 100, 100, 100, 8, 0, {r, add}},
        {"transfer with a fee", std::nullopt, 2, "100", "3", "0", 5, 6, 0, 197, 100, 97, 3, {d + "5=0", d + "6=197", r, add}},
        {"transfer with a coupon", std::nullopt, 2, "100", "0", "3", 5, 6, 3, 200, 100, 97, -3, {d + "5=3", d + "6=200", r, add}},
        // The stored balances include the edited bill's effect already.
        {"edit A to A, 50 to 80", storedBill(1, 0, 50, 5), 0, "80", "0", "0", 5, -1, 70, 100, 100, 80, 0, {d + "5=70", r, edit}},
        {"edit A to A unchanged", storedBill(1, 0, 50, 5), 0, "50", "0", "0", 5, -1, 100, 100, 100, 50, 0, {edit}},
        {"edit coupon back to none", storedBill(1, 0, 95, 5, -5), 0, "100", "0", "0", 5, -1, 95, 100, 100, 100, 0, {d + "5=95", r, edit}},
        {"edit A to B", storedBill(1, 0, 50, 5), 0, "80", "0", "0", 6, -1, 150, 20, 100, 80, 0, {d + "5=150", d + "6=20", r, edit}},
        {"edit transfer A->B to A->C", storedTransfer(1, 30, 5, 6), 2, "40", "0", "0", 5, 7, 90, 70, 140, 40, 0, {d + "5=90", d + "7=140", d + "6=70", r, edit}},
        {"edit transfer with a gone target", storedTransfer(1, 30, 5, 404), 2, "30", "0", "0", 5, 7, 100, 100, 130, 30, 0, {d + "5=100", d + "7=130", r, edit}},
    };
    for (const BalanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from cleared global state, because balances, login and listeners of the
        // previous row would change its result.
        resetAll();
        KV::init();
        login();
        BillDao().deleteAll();
        storeAsset(5, 100);
        storeAsset(6, 100);
        storeAsset(7, 100);
        if (c.edit) BillDao().insertOrReplace(*c.edit);
        // Cleared after the setup, so the list holds only what opening and saving the form send.
        events.clear();
        listen();
        auto p = open(c.edit ? SubmitBillArgs{.editBill = c.edit} : SubmitBillArgs{.initType = c.type});
        if (c.type == 2) {
            // The picked object says balance 0 while the database says 100. The results start from
            // 100, so the save has to read the stored balance and not trust the picked copy.
            p->onAssetPicked(asset(c.asset, 0));
            p->setTransferTarget(asset(c.target, 0));
        } else {
            p->_onBillTypeChanged(c.type);
            // The category has to match the bill type: 21 is an income category and 11 a spending
            // one.
            choose(*p, category(c.type == 1 ? 21 : 11, c.type == 1 ? 1 : 0));
            p->onAssetPicked(c.asset > 0 ? std::optional<Asset>(asset(c.asset, 0)) : std::nullopt);
        }
        p->state().money.setValue(c.money);
        p->state().feeValue.setValue(c.fee);
        p->state().couponValue.setValue(c.coupon);
        EXPECT_TRUE(p->_onSave(false));
        EXPECT_EQ(balance(5), c.money5);
        EXPECT_EQ(balance(6), c.money6);
        EXPECT_EQ(balance(7), c.money7);
        const BillDao::List bills = BillDao().listAll();
        ASSERT_EQ(bills.size(), 1);
        EXPECT_EQ(bills.first()->money, c.billMoney);
        // A bill without fee or coupon may have no extra part, which counts as 0.
        EXPECT_EQ(bills.first()->extra ? bills.first()->extra->transfee : 0, c.transfee);
        EXPECT_EQ(bills.first()->status, Bill::kStatusChanged);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(pushes, 1);
        EXPECT_EQ(view.closed, 1);
        // View and counters belong to the fixture and not to the row, so they are set back by
        // hand.
        view.closed = 0;
        pushes = 0;
    }
}

// A repayment is a transfer with one more effect: it sets the card's last payment time to the
// bill's time. The card goes from -50 to 0.
TEST_F(SubmitBillPresenterTest, ARepaymentMovesTheCardsLastPayTime) {
    login();
    storeAsset(5, 100);
    Asset card = asset(6, -50);
    card.type = Asset::kTypeCredit;
    // An old value, so the test can tell a new time from one that was never touched.
    card.lastPayTime = 100;
    AssetDao().insertOrReplace(card);
    auto p = open({.initType = 3});
    p->onAssetPicked(asset(5, 100));
    p->setTransferTarget(card);
    p->state().money.setValue(QStringLiteral("50"));
    EXPECT_TRUE(p->_onSave(false));
    EXPECT_EQ(AssetDao().findById(6)->lastPayTime, kNowMs / 1000);
    EXPECT_EQ(balance(6), 0);
    EXPECT_EQ(BillDao().listAll().first()->type, 3);
}

// A reimbursed bill may still change its amount. Asset 5 moves by the difference only, 100 + 50 -
// 60 = 90, and asset 6 stays at 100 although the form names it.
TEST_F(SubmitBillPresenterTest, AReimbursedBillKeepsItsAssetButMovesByTheDifference) {
    login();
    storeAsset(5, 100);
    storeAsset(6, 100);
    Bill reimbursed = storedBill(1, 5, 50, 5);
    reimbursed.extra.emplace();
    reimbursed.extra->bxs = BillAmountMap{{61, 50}};
    BillDao().insertOrReplace(reimbursed);
    auto p = open({.editBill = reimbursed});
    choose(*p, category(11));
    p->state().outAsset.change(5, asset(6, 100));  // as if changed elsewhere: still locked
    p->state().money.setValue(QStringLiteral("60"));
    EXPECT_TRUE(p->_onSave(false));
    EXPECT_EQ(balance(5), 90);
    EXPECT_EQ(balance(6), 100);
    EXPECT_EQ(BillDao().findById(1)->assetid, 5);
}

// A copy takes over the content but not the reimbursement links, and counts as a new bill. Its
// full 50 is therefore taken from asset 5, and not a difference of 0 as in an unchanged edit.
TEST_F(SubmitBillPresenterTest, CopyGetsANewIdNoLinksAndIsAdded) {
    login();
    storeAsset(5, 100);
    Bill source = storedBill(1, 5, 50, 5);
    source.extra.emplace();
    source.extra->bxs = BillAmountMap{{61, 50}};
    source.extra->bxsid = 3;
    BillDao().insertOrReplace(source);
    auto p = open({.editBill = source, .isCopy = true});
    choose(*p, category(11));
    EXPECT_TRUE(p->_onSave(false));
    const BillDao::List bills = BillDao().listAll();
    ASSERT_EQ(bills.size(), 2);
    // The order of the list is not relied on: the copy is whichever bill does not have id 1.
    const BillDao::Ptr copy = bills.first()->id == 1 ? bills.last() : bills.first();
    EXPECT_NE(copy->id, 1);
    EXPECT_FALSE(copy->extra->bxs.has_value());
    EXPECT_LE(copy->extra->bxsid, 0);  // -1 is stored as "none"
    EXPECT_EQ(copy->time, kNowMs / 1000);
    // The creation time comes from the source bill, while the bill time is now.
    EXPECT_EQ(copy->createtime, 1772000000);
    EXPECT_EQ(copy->type, 5);
    EXPECT_EQ(balance(5), 50);
    EXPECT_EQ(events.last(), QStringLiteral("bill.add"));
}

// An edit may change between 0 and 5, and between 2 and 3. An income bill stays type 1 even if the
// form says 0.
TEST_F(SubmitBillPresenterTest, TypeRuleOfAnEdit) {
    login();
    struct {
        int from;
        int form;
        int stored;
    } const cases[] = {{0, 5, 5}, {5, 0, 0}, {1, 0, 1}, {2, 3, 3}, {3, 2, 2}};
    for (const auto& c : cases) {
        // Puts both types into one number: from 2 to 3 reads 23, and from 1 to 0 reads 10.
        SCOPED_TRACE(c.from * 10 + c.form);
        Bill bill = c.from >= 2 ? storedTransfer(1, 10, 5, 6) : storedBill(1, c.from, 10);
        // Needed for the repayment row, as storedTransfer makes a bill of type 2.
        bill.type = c.from;
        storeAsset(5, 100);
        storeAsset(6, 100);
        auto p = open({.editBill = bill});
        p->_onBillTypeChanged(c.form);
        choose(*p, category(11));
        // Both a spending and an income category are chosen, because the income row shows type 0
        // in the form but is saved as type 1.
        choose(*p, category(21, 1));
        if (c.from >= 2) {
            p->onAssetPicked(asset(5, 100));
            p->setTransferTarget(asset(6, 100));
        }
        ASSERT_TRUE(p->_onSave(false));
        EXPECT_EQ(BillDao().findById(1)->type, c.stored);
    }
}

// Saving again stores the bill but keeps the page open, clears amounts and remark, and keeps
// category and account for the next entry.
TEST_F(SubmitBillPresenterTest, SaveAgainClearsTheFormAndDatesTheNextBillOneSecondLater) {
    login();
    storeAsset(5, 100);
    auto p = open();
    choose(*p, category(11));
    p->onAssetPicked(asset(5, 100));
    type(QStringLiteral("12"));
    p->state().remark.setValue(QStringLiteral("first"));
    p->state().couponValue.setValue(QStringLiteral("2"));
    EXPECT_TRUE(calculator->_onCellCallback(CalculatePanelState::kSaveAgain));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Recorded"));
    // Plain "0" here, unlike the "0.00" of a newly opened form.
    EXPECT_EQ(calculator->text(), QStringLiteral("0"));
    EXPECT_EQ(p->state().money.value(), QStringLiteral("0"));
    EXPECT_EQ(p->state().couponValue.value(), QStringLiteral("0"));
    EXPECT_TRUE(p->state().remark.value().isEmpty());
    EXPECT_EQ(view.closed, 0);
    // Within 300 ms the save-again cell does nothing; later it saves.
    type(QStringLiteral("7"));
    // Time comes from the fixture's clock, so no real waiting is needed. 200 ms is within the
    // limit; the second step makes it 400 ms, which is past it.
    nowMs += 200;
    EXPECT_FALSE(calculator->_onCellCallback(CalculatePanelState::kSaveAgain));
    nowMs += 200;
    EXPECT_TRUE(calculator->_onCellCallback(CalculatePanelState::kSaveAgain));
    QList<Bill> bills;
    // Copies the bills out of their pointers, so they can be put in order of time below.
    for (const BillDao::Ptr& bill : BillDao().listAll()) bills.append(*bill);
    ASSERT_EQ(bills.size(), 2);
    if (bills[0].time > bills[1].time) std::swap(bills[0], bills[1]);
    // Only 400 ms have passed, so the extra second is added by the form and not by the clock. It
    // keeps two quick entries in order.
    EXPECT_EQ(bills[1].time, bills[0].time + 1);
    EXPECT_EQ(bills[0].money, 10);
    // The refused press lost nothing: the 7 typed before it is what the later press stores.
    EXPECT_EQ(bills[1].money, 7);
    EXPECT_EQ(bills[1].remark, std::nullopt);
    EXPECT_EQ(bills[1].cateid, 11);
    EXPECT_EQ(bills[1].assetid, 5);
    EXPECT_NE(bills[0].id, bills[1].id);
    // 12 less the coupon of 2 is 10, then 7 without a coupon: 100 - 10 - 7 = 83.
    EXPECT_EQ(balance(5), 83);
}

// The add event is sent while the first save is still running, so a listener that saves again
// reaches the presenter in the middle of its work.
TEST_F(SubmitBillPresenterTest, ASaveInProgressRefusesASecond) {
    login();
    auto p = open();
    choose(*p, category(11));
    p->state().money.setValue(QStringLiteral("4"));
    int nested = -1;
    EventBus::instance().addListener(EventNames::billAdd, EventBus::makeListener([&](const QVariant&) {
        // Tries only once. The check for -1 also keeps the listener from calling itself endlessly
        // if the inner save were to succeed.
        if (nested == -1) nested = p->_onSave(false) ? 1 : 0;
    }));
    EXPECT_TRUE(p->_onSave(false));
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(BillDao().listAll().size(), 1);
}

// A bill can be saved without an account. It has an empty user id and no asset, so no balance
// event comes before the refresh.
TEST_F(SubmitBillPresenterTest, LoggedOutSaveHasNoUserAndNoAsset) {
    auto p = open();
    choose(*p, category(11));
    p->state().money.setValue(QStringLiteral("9"));
    EXPECT_TRUE(p->_onSave(false));
    const BillDao::List bills = BillDao().listAll();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_TRUE(bills.first()->userid.isEmpty());
    EXPECT_EQ(bills.first()->assetid, -1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("asset.refresh_local"), QStringLiteral("bill.add")}));
}

// Bill and balances have to be written together or not at all. The test makes the write fail for a
// spending and for a transfer, then saves again on the same form.
TEST_F(SubmitBillPresenterTest, AFailedWriteLeavesNeitherBillNorAssetAndKeepsTheAmount) {
    login();
    storeAsset(5, 100);
    storeAsset(6, 100);
    for (int billType : {0, 2}) {
        SCOPED_TRACE(billType);
        auto p = open({.initType = billType});
        choose(*p, category(11));
        // The same picks are made for both types; a spending bill has no use for the target, and a
        // transfer none for the category.
        p->onAssetPicked(asset(5, 100));
        p->setTransferTarget(asset(6, 100));
        type(QStringLiteral("25"));
        // Throws from within the write, as a full disk would, so the error has to be caught and
        // turned into a toast.
        p->setWriteHookForTests([] { throw DbError(1, 1, QStringLiteral("disk full")); });
        toasts.texts.clear();
        EXPECT_FALSE(calculator->_onCellCallback(CalculatePanelState::kSave));
        // The amount stays on the keypad, so the user can try again without typing it anew.
        EXPECT_EQ(calculator->text(), QStringLiteral("25"));
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Save failed")});
        EXPECT_TRUE(billRows().isEmpty());
        EXPECT_EQ(balance(5), 100);
        EXPECT_EQ(balance(6), 100);
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(pushes, 0);
        EXPECT_EQ(view.closed, 0);
        // The next save writes the same amount.
        p->setWriteHookForTests({});
        // It also shows that the failed attempt ended properly: a save still marked as running
        // would refuse this one.
        EXPECT_TRUE(calculator->_onCellCallback(CalculatePanelState::kSave));
        EXPECT_EQ(BillDao().listAll().first()->money, 25);
        BillDao().deleteAll();
        // The successful save moved the balances, so both accounts go back to 100 for the next
        // type.
        storeAsset(5, 100);
        storeAsset(6, 100);
        events.clear();
        pushes = 0;
        view.closed = 0;
    }
}

TEST_F(SubmitBillPresenterTest, AnAssetOfAnotherUserIsRefusedAtTheSave) {
    login();
    storeAsset(9, 100, QStringLiteral("u2"));
    auto p = open();
    choose(*p, category(11));
    // Writes the foreign account straight into the state, past the check in onAssetPicked, so that
    // the save has to notice it by itself.
    p->state().outAsset.change(0, asset(9, 100, QStringLiteral("u2")));
    p->state().money.setValue(QStringLiteral("5"));
    EXPECT_FALSE(p->_onSave(false));
    EXPECT_EQ(toasts.texts.last(), QStringLiteral("Asset error!!!"));
    EXPECT_TRUE(billRows().isEmpty());
    EXPECT_EQ(balance(9), 100);
}

TEST_F(SubmitBillPresenterTest, AnEditKeepsItsOwnBookWhenItCannotBeLoaded) {
    login();
    Bill bill = storedBill(1, 0, 10);
    // No book with this id is stored by the test. The form must keep the number and not fall back
    // to another book, which would move the bill.
    bill.bookId = 77;
    BillDao().insertOrReplace(bill);
    auto p = open({.editBill = bill});
    EXPECT_EQ(p->formBookId(), 77);
    Category c = category(11);
    // The category is given the same book id as the bill.
    c.bookId = 77;
    choose(*p, c);
    EXPECT_TRUE(p->_onSave(false));
    EXPECT_EQ(BillDao().findById(1)->bookId, 77);
}

// --- the date chip -----------------------------------------------------------

// The chip's day words come from the catalog: English here, the same
// Chinese words as before in simplified Chinese.
TEST_F(SubmitBillPresenterTest, PrintDate) {
    // Builds local times from calendar fields, since the chip compares calendar days and not spans
    // of 24 hours.
    const auto at = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
    struct {
        const char* locale;
        QDateTime date;
        bool withTime;
        QString text;
    } const cases[] = {
        {"en", at(2026, 3, 10, 0, 0), false, QStringLiteral("Today")},
        {"en", at(2026, 3, 10, 23, 59), false, QStringLiteral("Today")},
        {"en", at(2026, 3, 9, 23, 59), false, QStringLiteral("-1Day")},
        {"en", at(2026, 3, 8, 0, 0), false, QStringLiteral("-2Days")},
        {"en", at(2026, 3, 7, 23, 59), false, QStringLiteral("03-07")},
        {"en", at(2026, 3, 11, 0, 0), false, QStringLiteral("03-11")},
        {"en", at(2025, 3, 7, 8, 0), false, QStringLiteral("2025-03-07")},
        {"en", at(2026, 3, 10, 9, 5), true, QStringLiteral("Today 09:05")},
        {"en", at(2025, 12, 31, 21, 30), true, QStringLiteral("2025-12-31 21:30")},
        {"zh_CN", at(2026, 3, 10, 9, 5), true, QStringLiteral("今天 09:05")},
        {"zh_CN", at(2026, 3, 9, 23, 59), false, QStringLiteral("昨天")},
        {"zh_CN", at(2026, 3, 8, 0, 0), false, QStringLiteral("前天")},
    };
    // Today is 10 March 2026 in this table. 23:59 on the 9th is already one day back, and 00:00 on
    // the 8th still counts as two. From the 7th on, and for the future, the date is shown, with
    // the year only if it is another one.
    for (const auto& c : cases) {
        const QString locale = QString::fromLatin1(c.locale);
        // The locale is global, so it is loaded for each row before the text is made.
        S::load(locale == u"en" ? AppLocale(locale) : AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
        EXPECT_EQ(SubmitBillPresenterImpl::printDate(c.date, c.withTime), c.text)
            << c.locale << " " << c.date.toString().toStdString();
    }
    // Puts English back, because later tests compare English texts.
    S::load(AppLocale(QStringLiteral("en")));
}

}  // namespace
