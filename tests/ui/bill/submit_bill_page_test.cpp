/*
 * Drives the bill entry page in a window by keys, clicks and input method text, and checks the
 * outcome in the amount line, the presenter state and the bills in the local database. The fixture
 * pins the money separators, keeps categories from being refreshed and stores a small category
 * tree both for the logged-out user and for u1. Tests normally open the page through openPage(),
 * which also runs the event loop, then type with type() or key() and read the result. The account,
 * the settings and the database are shared by the whole process, so resetEngine() clears them
 * before and after a test. Assets belong to u1, so tests that need one log in first.
 */
#include "ui/bill/submit_bill_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include "account/account_manager.h"
#include "bean/user.h"
#include "billentry/choose_category_presenter_impl.h"
#include "book/book_manager.h"
#include "core/config/local_configs.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/kv/kv.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "support/recording_toasts.h"
#include "support/test_home.h"
#include "utils/money_test_support.h"
#include "ui/base/app_pages.h"
#include "ui/bill/abs_bill_chip.h"
#include "ui/bill/calculate_panel.h"
#include "ui/bill/choose_category_page.h"
#include "ui/bill/widget/entry_fields.h"
#include "billentry/entry_chip_states.h"
#include "generated/l10n/s.h"
#include "ui/base/shell_fixture.h"
#include "utils/zt_money_formatter.h"

namespace {

const QString kPageUser = QStringLiteral("u1");

// The server is never asked: the trees come from the local table.
class QuietCategoryRefresher : public ICategoryRefresher {
public:
    // With no refresh ever due, the category page shows just what storeCategories() wrote, and
    // refresh() can leave its Done callback uncalled.
    bool needRefresh(qint64, int) override { return false; }
    void refresh(qint64, int, Done) override {}
};

class SubmitBillPageTest : public ShellFixture {
protected:
    void SetUp() override {
        // Start from a clean engine, since another test in the process may have left singletons or
        // an open database behind. KV is initialised right after, because resetEngine() has just
        // dropped it and the later steps build on it.
        resetEngine();
        KV::init();
        // Fixed separators keep expected texts such as "12345678.90" the same whatever the locale
        // of the machine.
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        // Set before a page can be opened, so that no presenter is made with the real refresher.
        ChooseCategoryPresenterImpl::setRefresherFactoryForTests([] { return std::make_shared<QuietCategoryRefresher>(); });
        ShellFixture::SetUp();
        storeCategories();
    }
    void TearDown() override {
        // The window goes first: its pages still hold presenters that use the singletons and the
        // database reset below.
        ShellFixture::TearDown();
        ChooseCategoryPresenterImpl::setRefresherFactoryForTests({});
        ZTMoneyFormatter::setForTests(QString(), QString());
        resetEngine();
    }
    // Drops the state the tests share through singletons. The database is closed and KV reset
    // last, after the managers and settings that may rest on them. Screenshots also calls this
    // between looks, and must then initialise KV again.
    static void resetEngine() {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        UserApiConfigs::resetForTests();
        LocalConfigs::resetForTests();
        EventBus::resetForTests();
        DBProvider::db().close();
        KV::resetForTests();
    }
    // The user has the same id that storeCategories() and storeAsset() write under, so after this
    // call the page finds the ids from 101 up instead of those from 1.
    static void login() {
        User user;
        user.id = kPageUser;
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
    }
    // A parent id above 0 makes a second-level category, while the default -1 makes a top-level
    // one. The sort value follows the id, so categories line up in the order of their ids, which
    // the arrow key tests count on.
    static Category cate(qint64 id, const QString& name, int type = 0, qint64 parent = -1) {
        Category c(name, type);
        c.id = id;
        c.bookId = -1;
        c.parentId = parent;
        c.level = parent > 0 ? 2 : 1;
        c.sort = int(id);
        return c;
    }
    // Stored for both the logged-out (empty) and the logged-in user.
    static void storeCategories() {
        // The ids differ by 100 between the two users, so that their rows do not collide. Logged
        // out, spending has 1 to 10 and income 50 to 52; for u1 they are 101 to 110 and 150 to
        // 152.
        for (const QString& user : {QString(), kPageUser}) {
            CategoryDao::List spend;
            const QStringList names{"Food", "Shopping", "Transport", "Home", "Fun", "Health", "Study", "Travel", "Gifts", "Pets"};
            for (int i = 0; i < names.size(); ++i) {
                Category c = cate(i + 1 + (user.isEmpty() ? 0 : 100), names[i]);
                c.userid = user;
                if (i == 0) {
                    // Only the first category gets children, numbered from its own id: 1 gives 11
                    // and 12, and 101 gives 1011 and 1012.
                    Category a = cate(c.id.value() * 10 + 1, QStringLiteral("Breakfast"), 0, *c.id);
                    Category b = cate(c.id.value() * 10 + 2, QStringLiteral("Lunch"), 0, *c.id);
                    a.userid = b.userid = user;
                    c.subList = QList<Category>{a, b};
                }
                spend.append(std::make_shared<Category>(c));
            }
            CategoryDao().saveNewList(user, spend, 0, true);
            CategoryDao::List income;
            for (int i = 0; i < 3; ++i) {
                Category c = cate(50 + i + (user.isEmpty() ? 0 : 100), QStringList{"Salary", "Bonus", "Interest"}[i], 1);
                c.userid = user;
                income.append(std::make_shared<Category>(c));
            }
            CategoryDao().saveNewList(user, income, 1, true);
        }
    }
    // The owner is fixed to kPageUser, so call login() before opening a page that should show the
    // asset.
    static Asset storeAsset(qint64 id, const QString& name, double money) {
        Asset a(kPageUser);
        a.assetId = id;
        a.name = name;
        a.money = money;
        AssetDao().insertOrReplace(a);
        return a;
    }
    // The flush lets the delayed work of opening finish, including the fill of the opening amount.
    // A test about that very moment has to call SubmitBillPage::open() itself.
    SubmitBillPage* openPage(SubmitBillArgs args = {}) {
        SubmitBillPage* page = SubmitBillPage::open(window.get(), std::move(args));
        flush();
        return page;
    }
    // Sends the press straight to the target, wherever the focus is, and without text, so it suits
    // command keys rather than typing. The target may be gone after the flush when the key closes
    // its page.
    void key(QWidget* target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(target, &press);
        flush();
    }
    // Keys go where the keyboard focus is, as in the running program.
    void type(const QString& text) {
        for (QChar c : text) {
            // Looked up again for each character, because a key may move the focus. Characters are
            // turned into Latin-1, so others must be sent another way, as the input method test
            // does.
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c.toLatin1());
        }
        flush();
    }

