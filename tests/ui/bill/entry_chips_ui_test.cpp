/*
 * Tests the bill entry page's chips, fee line, remark field and transfer cards, and the dialog
 * that edits a bill's flag bits. The page tests seed a user, categories and three accounts in a
 * test database, work the page by clicks and keys, and then read the stored bills and balances
 * back through the DAOs. The helpers share the fixture's window and overlay routes, so a sheet or
 * dialog left open changes what the next helper finds on top. The dialog tests use a server
 * fixture instead, recording the callback's results and inspecting the requests sent.
 */
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include "billentry/choose_category_presenter_impl.h"
#include "billentry/transfer_presenter_impl.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "ui/bill/abs_bill_chip.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/bill/calculate_panel.h"
#include "ui/bill/choose_category_page.h"
#include "ui/bill/submit_bill_page.h"
#include "ui/bill/subpage/transfer_page.h"
#include "ui/bill/widget/entry_chips.h"
#include "ui/bill/widget/entry_fields.h"
#include "ui/billflag/bill_flag_dialog.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_check_box.h"
#include "ui/widget/zt_dialog_react.h"
#include "utils/zt_money_formatter.h"

namespace {

const QString kChipsUser = QStringLiteral("u1");

// The dialog may be the route's panel itself or sit deeper inside the route, so both places are
// searched. A null route gives null, which lets callers pass topRoute() unchecked.
BillFlagDialog* flagDialogOf(OverlayRoute* route) {
    if (!route) return nullptr;
    if (auto* dialog = qobject_cast<BillFlagDialog*>(route->panel())) return dialog;
    return route->findChild<BillFlagDialog*>();
}

// Reports that the categories need no refresh, so the seeded ones stay as they are. Its refresh()
// does nothing and does not call Done, so code waiting for that callback would wait forever.
class ChipsQuietRefresher : public ICategoryRefresher {
public:
    bool needRefresh(qint64, int) override { return false; }
    void refresh(qint64, int, Done) override {}
};

// The entry page with a logged-in user whose coupon, reimbursable, tags and
// multi-currency switches are on, two accounts and a credit card.
class EntryChipsPageTest : public ShellFixture {
protected:
    void SetUp() override {
        // Clears the state of the singletons before KV is opened again, so that nothing from an
        // earlier test shows up in this one. The refresher factory has to be in place before a
        // page is opened.
        resetEngine();
        KV::init();
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        ChooseCategoryPresenterImpl::setRefresherFactoryForTests([] { return std::make_shared<ChipsQuietRefresher>(); });
        ShellFixture::SetUp();
        prepare();
    }
    void TearDown() override {
        // The window side is taken down first, while the singletons, database and KV are still
        // there; resetEngine() pulls those away last.
        ShellFixture::TearDown();
        ChooseCategoryPresenterImpl::setRefresherFactoryForTests({});
        ZTMoneyFormatter::setForTests(QString(), QString());
        resetEngine();
    }
    // Also called in the middle of a test by Screenshots. Afterwards KV::init() and prepare() must
    // run again before a page is opened, since the login, the switches and the database connection
    // are gone.
    static void resetEngine() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }
    static void prepare() {
        User user;
        user.id = kChipsUser;
        user.time = 1600000000;  // an early user: coupons on
        // Login comes first, as the switches, categories and assets below belong to this user. A
        // failing ASSERT in a helper leaves only the helper, so the test that called it still runs
        // on.
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        for (const char* key : {"baoxiaoon", "tagon", "mcurrency"}) UserApiConfigs::updateUserSwitch(QString::fromLatin1(key), 1);
        CategoryDao::List spend;
        for (int i = 0; i < 6; ++i) {
            // Gives six first-level spending categories with ids 101 to 106, sorted in list order;
            // the one income category below has id 150.
            Category c(QStringList{"Food", "Shopping", "Transport", "Home", "Fun", "Health"}[i], 0);
            c.id = 101 + i;
            c.bookId = -1;
            c.userid = kChipsUser;
            c.level = 1;
            c.sort = i;
            spend.append(std::make_shared<Category>(c));
        }
        CategoryDao().saveNewList(kChipsUser, spend, 0, true);
        CategoryDao::List income;
        Category salary(QStringLiteral("Salary"), 1);
        salary.id = 150;
        salary.bookId = -1;
        salary.userid = kChipsUser;
        salary.level = 1;
        income.append(std::make_shared<Category>(salary));
        CategoryDao().saveNewList(kChipsUser, income, 1, true);
        storeAsset(5, QStringLiteral("Wallet"), 320.5);
        storeAsset(6, QStringLiteral("Bank card"), 1800);
        // A card's debt is a negative balance: -450 means 450 owed, and a repayment moves it
        // towards zero.
        storeAsset(7, QStringLiteral("Credit card"), -450, Asset::kTypeCredit);
    }
    static Asset storeAsset(qint64 id, const QString& name, double money, int type = Asset::kTypeMoney) {
        Asset a(kChipsUser);
        a.assetId = id;
        a.name = name;
        a.money = money;
        a.type = type;
        a.sort = int(id);
        AssetDao().insertOrReplace(a);
        return a;
    }
    SubmitBillPage* openPage(SubmitBillArgs args = {}) {
        SubmitBillPage* page = SubmitBillPage::open(window.get(), std::move(args));
        flush();
        return page;
    }
    // Sends each character to whichever widget has the focus at that moment, looked up afresh
    // because a key may move it. Tests call page->setFocus() first when the digits are meant for
    // the amount or the fee and not for a text field. Characters outside Latin-1 cannot be typed
    // this way.
    void type(const QString& text) {
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c.toLatin1());
        }
        flush();
    }
    // Sends Return straight to the page, whatever has the focus. sendEvent delivers at once and
    // does not take ownership, so the event can live on the stack.
    void enter(SubmitBillPage* page) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(page, &press);
        flush();
    }
    // Clicks near the top left corner by default. Widgets that react differently by position, such
    // as the coupon chip with its done mark, need an explicit point.
    void click(QWidget* widget, QPoint at = QPoint(10, 10)) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        flush();
    }
    // Picks the asset of the id in the open asset sheet.
    void pickAsset(qint64 id) {
        ASSERT_NE(topRoute(), nullptr);
        auto* sheet = qobject_cast<ChooseAssetSheetWidget*>(topRoute()->panel());
        if (!sheet) sheet = topRoute()->findChild<ChooseAssetSheetWidget*>();
        ASSERT_NE(sheet, nullptr);
        // The assets arrive asynchronously, so the rows are read only once loading has ended and
        // the list is not empty, with a limit of five seconds.
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->loading() && !sheet->items().isEmpty(); }, 5000))
            << "the asset sheet loads its assets";
        // The sheet may open on its mode choice, and the row lookup below needs the list mode.
        if (sheet->showChooseMode()) sheet->chooseMode(ChooseAssetPresenterImpl::kModeList);
        int row = -1;
        // Rows can lack an asset, hence the null check. The row stays -1 if the id is not listed,
        // which the assertion below catches before the tap.
        for (int r = 0; r < sheet->items().size(); ++r)
            if (sheet->items()[r].asset && sheet->items()[r].asset->assetId == id) row = r;
        ASSERT_GE(row, 0);
        sheet->tapItem(row);
        flush();
    }
    ZTDialogReact* topDialog() const { return topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr; }
    // The result follows the order of the names written here, not the layout on screen.
    // isVisibleTo(page) asks about the chip relative to the page, so it does not depend on the
    // window itself being shown.
    static QStringList shownChips(SubmitBillPage* page) {
        QStringList names;
        for (const char* name : {"asset", "book", "date", "baoxiao", "image", "fee", "coupon", "flag"})
            if (AbsBillChip* chip = page->chip(QString::fromLatin1(name)); chip && chip->isVisibleTo(page)) names << name;
        return names;
    }
    // Waits in real time and then polls the fee line until it is at rest: a line being shown must
    // reach progress 1, a line being hidden must have become invisible. With another page on top
    // only the fixed wait applies. Tests that expect no slide pass a short time.
    void settle(int ms = 350) {
        QTest::qWait(ms);
        // The fee line's 300 ms slide can end later on a loaded machine.
        if (auto* page = qobject_cast<SubmitBillPage*>(nav()->currentPage())) {
            SubmitTransFeeLayout* line = page->transFeeLayout();
            // Callers check what the slide left; a slide that never ends shows there.
            (void)QTest::qWaitFor(
                [line] {
                    const SubmitTransFeeLayoutState* slide = line->state();
                    return slide->isShowing() ? slide->progress() >= 1.0 : !line->isVisible();
                },
                5000);
        }
        flush();
    }

    TestHome home;
};

