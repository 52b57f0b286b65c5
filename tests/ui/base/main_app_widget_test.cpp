// The application view: the lock gate over the kept home page, quick open,
// the desktop shortcuts, and the check of the database file after start.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "core/eventbus/event_names.h"
#include "support/qt_printers.h"
#include "ui/auth/auth_panel_code.h"
#include "ui/auth/local_auth_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/main_app.h"
#include "ui/base/main_app_widget.h"
#include "ui/home/home_page.h"
#include "ui/base/overlay_route.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/widget/zt_dialog_react.h"

namespace {

// Each test builds its own window with start(), which fills in the raw pointers app, view and
// home. They are valid only while that window lives: after window.reset() they dangle until the
// next start(). A test that starts more than once resets the window first, because make_unique
// would otherwise build the new window while the old one still exists.
class MainAppWidgetTest : public AppShellFixture {
protected:
    // The window is a member of this class, so left alone it would outlive the base TearDown. It
    // is destroyed first, while what the base fixture set up is still there.
    void TearDown() override {
        window.reset();
        AppShellFixture::TearDown();
    }

    // The quick open setting and any lock must be stored before MainApp is made, if they are to
    // count from the start. Passing false writes nothing, so a true stored earlier stays in force.
    void start(bool quickOpen = false) {
        if (quickOpen) KV::saveUserBool(MainAppWidget::kQuickOpenKey, true);
        window = std::make_unique<MainWindow>();
        window->resize(1200, 700);
        window->show();
        window->toastLayer()->setAnimated(false);
        app = new MainApp(window.get());
        view = app->view();
        home = view->homePage();
        flush();
    }

    // The ASSERT leaves only this helper, not the calling test, which goes on after a failed save.
    void setLock(const QString& code) {
        ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, code));
    }

    // Needs the lock page to be up with its code panel. The keys go straight to the panel, so the
    // result does not depend on which widget has the focus.
    void typeCode(const QString& code) {
        auto* page = qobject_cast<LocalAuthPage*>(view->lockPage());
        ASSERT_NE(page, nullptr);
        QTest::keyClicks(page->panel(), code);
        flush();
    }

    // The clock moves between the two states, so exactly ms pass between leaving and coming back.
    void away(qint64 ms) {
        lifecycle.setState(LifecycleState::Inactive);
        now += ms;
        lifecycle.setState(LifecycleState::Resumed);
        flush();
    }

    Navigator* nav() const { return window->navigator(); }

    std::unique_ptr<MainWindow> window;
    MainApp* app = nullptr;
    MainAppWidget* view = nullptr;
    // The home page as start() found it. Tests compare it by pointer with view->homePage() to show
    // that locking and rebuilding keep the same widget.
    QWidget* home = nullptr;
};

TEST_F(MainAppWidgetTest, WithoutALockTheHomePageShowsAndQuickOpenFollows) {
    for (const bool quickOpen : {false, true}) {
        SCOPED_TRACE(quickOpen);
        // Written for both values, since start() with its default argument stores nothing.
        KV::saveUserBool(MainAppWidget::kQuickOpenKey, quickOpen);
        start();
        EXPECT_FALSE(view->isLocked());
        EXPECT_EQ(nav()->pageAt(0), view);
        EXPECT_NE(qobject_cast<HomePage*>(home), nullptr);
        // Quick open waits 250 ms: at 249 there is still one page, and one more millisecond brings
        // the second.
        advance(249);
        EXPECT_EQ(nav()->pageCount(), 1);
        advance(1);
        EXPECT_EQ(nav()->pageCount(), quickOpen ? 2 : 1);
        if (quickOpen) {
            EXPECT_EQ(topPlaceholder(nav()), QStringLiteral("SubmitBillPage"));
        }
        window.reset();
        flush();
    }
}