    TestHome home;
};

// Runs logged out, so the page offers the categories 1 to 10.
TEST_F(SubmitBillPageTest, ABillIsRecordedByKeyboardAlone) {
    SubmitBillPage* page = openPage();
    ASSERT_EQ(nav()->currentPage(), page);
    EXPECT_EQ(QApplication::focusWidget(), page);
    type(QStringLiteral("12.5"));
    EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("12.5"));
    // The arrows walk the categories: the first one is chosen at start.
    key(QApplication::focusWidget(), Qt::Key_Right);
    // Two steps to the right lead from category 1 over 2 to 3, the id the saved bill is checked
    // for below.
    key(QApplication::focusWidget(), Qt::Key_Right);
    // Tab goes on to the remark, which takes its keys (digits and the
    // space too); Enter gives them back.
    QTest::keyClick(page, Qt::Key_Tab);
    flush();
    EXPECT_EQ(QApplication::focusWidget(), page->remarkInput());
    type(QStringLiteral("bus 7"));
    key(page->remarkInput(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), page);
    // The 7 typed into the remark must not have reached the amount as well.
    EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("12.5"));
    // A held Enter saves exactly once.
    QPointer<SubmitBillPage> guard = page;
    // One real press followed by two auto-repeats, as a held key sends them. They go out without a
    // flush in between, so the page is still there to receive the repeats; it is deleted only once
    // the event loop runs.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(page, &enter);
    QApplication::sendEvent(page, &repeat);
    QApplication::sendEvent(page, &repeat);
    flush();
    const BillDao::List bills = BillDao().listAll();
    // A repeat that saved again would leave a second bill here.
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first()->money, 12.5);
    EXPECT_EQ(bills.first()->cateid, 3);
    EXPECT_EQ(bills.first()->remark, QStringLiteral("bus 7"));
    EXPECT_EQ(bills.first()->status, Bill::kStatusChanged);
    // The guard turns null when the page is deleted, which shows that saving closed it for good
    // and did not just cover it.
    EXPECT_TRUE(guard.isNull());
    EXPECT_NE(nav()->currentPage(), page);
}