TEST_F(EntryChipsPageTest, WhichChipsEachTabShows) {
    SubmitBillPage* page = openPage({.initAssetId = 5});
    EXPECT_EQ(shownChips(page), (QStringList{"asset", "book", "date", "baoxiao", "image", "coupon", "flag"}));
    EXPECT_EQ(page->chip(QStringLiteral("asset"))->label(), QStringLiteral("Wallet CNY"));
    ASSERT_NE(page->remarkAndMoney()->currencyChip(), nullptr);
    EXPECT_EQ(page->remarkAndMoney()->currencyChip()->label(), QStringLiteral("CNY \u203A"));
    EXPECT_EQ(page->remarkAndMoney()->tagsChip()->label(), QStringLiteral(" # "));
    // The presenter and the visible page are switched by separate calls, and a test must make both
    // to match a change of tab.
    page->presenter()._onPageChange(1);
    page->showPage(1);
    flush();
    EXPECT_EQ(shownChips(page), (QStringList{"asset", "book", "date", "image", "flag"}));
    page->presenter()._onPageChange(2);
    page->showPage(2);
    flush();
    // A transfer has its own two account cards, so the asset chip goes and the fee chip appears;
    // reimbursement is offered for spending alone.
    EXPECT_EQ(shownChips(page), (QStringList{"book", "date", "image", "fee", "coupon", "flag"}));
}