TEST_F(MainAppWidgetTest, LockCoversTheWindowFromTheStartUntilTheRightCode) {
    setLock(QStringLiteral("2580"));
    start(true);
    ASSERT_TRUE(view->isLocked());
    EXPECT_TRUE(view->lockPage()->isVisible());
    EXPECT_EQ(view->lockPage()->geometry(), nav()->rect());
    EXPECT_FALSE(nav()->underlayEnabled());
    // isEnabledTo() looks at the view and its parents below the window, so this holds even though
    // the window itself stays enabled.
    EXPECT_FALSE(view->isEnabledTo(window.get()));
    shot(window.get(), QStringLiteral("app_locked"));
    advance(1000);  // no quick open while locked
    EXPECT_EQ(nav()->pageCount(), 1);

    typeCode(QStringLiteral("1111"));
    EXPECT_TRUE(view->isLocked());
    EXPECT_TRUE(qobject_cast<AuthPanelCode*>(qobject_cast<LocalAuthPage*>(view->lockPage())->panel())->errorShown());
    // A wrong code must not count as an unlock, so the time still has its starting value of -1.
    EXPECT_EQ(view->lastAuthTime(), -1);
    shot(window.get(), QStringLiteral("app_locked_wrong_code"));

    typeCode(QStringLiteral("2580"));
    EXPECT_FALSE(view->isLocked());
    EXPECT_TRUE(nav()->underlayEnabled());
    EXPECT_EQ(view->homePage(), home);  // the same home page, never made again
    // The lock only held quick open back: the page still opens within 250 ms of the right code.
    advance(250);
    EXPECT_EQ(topPlaceholder(nav()), QStringLiteral("SubmitBillPage"));
}