// Keys typed while the page is opening, before its first turn of the
// event loop (a slow first open), reach the amount and stay there: the
// delayed fill of the opening amount does not wipe them.
TEST_F(SubmitBillPageTest, KeysTypedWhileThePageOpensAreKept) {
    // Opened without openPage(), whose flush would run the delayed fill before the keys arrive and
    // so miss the case.
    SubmitBillPage* page = SubmitBillPage::open(window.get(), {});
    for (const char c : {'4', '2'}) QTest::keyClick(page, c);
    flush();
    EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("42"));
    // Later keys go on from the early ones, so the calculator itself holds 42 and not only the
    // label.
    type(QStringLiteral("7"));
    EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("427"));
    // Without early keys the page opens on the empty amount as before.
    SubmitBillPage* second = openPage();
    EXPECT_EQ(second->moneyLabel()->text(), QStringLiteral("0.00"));
}

// Long amounts typed on the keyboard, then Enter: the money line shows every
// key taken, and a sum beyond 8 whole digits is refused with its message
// instead of being saved.
TEST_F(SubmitBillPageTest, LongAmountsAreShownWholeAndOversizedSumsRefused) {
    // The first sum is 199999999.98, nine whole digits, and is refused on Enter, while 99999999 +
    // 0.99 stays within eight and is saved. In 5+123456789 the ninth digit is dropped with a
    // message, which leaves 5 + 12345678 = 12345683. In the last case the minus would first have
    // to work out 100000000, so it is not taken, and Enter then refuses the same sum with the
    // second message.
    const struct {
        const char* typed;
        const char* shown;
        std::optional<double> saved;
        QStringList toasts;
    } cases[] = {
        {"99999999.99+99999999.99", "99999999.99+99999999.99", std::nullopt,
         {QStringLiteral("Entered amount is too large")}},
        {"99999999+.99", "99999999+0.99", 99999999.99, {}},
        {"12345678.9+1.1", "12345678.90+1.1", 12345680, {}},
        {"5+123456789", "5+12345678", 12345683, {QStringLiteral("Number length cannot exceed 8 digits")}},
        {"50000000+50000000-", "50000000+50000000", std::nullopt,
         {QStringLiteral("Number length cannot exceed 8 digits"), QStringLiteral("Entered amount is too large")}},
    };
    RecordingToastSink toasts;
    // The sink points at the recorder on this stack, so it is taken out again at the end, before
    // the recorder goes.
    ToastSink::install(&toasts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        toasts.texts.clear();
        // Bills of earlier cases stay in the database; remembering their ids lets the check below
        // look only at what this case added.
        QSet<qint64> before;
        for (const auto& bill : BillDao().listAll()) before.insert(bill->id);
        QPointer<SubmitBillPage> page = openPage();
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(page->moneyLabel()->text(), QString::fromLatin1(c.shown));
        key(page, Qt::Key_Return);
        BillDao::List bills = BillDao().listAll();
        bills.removeIf([&](const auto& bill) { return before.contains(bill->id); });
        if (c.saved) {
            ASSERT_EQ(bills.size(), 1);
            // The sum is compared exactly: 12345678.9 + 1.1 has to be stored as 12345680, with no
            // rounding remainder.
            EXPECT_EQ(bills.first()->money, *c.saved);
            EXPECT_TRUE(page.isNull());
        } else {
            EXPECT_TRUE(bills.isEmpty());
            // A refused sum must leave the page open with its text, so that the user can correct
            // it.
            ASSERT_FALSE(page.isNull());
            EXPECT_EQ(page->moneyLabel()->text(), QString::fromLatin1(c.shown));
            // Nothing has closed the refused page, so it is popped here to keep it from staying
            // under the page of the next case.
            nav()->pop();
            flush();
        }
        // Compares the whole list, so an extra message, a missing one or a different order fails
        // too.
        EXPECT_EQ(toasts.texts, c.toasts);
    }
    ToastSink::install(nullptr);
}