TEST_F(EntryChipsPageTest, ASpendingWithACouponIsRecorded) {
    SubmitBillPage* page = openPage({.initAssetId = 5});
    type(QStringLiteral("20"));
    auto* coupon = qobject_cast<CouponChipWidget*>(page->chip(QStringLiteral("coupon")));
    ASSERT_NE(coupon, nullptr);
    click(coupon);
    // The first tap shows the tips and switches the coupon on.
    ASSERT_NE(topRoute(), nullptr);
    EXPECT_TRUE(qobject_cast<IndexTipsListSheet*>(topRoute()->panel()) || topRoute()->findChild<IndexTipsListSheet*>());
    topRoute()->close();
    flush();
    EXPECT_TRUE(page->presenter().state().couponCheck.value());
    EXPECT_FALSE(page->remarkAndMoney()->isVisible());
    settle();
    EXPECT_TRUE(page->transFeeLayout()->isVisible());
    // Brings the focus back to the page so that the next digit lands in the coupon line and not
    // elsewhere.
    page->setFocus();
    type(QStringLiteral("3"));
    EXPECT_EQ(page->transFeeLayout()->valueText()->text(), QStringLiteral("3"));
    // The coupon is taken off the typed amount: 20 - 3 = 17.
    EXPECT_EQ(page->transFeeLayout()->hintText()->text(), QStringLiteral("Actual Expense 17.00"));
    // The done mark closes the input; the chip shows the value.
    click(coupon, QPoint(coupon->width() - 10, coupon->height() / 2));
    EXPECT_FALSE(page->presenter().state().couponCheck.value());
    EXPECT_EQ(coupon->label(), QStringLiteral("Coupon(3.00)"));
    EXPECT_EQ(topRoute(), nullptr);  // no tips the second time
    settle();
    EXPECT_FALSE(page->transFeeLayout()->isVisible());
    EXPECT_TRUE(page->remarkAndMoney()->isVisible());
    enter(page);
    const BillDao::List bills = BillDao().listAll();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first()->money, 17);
    // The bill stores the reduced amount, and the coupon goes into the same field as a fee but
    // with a negative sign: 17 and -3 stand for a price of 20.
    EXPECT_EQ(bills.first()->extra->transfee, -3);
}

TEST_F(EntryChipsPageTest, AReimbursableSpendingIsRecorded) {
    SubmitBillPage* page = openPage({.initAssetId = 5});
    type(QStringLiteral("45"));
    auto* baoxiao = qobject_cast<SubmitBaoXaioWidget*>(page->chip(QStringLiteral("baoxiao")));
    ASSERT_NE(baoxiao, nullptr);
    click(baoxiao);
    // Reimbursable spending is bill type 5, while the page stays on the spending tab.
    EXPECT_EQ(page->presenter()._getBillType(), 5);
    EXPECT_TRUE(baoxiao->selected());
    EXPECT_EQ(baoxiao->accessibleName(), QStringLiteral("Reimb. Opened"));
    // The asset field keeps spending's asset.
    EXPECT_EQ(page->chip(QStringLiteral("asset"))->label(), QStringLiteral("Wallet CNY"));
    enter(page);
    const BillDao::List bills = BillDao().listAll();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first()->type, 5);
    EXPECT_EQ(bills.first()->money, 45);
}