TEST_F(MainAppWidgetTest, LockPageCoversTheWindowInEveryLook) {
    setLock(QStringLiteral("2580"));
    const struct {
        QSize size;
        bool dark;
        const char* name;
    } looks[] = {{QSize(1200, 700), false, "app_locked_desktop_light"},
                 {QSize(1200, 700), true, "app_locked_desktop_dark"},
                 {QSize(420, 800), false, "app_locked_narrow_light"},
                 {QSize(420, 800), true, "app_locked_narrow_dark"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        // The theme is set before the window is built and the size after it, because start()
        // always begins at 1200 by 700.
        system.setDark(look.dark);
        start();
        window->resize(look.size);
        flush();
        ASSERT_TRUE(view->isLocked());
        EXPECT_EQ(view->lockPage()->geometry(), nav()->rect());
        const QImage image = shot(window.get(), QString::fromLatin1(look.name));
        // The lock page's own cover (the card colour at 90 % over the page
        // colour), never the home page, in the corner.
        const QColor card = base::theme().cardColor;
        const QColor page = base::theme().scaffoldBackground;
        const QColor corner = image.pixelColor(5, 5);
        // Each channel is mixed by itself. With a card value of 255 and a page value of 245, 229.5
        // + 24.5 gives 254; the tolerance of 2 takes up rounding.
        EXPECT_NEAR(corner.red(), 0.9 * card.red() + 0.1 * page.red(), 2);
        EXPECT_NEAR(corner.green(), 0.9 * card.green() + 0.1 * page.green(), 2);
        EXPECT_NEAR(corner.blue(), 0.9 * card.blue() + 0.1 * page.blue(), 2);
        window.reset();
        flush();
    }
}

TEST_F(MainAppWidgetTest, ComingBackAfterMoreThanAMinuteLocksAgainOverOpenPages) {
    setLock(QStringLiteral("2580"));
    start();
    typeCode(QStringLiteral("2580"));
    ASSERT_FALSE(view->isLocked());
    app_pages::openBudget(view);
    flush();

    // Exactly 60000 ms does not lock, 61000 does. The absences are not added up either: after the
    // second one 90 seconds have passed since the code was typed, and the view is still open.
    const struct {
        qint64 awayMs;
        bool locked;
    } cases[] = {{30000, false}, {60000, false}, {61000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.awayMs);
        away(c.awayMs);
        EXPECT_EQ(view->isLocked(), c.locked);
    }
    // Over the page opened before, out of its reach.
    EXPECT_EQ(nav()->pageCount(), 2);
    EXPECT_FALSE(nav()->currentPage()->isEnabledTo(window.get()));
    // Locked, away briefly, then any rebuild: the lock stays until unlocked.
    away(10000);
    app->build();
    EXPECT_TRUE(view->isLocked());
    typeCode(QStringLiteral("2580"));
    EXPECT_FALSE(view->isLocked());
    EXPECT_TRUE(nav()->currentPage()->isEnabledTo(window.get()));
    EXPECT_EQ(view->homePage(), home);
}

TEST_F(MainAppWidgetTest, ThemeOrLanguageChangeAfterTwoMinutesLocks) {
    for (const bool byTheme : {true, false}) {
        SCOPED_TRACE(byTheme);
        setLock(QStringLiteral("2580"));
        start();
        typeCode(QStringLiteral("2580"));
        // There is no lifecycle change here, only rebuilds. The first comes 60000 ms after the
        // code and leaves the view open; by the second, 120000 ms have passed and it locks.
        now += 60000;
        app->build();
        EXPECT_FALSE(view->isLocked());
        now += 60000;
        if (byTheme) ThemeProvider::instance().setValue(ThemeHelper::kThemeDark);
        else LanguageProvider::instance().setValue(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
        flush();
        EXPECT_TRUE(view->isLocked());
        EXPECT_EQ(view->homePage(), home);
        window.reset();
        flush();
    }
}

TEST_F(MainAppWidgetTest, AccountChangeFollowsTheLockOfTheUserNowLoggedIn) {
    start();
    ASSERT_FALSE(view->isLocked());
    // Another user, with a lock of their own.
    KV::setLoginUserIdSource([] { return QStringLiteral("77"); });
    // Comes after the switch of user, so that the code is saved for user 77.
    setLock(QStringLiteral("7777"));
    LocalAuthKit::resetForTests();
    // Sent last, once the user and the lock are in place, since the view decides on the lock when
    // it hears of the change.
    EventBus::instance().sendEvent(EventNames::accountChange, true);
    flush();
    EXPECT_TRUE(view->isLocked());
    // Back to nobody logged in, who has no lock.
    KV::setLoginUserIdSource({});
    EventBus::instance().sendEvent(EventNames::accountChange, false);
    flush();
    EXPECT_FALSE(view->isLocked());
    EXPECT_EQ(view->homePage(), home);
}

TEST_F(MainAppWidgetTest, ShortcutActionsOpenTheirPages) {
    start();
    const struct {
        QString action;
        QString page;  // empty: nothing opens
    } cases[] = {
        {NativeMethodChannel::kActionAddSpend, QStringLiteral("SubmitBillPage")},
        {NativeMethodChannel::kActionAddIncome, QStringLiteral("SubmitBillPage initType=1")},
        {NativeMethodChannel::kActionStatics, QString()},  // logged out
        {QStringLiteral("com.varneltech.zelto.fltand.other"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        while (nav()->pageCount() > 1) nav()->pop();
        flush();
        // An unknown action still counts as a handled call and returns true. Only an unknown
        // method, as at the end of this test, returns false with an error text.
        EXPECT_TRUE(NativeMethodChannel::invoke(NativeMethodChannel::kClickShortcut, c.action));
        flush();
        EXPECT_EQ(nav()->pageCount(), c.page.isEmpty() ? 1 : 2);
        if (!c.page.isEmpty()) {
            EXPECT_EQ(topPlaceholder(nav()), c.page);
        }
    }
    // The toast comes from kActionStatics, which asks for a login instead of opening a page.
    EXPECT_EQ(window->toastLayer()->currentText(), S::current().login_check_not());
    QString error;
    EXPECT_FALSE(NativeMethodChannel::invoke(QStringLiteral("other"), NativeMethodChannel::kActionAddSpend, &error));
    EXPECT_EQ(error, QStringLiteral("Not implemented"));
}

TEST_F(MainAppWidgetTest, SoundDatabaseShowsNoDialog) {
    start();
    // The same waits after which a damaged file brings up its dialog, so the missing route means
    // the check found nothing.
    advance(0);
    advance(1500);
    EXPECT_EQ(nav()->topRoute(), nullptr);
}

TEST_F(MainAppWidgetTest, DamagedDatabaseOffersOnlyTheRepairWhichKeepsTheFileAside) {
    const QString path = DBProvider::getDataBaseFile();
    {
        // The inner block closes the file, so all its bytes are written before start() looks at
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("this is no database at all ").repeated(200));
    }
    start();
    advance(0);
    // The dialog is due at 1500 ms; one millisecond earlier there must be none.
    advance(1499);
    EXPECT_EQ(nav()->topRoute(), nullptr);
    advance(1);
    OverlayRoute* route = nav()->topRoute();
    ASSERT_NE(route, nullptr);
    auto* dialog = route->findChild<ZTDialogReact*>();
    ASSERT_NE(dialog, nullptr);
    // Without a cancel button, and with taps outside ignored, the repair is the one way on.
    EXPECT_EQ(dialog->cancelButton(), nullptr);
    ASSERT_NE(dialog->confirmButton(), nullptr);
    EXPECT_EQ(dialog->confirmButton()->text(), S::current().sqlite_file_malformed_fix());
    shot(window.get(), QStringLiteral("app_damaged_database"));
    // A tap outside does not close it.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
    flush();
    EXPECT_EQ(nav()->topRoute(), route);

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(nav()->topRoute(), nullptr);
    // The text is 27 bytes long, and 200 times that is 5400. The path may be empty or hold a new
    // file, but not the damaged one.
    EXPECT_FALSE(QFile::exists(path) && QFile(path).size() == 5400);
    const QStringList aside = QDir(profile.path()).entryList({QStringLiteral("*.damaged-*")});
    EXPECT_FALSE(aside.isEmpty());
}

}  // namespace