// Amounts typed on the main row of the keyboard, then Enter: the bill holds
// the amount meant in the locale, the comma key typing the decimal mark
// where it is one and the point grouping thousands there.
TEST_F(SubmitBillPageTest, TypedAmountsAreSavedAsMeantInEachLocale) {
    // In German the comma is the decimal mark and the point groups, so 1.234,56 means 1234.56. In
    // French the point key stands for the decimal mark and shows as a comma. In English the commas
    // group.
    const struct {
        const char* locale;
        const char* typed;
        const char* shown;
        double saved;
    } cases[] = {
        {"de_DE", "12,50", "12,50", 12.5},
        {"de_DE", "1.234,56", "1.234,56", 1234.56},
        {"fr_FR", "12.50", "12,50", 12.5},
        {"en_US", "1,234.56", "1,234.56", 1234.56},
    };
    qsizetype count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        // In place before the page opens, so that the opening amount and the typed keys follow the
        // same locale.
        ScopedSeparators separators{QLocale(QString::fromLatin1(c.locale))};
        SubmitBillPage* page = openPage();
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(page->moneyLabel()->text(), QString::fromUtf8(c.shown));
        key(page, Qt::Key_Return);
        QList<double> saved;
        for (const auto& bill : BillDao().listAll()) saved.append(bill->money);
        // Bills pile up over the cases, one for each. The count matters because 12.5 comes up
        // twice: in the French case the value alone would already be found from the first German
        // one.
        EXPECT_EQ(saved.size(), ++count);
        EXPECT_TRUE(saved.contains(c.saved));
    }
}

TEST_F(SubmitBillPageTest, IdeographicFullStopActsAsThePoint) {
    SubmitBillPage* page = openPage();
    type(QStringLiteral("3"));
    // An input method delivers this character as committed text, not as a key press, so it takes
    // another way into the page than type() does.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u3002"));
    QApplication::sendEvent(page, &commit);
    type(QStringLiteral("5"));
    // Checks the calculator's own text: the full stop must have become the decimal point there,
    // between the 3 and the 5.
    EXPECT_EQ(page->calculator()->state().text(), QStringLiteral("3.5"));
}

TEST_F(SubmitBillPageTest, SubcategoriesByArrowKeysAndTabsByPageKeys) {
    SubmitBillPage* page = openPage();
    ChooseCategoryPage* grid = page->categoryPage(0);
    ASSERT_NE(grid, nullptr);
    // Logged out, the page starts on the first spending category, 1, whose children are 11 and 12.
    EXPECT_EQ(grid->presenter().choice()->id, 1);
    // Down goes from a category into its children and then along them, 1 to 11 to 12; two steps up
    // lead back to the parent.
    key(page, Qt::Key_Down);
    EXPECT_EQ(grid->presenter().choice()->id, 11);
    key(page, Qt::Key_Down);
    EXPECT_EQ(grid->presenter().choice()->id, 12);
    key(page, Qt::Key_Up);
    key(page, Qt::Key_Up);
    EXPECT_EQ(grid->presenter().choice()->id, 1);
    // Page Down moves from spending to income. Bill type, visible tab and chosen category must
    // change together, or a bill could be saved under a category of the other type.
    key(page, Qt::Key_PageDown);
    EXPECT_EQ(page->presenter()._getBillType(), 1);
    EXPECT_EQ(page->pages()->currentIndex(), 1);
    EXPECT_EQ(page->categoryPage(1)->presenter().choice()->id, 50);
    // Taps on the grid pick too.
    EXPECT_TRUE(page->categoryPage(1)->grid()->tapCategory(52));
    EXPECT_EQ(page->categoryPage(1)->presenter().choice()->id, 52);
}