TEST_F(EntryChipsPageTest, ARepaymentOfACreditCardWithAFeeIsRecorded) {
    // Starts on the transfer tab with asset 6 as the source; the target card still shows its
    // placeholder.
    SubmitBillPage* page = openPage({.initAssetId = 6, .initType = 2});
    ASSERT_NE(page->transferPage(), nullptr);
    settle(10);
    TransferPage* transfer = page->transferPage();
    EXPECT_EQ(transfer->outCard()->nameText(), QStringLiteral("Bank card"));
    EXPECT_EQ(transfer->inCard()->nameText(), QStringLiteral("Transfer To Account"));
    click(transfer->inCard());
    pickAsset(7);
    // A card as target: a repayment, with the tips once on this device.
    EXPECT_EQ(page->presenter()._getBillType(), 3);
    EXPECT_TRUE(transfer->huanKuanRow()->isVisible());
    EXPECT_TRUE(transfer->huanKuanSwitch()->value());
    ASSERT_NE(topDialog(), nullptr);
    topDialog()->confirmButton()->click();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    // The same asset on the other side is refused.
    click(transfer->outCard());
    // Asset 7 is already the target, so the pick must leave the source card at "Bank card".
    pickAsset(7);
    EXPECT_EQ(transfer->outCard()->nameText(), QStringLiteral("Bank card"));
    page->setFocus();
    type(QStringLiteral("300"));
    auto* fee = qobject_cast<FeeChipWidget*>(page->chip(QStringLiteral("fee")));
    ASSERT_NE(fee, nullptr);
    click(fee);
    page->setFocus();
    type(QStringLiteral("2"));
    // The fee comes out of the amount sent: 300 leaves the source and 300 - 2 = 298 arrives.
    EXPECT_EQ(page->transFeeLayout()->hintText()->text(), QStringLiteral("Actual transfer out 300.00, Transfer in 298.00"));
    enter(page);
    const BillDao::List bills = BillDao().listAll();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first()->type, 3);
    EXPECT_EQ(bills.first()->fromid, 6);
    EXPECT_EQ(bills.first()->targetid, 7);
    EXPECT_EQ(bills.first()->extra->transfee, 2);
    // The bank card drops by the full 300, from 1800 to 1500. The credit card receives 298, so
    // -450 becomes -152. The tolerance is there because balances are doubles.
    EXPECT_NEAR(AssetDao().findById(6)->money, 1500, 0.001);
    EXPECT_NEAR(AssetDao().findById(7)->money, -152, 0.001);
}

TEST_F(EntryChipsPageTest, ATransferIsRecordedAfterSwitchingTheAssetsAndTheRowOff) {
    SubmitBillPage* page = openPage({.initType = 2, .transferInAssetId = 5});
    settle(10);
    TransferPage* transfer = page->transferPage();
    click(transfer->outCard());
    pickAsset(7);
    // A credit card as the source is still a plain transfer, type 2. Only after the swap, with the
    // card as the target, does the type become 3.
    EXPECT_EQ(page->presenter()._getBillType(), 2);
    click(transfer->switchButton(), QPoint(22, 22));
    EXPECT_EQ(transfer->outCard()->nameText(), QStringLiteral("Wallet"));
    EXPECT_EQ(transfer->inCard()->nameText(), QStringLiteral("Credit card"));
    EXPECT_EQ(page->presenter()._getBillType(), 3);
    // The swap may raise the repayment tips, which would cover the row clicked next, so they are
    // confirmed if present.
    if (topDialog()) topDialog()->confirmButton()->click();
    flush();
    // Turning the row off makes it a plain transfer again although the target is still a credit
    // card, and the stored bill must keep that choice.
    click(transfer->huanKuanRow());
    EXPECT_EQ(page->presenter()._getBillType(), 2);
    EXPECT_FALSE(transfer->huanKuanSwitch()->value());
    page->setFocus();
    type(QStringLiteral("10"));
    enter(page);
    const BillDao::List bills = BillDao().listAll();
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first()->type, 2);
}