TEST_F(SubmitBillPageTest, TheCouponChipAtTheFarRightScrollsIntoView) {
    // The narrow window and the long asset name push the coupon chip past the right edge of the
    // row; with more room there would be nothing to scroll.
    openWindow(QSize(420, 800));
    login();
    storeAsset(5, QStringLiteral("A very long wallet name for the chip"), 100);
    SubmitBillPage* page = openPage({.initAssetId = 5});
    AbsBillChip* coupon = page->chip(QStringLiteral("coupon"));
    ASSERT_NE(coupon, nullptr);
    ASSERT_TRUE(coupon->isVisible());
    // Clicks 10 pixels from the chip's left edge, since its middle may lie outside the visible
    // part of the row.
    QTest::mouseClick(coupon, Qt::LeftButton, {}, QPoint(10, coupon->height() / 2));
    QScrollBar* bar = page->chipsRow()->horizontalScrollBar();
    // The row scrolls in an animation, which a loaded machine may draw out.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            flush();
            // The chip's position is counted from the start of the row's content, so the scroll
            // value is taken off before comparing its right edge with the visible width.
            return bar->value() > 0 &&
                   coupon->geometry().right() - bar->value() <= page->chipsRow()->viewport()->width();
        },
        5000))
        << "the row scrolls the coupon chip into view";
    // The click that scrolls the row must also have switched the coupon on.
    EXPECT_TRUE(page->presenter().state().couponCheck.value());
    EXPECT_GT(bar->value(), 0);
    EXPECT_LE(coupon->geometry().right() - bar->value(), page->chipsRow()->viewport()->width());
    EXPECT_EQ(page->calculator()->state().text(), QStringLiteral("0.00"));
}

// Escape and Alt+Left leave the page at once; with an amount typed they ask
// first, and only the confirmation drops it.
TEST_F(SubmitBillPageTest, TheBackKeysLeaveAtOnceButAskBeforeDroppingATypedAmount) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
    } backKeys[] = {{Qt::Key_Escape, Qt::NoModifier, "Escape"}, {Qt::Key_Left, Qt::AltModifier, "Alt+Left"}};
    // Finds a button by its translated text and skips hidden ones, so that a button not on screen
    // is never clicked.
    const auto findButton = [](QWidget* in, const QString& text) -> QPushButton* {
        for (QPushButton* b : in->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    };
    for (const auto& back : backKeys) {
        SCOPED_TRACE(back.name);
        // Taken before the page opens; coming back to this count shows that exactly the entry page
        // has left.
        const int pages = nav()->pageCount();
        QPointer<SubmitBillPage> page = openPage();
        key(QApplication::focusWidget(), back.key, back.modifiers);
        // The page may already be deleted or may only have stopped being the current one, so both
        // count as having left.
        EXPECT_TRUE(page.isNull() || nav()->currentPage() != page);
        EXPECT_EQ(nav()->pageCount(), pages);

        page = openPage();
        type(QStringLiteral("5"));
        key(QApplication::focusWidget(), back.key, back.modifiers);
        ASSERT_NE(topRoute(), nullptr);
        // The question lies in a route above the page, so the page below is still the navigator's
        // current one.
        EXPECT_EQ(nav()->currentPage(), page.data());
        shot(QStringLiteral("entry_back_asks"));
        QPushButton* cancel = findButton(topRoute(), S::current().common_cancel());
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        flush();
        EXPECT_EQ(topRoute(), nullptr);
        EXPECT_EQ(nav()->currentPage(), page.data());
        // Cancelling has to keep the typed amount, not just the page.
        EXPECT_EQ(page->moneyLabel()->text(), QStringLiteral("5"));
        // The same key must ask again after a cancel; this time the answer is to leave.
        key(QApplication::focusWidget(), back.key, back.modifiers);
        ASSERT_NE(topRoute(), nullptr);
        QPushButton* confirm = findButton(topRoute(), S::current().common_confirm());
        ASSERT_NE(confirm, nullptr);
        confirm->click();
        flush();
        EXPECT_EQ(topRoute(), nullptr);
        EXPECT_EQ(nav()->pageCount(), pages);
        // Leaving through the confirmation drops the amount: no bill may have been written on the
        // way out.
        EXPECT_TRUE(BillDao().listAll().isEmpty());
    }
}

// The remark keeps at most 500 characters; a key or a paste past them is
// refused with a short message, a paste that fits says nothing.
TEST_F(SubmitBillPageTest, ARemarkPastItsLimitIsRefusedWithAShortMessage) {
    RecordingToastSink toasts;
    ToastSink::install(&toasts);
    SubmitBillPage* page = openPage();
    EntryRemarkEdit* remark = page->remarkInput();
    const QString full(SubmitRemarkAndMoneyState::kRemarkMaxLength, QLatin1Char('a'));
    const struct {
        const char* name;
        QString before;
        // Run later, once the starting text is set and the field has the focus, so that a key or
        // paste meets the state its case describes.
        std::function<void()> act;
        int length;
        bool told;
    } cases[] = {
        {"a key past the limit", full, [&] { QTest::keyClick(remark, Qt::Key_B); }, 500, true},
        {"a paste past the limit", QString(495, QLatin1Char('a')),
         [&] {
             // Ten characters after 495 would make 505, so only the first five fit. The remark
             // ends at 500 and the message is shown.
             QGuiApplication::clipboard()->setText(QStringLiteral("0123456789"));
             remark->paste();
         },
         500, true},
        {"a paste that fits", QStringLiteral("bus"),
         [&] {
             // Two characters after the three of "bus" give 5, far below the limit, so no message
             // may come.
             QGuiApplication::clipboard()->setText(QStringLiteral(" 7"));
             remark->paste();
         },
         5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the message of the previous case, so that the silent case starts with an empty
        // list.
        toasts.texts.clear();
        remark->setText(c.before);
        remark->setFocus();
        flush();
        c.act();
        flush();
        EXPECT_EQ(remark->text().size(), c.length);
        EXPECT_EQ(toasts.texts, c.told ? QStringList{QStringLiteral("Remark cannot exceed 500 characters")} : QStringList());
    }
    ToastSink::install(nullptr);
}

TEST_F(SubmitBillPageTest, Screenshots) {
    for (const ShellLook& look : kShellLooks) {
        SCOPED_TRACE(look.name);
        openWindow(look.size);
        setDark(look.dark);
        // The engine starts over for each look, so bills and accounts of the last one do not carry
        // on. KV has to be back before login(), and the categories and assets are stored again
        // afterwards.
        resetEngine();
        KV::init();
        login();
        storeCategories();
        storeAsset(5, QStringLiteral("Wallet"), 320.5);
        storeAsset(6, QStringLiteral("Bank card"), 1800);
        SubmitBillPage* fresh = openPage({.initAssetId = 5});
        type(QStringLiteral("38.5"));
        shot(QStringLiteral("entry_new_%1").arg(QString::fromLatin1(look.name)));
        // The attachment panel covers the keypad while it is open.
        fresh->presenter()._switchImage();
        flush();
        EXPECT_NE(fresh->imagePanel(), nullptr);
        shot(QStringLiteral("entry_images_%1").arg(QString::fromLatin1(look.name)));
        nav()->pop();
        flush();

        Bill bill;
        bill.id = 77;
        bill.userid = kPageUser;
        bill.type = 0;
        bill.money = 95;
        bill.time = QDateTime(QDate::currentDate().addDays(-1), QTime(9, 30)).toSecsSinceEpoch();
        // Breakfast, the first child of category 101 in the tree of the logged-in user.
        bill.cateid = 1011;
        bill.assetid = 5;
        bill.remark = QStringLiteral("Coffee with Ann");
        // A negative value is a coupon, a positive one a fee. The bill holds 95 after a coupon of
        // 5, so the page must open on the full price: 95 + 5 = 100.00.
        bill.setFeeOrCoupon(-5);
        BillDao().insertOrReplace(bill);
        SubmitBillPage* edit = openPage({.editBill = bill});
        EXPECT_EQ(edit->moneyLabel()->text(), QStringLiteral("100.00"));
        shot(QStringLiteral("entry_edit_%1").arg(QString::fromLatin1(look.name)));
        nav()->pop();
        flush();

        SubmitBillPage* transfer = openPage({.initAssetId = 5, .initType = 2, .transferInAssetId = 6});
        type(QStringLiteral("200"));
        // The fee is switched on and then made the active field, so that the 2 typed next is meant
        // for the fee and not added to the 200.
        transfer->presenter().state().feeCheck.setValue(true);
        transfer->presenter()._switchTransfee();
        type(QStringLiteral("2"));
        QTest::qWait(350);  // the fee line slides in
        flush();
        shot(QStringLiteral("entry_transfer_%1").arg(QString::fromLatin1(look.name)));
        // Popped before the next look resets the engine, so that no open page is left working on a
        // closed database.
        nav()->pop();
        flush();
        static_cast<void>(fresh);
    }
}

}  // namespace