TEST_F(EntryChipsPageTest, TheRemarkTakesAtMost500CharactersAndGrowsToTwelveLines) {
    // The narrow window makes the 80 wide letters wrap, so the field has to grow beyond one line.
    openWindow(QSize(420, 800));
    SubmitBillPage* page = openPage();
    EntryRemarkEdit* remark = page->remarkInput();
    type(QStringLiteral("12+3"));
    EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("12+3"));
    const int oneLine = remark->height();
    click(remark);
    QTest::keyClicks(remark, QString(80, QLatin1Char('w')));
    flush();
    EXPECT_GT(remark->height(), oneLine);
    // Sets the text in one go, past the key handling, to show that the limit also cuts text that
    // was not typed: 520 characters become 500. The two keys sent later must then add nothing.
    remark->setPlainText(QString(520, QLatin1Char('a')));
    flush();
    EXPECT_EQ(remark->toPlainText().size(), 500);
    EXPECT_EQ(remark->shownLines(), 12);
    QTest::keyClicks(remark, QStringLiteral("zz"));
    EXPECT_EQ(remark->toPlainText().size(), 500);
    EXPECT_EQ(page->presenter().state().remark.value().size(), 500);
    // The height is bounded by twelve line spacings plus 40 pixels for the frame and margins, so
    // longer text cannot push the field further.
    EXPECT_LE(remark->height(), 12 * remark->fontMetrics().lineSpacing() + 40);
    // The coupon input hides the row but keeps its text.
    page->setFocus();
    // Switches the coupon on through the presenter instead of the chip, so no tips sheet opens
    // here.
    page->presenter().state().couponCheck.setValue(true);
    page->presenter()._switchCoupon();
    flush();
    EXPECT_FALSE(page->remarkAndMoney()->isVisible());
    EXPECT_EQ(remark->toPlainText().size(), 500);
}

TEST_F(EntryChipsPageTest, TheFlagChipOpensTheDialogAndTakesItsBits) {
    SubmitBillPage* page = openPage();
    click(page->chip(QStringLiteral("flag")));
    ASSERT_NE(topRoute(), nullptr);
    auto* dialog = flagDialogOf(topRoute());
    ASSERT_NE(dialog, nullptr);
    dialog->notBudgetBox()->tap();
    dialog->confirmButton()->click();
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    // The "not in budget" box is bit 2, and with no other box ticked the whole value is 2.
    EXPECT_EQ(page->presenter().state().billFlag.value(), 2);
    EXPECT_TRUE(page->chip(QStringLiteral("flag"))->isHighlighted());
}

TEST_F(EntryChipsPageTest, Screenshots) {
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        const QString name = QString::fromLatin1(look.name);
        openWindow(look.size);
        setDark(look.dark);
        // Each look starts from a newly seeded user, so amounts, switches and bills of the
        // previous look do not show in its pictures.
        resetEngine();
        KV::init();
        prepare();
        // Marks both tips as already seen; otherwise they would open over the page and end up in
        // the pictures.
        KV::saveUserBool(QStringLiteral("coupon_tips_show"), true);
        KV::saveSysBool(TransferPresenterImpl::kHuanKuanTipsKey, true);
        SubmitBillPage* page = openPage({.initAssetId = 5});
        type(QStringLiteral("12+3"));
        shot(QStringLiteral("chips_spend_%1").arg(name));
        click(page->chip(QStringLiteral("coupon")));
        page->setFocus();
        type(QStringLiteral("2"));
        settle();
        shot(QStringLiteral("chips_spend_coupon_%1").arg(name));
        // Closes the coupon input again, so that the following pictures show the ordinary row.
        page->presenter()._hideTransfeeLayout();
        settle();
        EXPECT_FALSE(page->transFeeLayout()->isVisible());
        click(page->chip(QStringLiteral("baoxiao")));
        shot(QStringLiteral("chips_baoxiao_%1").arg(name));
        page->presenter()._onPageChange(1);
        page->showPage(1);
        shot(QStringLiteral("chips_income_%1").arg(name));
        page->presenter()._onPageChange(2);
        page->showPage(2);
        settle(10);
        click(page->transferPage()->inCard());
        pickAsset(7);
        page->setFocus();
        // "12+3" has four characters, so six Backspaces clear whatever is left of it before 200 is
        // typed. They go to the page directly, not to the focused widget.
        for (int i = 0; i < 6; ++i) QTest::keyClick(page, Qt::Key_Backspace);
        type(QStringLiteral("200"));
        click(page->chip(QStringLiteral("fee")));
        page->setFocus();
        type(QStringLiteral("2"));
        settle();
        shot(QStringLiteral("transfer_repay_fee_%1").arg(name));
        click(page->chip(QStringLiteral("flag")));
        shot(QStringLiteral("bill_flag_%1").arg(name));
        // The dialog and then the page are removed, so the next round does not reset the engine
        // beneath an open entry page.
        topRoute()->close();
        nav()->pop();
        flush();
    }
}

// The flag dialog against zelto-server.
class BillFlagDialogTest : public ServerPickerFixture {
protected:
    // Returns the dialog on top, or null if none opened. Each answer of the dialog is appended to
    // results as the switch state and the flag bits.
    BillFlagDialog* open(int flag, int billType) {
        BillFlagDialog::show(nav(), flag, billType, [this](bool on, int bits) { results.append({on, bits}); });
        flush();
        return flagDialogOf(topRoute());
    }
    // Null while the flag dialog is on top, since the cast accepts only the question dialog; a
    // result thus shows that the question has opened above it.
    ZTDialogReact* alert() const {
        OverlayRoute* route = topRoute();
        return route ? qobject_cast<ZTDialogReact*>(route->panel()) : nullptr;
    }
    QList<std::pair<bool, int>> results;
};

TEST_F(BillFlagDialogTest, BoxesBitsAndConfirm) {
    BillFlagDialog* dialog = open(2, 1);
    ASSERT_NE(dialog, nullptr);
    // Income: no budget box; its bit goes back unchanged.
    EXPECT_EQ(dialog->notBudgetBox(), nullptr);
    EXPECT_FALSE(dialog->notCountBox()->checked());
    dialog->notCountBox()->tap();
    dialog->notCountBox()->tap();
    // Three taps on an unticked box leave it ticked. That adds bit 1 to the incoming 2, so the
    // callback gets 3.
    dialog->notCountBox()->tap();
    EXPECT_TRUE(dialog->notCountBox()->checked());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(results, (QList<std::pair<bool, int>>{{true, 3}}));
    EXPECT_EQ(dialog == nullptr, false);
}

TEST_F(BillFlagDialogTest, SwitchingOffAsksAndTellsTheServer) {
    struct Case {
        const char* name;
        // Confirming must stay the last case: it turns the feature off in UserApiConfigs, and the
        // other two expect it to be on still.
        int answer;  // 1 confirm, 2 cancel, 3 tap outside
    } cases[] = {{"cancel", 2}, {"dismiss", 3}, {"confirm", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        BillFlagDialog* dialog = open(1, 0);
        ASSERT_NE(dialog, nullptr);
        dialog->featureSwitch()->toggle();
        flush();
        ZTDialogReact* ask = alert();
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->cancelButton()->text(), S::current().common_cancel());
        if (c.answer == 1) QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        else if (c.answer == 2) QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
        else tapBarrier();
        flush();
        if (c.answer == 1) {
            EXPECT_EQ(topRoute(), nullptr);
            // Switching off reports no bits, even though the dialog was opened with flag 1.
            EXPECT_EQ(results, (QList<std::pair<bool, int>>{{false, 0}}));
            EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
            const QList<Json> sent = requestsTo("user/updateconfig", 1);
            ASSERT_EQ(sent.size(), 1);
            const Json form = sent.first().value("form", Json::object());
            EXPECT_EQ(form.value("uid", std::string()), "u1");
            // The form field "v" holds JSON as a string and is parsed a second time. The default
            // "null" parses to a JSON null, so a missing field fails the comparison instead of the
            // parsing.
            EXPECT_EQ(Json::parse(form.value("v", std::string("null"))), Json({{"billflag", false}}));
        } else {
            ASSERT_NE(topRoute(), nullptr);
            // After a refusal the same dialog must be on top again with its switch back on, and
            // the callback must not have run.
            EXPECT_EQ(flagDialogOf(topRoute()), dialog);
            EXPECT_TRUE(dialog->featureSwitch()->value());
            EXPECT_TRUE(UserApiConfigs::isBillFlagOpen());
            EXPECT_TRUE(results.isEmpty());
            topRoute()->close();
            flush();
        }
    }
    // One request in total over the three rounds shows that cancelling and tapping outside sent
    // nothing.
    EXPECT_EQ(requestsTo("user/updateconfig", 1).size(), 1);
}

}  // namespace
