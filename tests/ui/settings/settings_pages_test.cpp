// The settings screen in the window: the desktop layout and its pane, the
// list by the keyboard, the app lock with its attempt limit and its way
// out, the lock code setting, the labs, cross-platform and unsynced pages,
// and their looks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "bean/user.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_names.h"
#include "core/platform/url_launcher.h"
#include "bean/billlist/range_bill_lists.h"
#include "database/bill_dao.h"
#include "support/bill_fixtures.h"
#include "support/qt_printers.h"
#include "support/window_click.h"
#include "ui/auth/auth_panel_code.h"
#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/auth/local_auth_page.h"
#include "ui/auth/security_protect_option_sheet.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/base/fps_overlay.h"
#include "ui/base/language_applier.h"
#include "ui/base/language_choice_of.h"
#include "ui/base/main_app.h"
#include "ui/base/main_app_widget.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/base/overlay_route.h"
#include "ui/base/placeholder_page.h"
#include "ui/export/export_page.h"
#include "bean/billlist/range_bill_lists.h"
#include "ui/settings/crossplatform/cross_platform_page.h"
#include "ui/settings/labs_page.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/settings_page_content.h"
#include "ui/settings/un_sync_bill_list_page.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "home/home_switch_providers.h"
#include "imageupload/network_image_cache.h"
#include "ui/widget/network_pictures.h"
#include "ui/widget/option_item.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zt_app_bar.h"

namespace {

// Shared ground for the window tests: a real MainWindow over a freshly opened database, with link
// opening diverted to a fake. Input goes in through press(), typeDigits() or clickInWindow(), then
// flush() lets queued work finish and advance() moves the test clock, so that checks read a
// settled screen. The providers, caches and the launcher hook outlive a test, which is why
// TearDown() puts them back.
class SettingsPagesTest : public AppShellFixture {
protected:
    // The order matters: the base fixture first, then the database, then the books, and the window
    // last, so that it is built over data that is ready. An ASSERT that fails here leaves SetUp()
    // and the test body does not run.
    void SetUp() override {
        AppShellFixture::SetUp();
        ASSERT_NE(DBProvider::db().tryOpen().state, DbOpenStatus::State::Failed);
        BookManager::instance().init();
        // The hook gets the address of a member of this object, so TearDown() has to take it out
        // again before the object is destroyed.
        UrlLauncher::install(&launcher);
        window = std::make_unique<MainWindow>();
        window->resize(1200, 700);
        window->show();
        // Without animation a test can read the toast's text right after a flush.
        window->toastLayer()->setAnimated(false);
        flush();
    }
    void TearDown() override {
        // The window goes before the resets below, so that its pages are gone when the state they
        // read is cleared.
        window.reset();
        flush();
        // Pictures still loading end here, not after the application.
        NetworkPictures::resetForTests();
        NetworkImageCache::resetForTests();
        UrlLauncher::install(nullptr);
        UserApiConfigs::resetForTests();
        settingPageIndexProvider().resetForTests();
        AppShellFixture::TearDown();
    }
    Navigator* nav() const { return window->navigator(); }
    void resize(int w, int h) {
        window->resize(w, h);
        flush();
    }
    void setDark(bool dark) {
        SettingsPresenterImpl::setTheme(dark ? ThemeHelper::kThemeDark : ThemeHelper::kThemeWhite);
        flush();
    }
    // Logs in an email user whose token is built from the id, so "700001" gets "token-700001".
    // afterLogin() runs only once onPreLogin() has succeeded. A failing ASSERT returns from this
    // helper alone and the calling test goes on, logged out.
    static void login(const QString& id) {
        User u;
        u.id = id;
        u.name = QStringLiteral("Ann");
        u.platform = User::kPlatformEmail;
        u.time = 1700000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(u, QStringLiteral("token-") + id));
        AccountManager::instance().afterLogin();
        flush();
    }
    // Returns the pointer it was given, with its concrete type, so that a test can create a page,
    // push it and keep it in one expression.
    template <typename T>
    T* openPage(T* page) {
        gotoPage(nav(), page);
        flush();
        return page;
    }
    // Delivers key down and key up directly to the widget, whether or not it has the focus; a test
    // about focus passes QApplication::focusWidget(). sendEvent() is synchronous and does not take
    // ownership, so events on the stack are right here. Nothing is flushed: the caller does that
    // when it needs it.
    static void press(QWidget* w, Qt::Key key, const QString& text = QString(),
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(w, &up);
    }
    // Turns a digit into its key code by offset: for '7' digitValue() is 7, which gives Qt::Key_7
    // with the text "7". The string must hold digits only, as digitValue() is -1 for other
    // characters. The single flush comes after the last digit, so the digits arrive with no flush
    // between them.
    static void typeDigits(QWidget* w, const QString& digits) {
        for (const QChar c : digits) press(w, Qt::Key(Qt::Key_0 + c.digitValue()), QString(c));
        flush();
    }

    // Declared before the window: members are destroyed in reverse order, so the launcher outlasts
    // it.
    FakeUrlLauncher launcher;
    std::unique_ptr<MainWindow> window;
};

// Follows one SettingsPage through both layouts. shown() gives a SettingsPagePCDelegate at 1200
// wide and a SettingsPageContent at 900, so the pointer has to be fetched again after a resize
// that crosses the limit.
TEST_F(SettingsPagesTest, DesktopLayoutFillsItsPaneAndNarrowWindowsPush) {
    auto* page = openPage(new SettingsPage);
    auto* pc = qobject_cast<SettingsPagePCDelegate*>(page->shown());
    ASSERT_NE(pc, nullptr);
    // Until the short wait has passed the list is the empty titled page.
    EXPECT_FALSE(pc->content()->presenter().loaded());
    // Longer than the wait, so the rows exist before tapRow() asks for them.
    advance(250);
    ASSERT_TRUE(pc->content()->presenter().loaded());
    EXPECT_EQ(pc->rightPage(), nullptr);
    EXPECT_GE(pc->content()->width(), page->width() - 1);  // the whole width

    pc->content()->tapRow(QStringLiteral("export"));
    flush();
    EXPECT_NE(qobject_cast<ExportPage*>(pc->rightPage()), nullptr);
    // With a pane open the list keeps two fifths of the page: for a page 1200 wide that is 480,
    // give or take 24.
    EXPECT_NEAR(double(pc->content()->width()) / page->width(), 0.4, 0.02);
    pc->content()->tapRow(QStringLiteral("lab"));
    flush();
    EXPECT_NE(qobject_cast<LabsPage*>(pc->rightPage()), nullptr);
    // Opening two pages in the pane leaves the count at 2, because the pane swaps its page in
    // place. In the narrow list further down the same tap on "lab" pushes a page and the count
    // becomes 3.
    EXPECT_EQ(nav()->pageCount(), 2);
    // Logged out, import says why and leaves the pane as it was.
    pc->content()->tapRow(QStringLiteral("import"));
    flush();
    EXPECT_NE(qobject_cast<LabsPage*>(pc->rightPage()), nullptr);
    EXPECT_EQ(window->toastLayer()->currentText(),
              QStringLiteral("Unlogged-in users do not support import because the data source cannot be distinguished"));
    // The cross-platform card switches the pane too.
    pc->content()->findChild<QWidget*>(QStringLiteral("CrossPlatformWidget"))->setFocus();
    // The lookup is by object name and the cast is unchecked, so the widget with this name has to
    // be a ZTTapSurface.
    static_cast<ZTTapSurface*>(pc->content()->findChild<QWidget*>(QStringLiteral("CrossPlatformWidget")))->tap();
    flush();
    EXPECT_NE(qobject_cast<CrossPlatformPage*>(pc->rightPage()), nullptr);
    // In the pane the header's hints are one line each: one too long for its
    // card ends in an ellipsis and shows whole as the tooltip.
    flush();
    // Keeps the last visible hint for the resizing below. The ASSERT after the loop also makes
    // sure that the loop checked at least one label, since hidden ones are skipped.
    QLabel* shownHint = nullptr;
    for (QLabel* hint : pc->rightPage()->findChildren<QLabel*>(QStringLiteral("CrossPlatformHeaderHint"))) {
        if (!hint->isVisible()) continue;
        shownHint = hint;
        SCOPED_TRACE(hint->text().toStdString());
        EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), hint->contentsRect().width());
        // Holds in both directions: a shortened hint must have a tooltip, and a hint shown whole
        // must have none.
        EXPECT_EQ(hint->toolTip().isEmpty(), !hint->text().endsWith(QChar(0x2026)));
    }
    ASSERT_NE(shownHint, nullptr);
    // The full text sits in the tooltip while the hint is shortened and in the label otherwise, so
    // it is recovered here before the width changes.
    const QString whole = shownHint->toolTip().isEmpty() ? shownHint->text() : shownHint->toolTip();
    const QSize given = shownHint->size();
    // Half the width of the full text forces an ellipsis: a text 300 pixels wide gets 150. No
    // flush follows, so the label has to shorten its text during the resize itself.
    shownHint->resize(shownHint->fontMetrics().horizontalAdvance(whole) / 2, given.height());
    EXPECT_TRUE(shownHint->text().endsWith(QChar(0x2026))) << shownHint->text().toStdString();
    EXPECT_LE(shownHint->fontMetrics().horizontalAdvance(shownHint->text()), shownHint->contentsRect().width());
    EXPECT_EQ(shownHint->toolTip(), whole);
    // A little wider than the text, 308 for one of 300, so the whole hint must come back and the
    // tooltip must go.
    shownHint->resize(shownHint->fontMetrics().horizontalAdvance(whole) + 8, given.height());
    EXPECT_EQ(shownHint->text(), whole);
    EXPECT_TRUE(shownHint->toolTip().isEmpty());

    // Below 1100 the list alone, whose rows push their pages.
    resize(900, 700);
    auto* list = qobject_cast<SettingsPageContent*>(page->shown());
    ASSERT_NE(list, nullptr);
    advance(250);
    list->tapRow(QStringLiteral("lab"));
    flush();
    EXPECT_EQ(nav()->pageCount(), 3);
    EXPECT_NE(qobject_cast<LabsPage*>(nav()->currentPage()), nullptr);
    // A new opening of the desktop layout starts without a pane.
    nav()->pop();
    // The first pop took away the labs page and this one takes the settings page, so the one
    // opened below is a new object and not the old page widened again.
    nav()->pop();
    flush();
    resize(1200, 700);
    auto* again = openPage(new SettingsPage);
    EXPECT_EQ(qobject_cast<SettingsPagePCDelegate*>(again->shown())->rightPage(), nullptr);
}

// Switching the language from the open settings: its title and the page
// of its right-hand pane speak the new language at once, both ways.
TEST_F(SettingsPagesTest, SwitchingTheLanguageRetitlesTheOpenPage) {
    // The chosen language is shared by the whole process, so it is reset here and again at the
    // end, to keep one test's choice out of another.
    LanguageProvider::resetForTests();
    LanguageApplier applier;
    auto* page = openPage(new SettingsPage);
    auto* pc = qobject_cast<SettingsPagePCDelegate*>(page->shown());
    ASSERT_NE(pc, nullptr);
    // Collects the titles of the visible app bars under the delegate, which covers the list and
    // the pane together. The delegate is captured once and used after both switches, so a change
    // of language has to be taken up inside it and must not replace it.
    const auto titles = [pc] {
        QStringList out;
        for (ZTAppBar* bar : pc->findChildren<ZTAppBar*>())
            if (bar->isVisible() && bar->titleLabel()) out.append(bar->titleLabel()->text());
        return out;
    };
    EXPECT_TRUE(titles().contains(QStringLiteral("Settings")));
    advance(250);
    pc->content()->tapRow(QStringLiteral("lab"));
    flush();
    EXPECT_TRUE(titles().contains(S::current().labs_title()));

    const LanguageChoice* chinese = languageChoiceOf(QStringLiteral("zh"), QStringLiteral("CN"));
    const LanguageChoice* english = languageChoiceOf(QStringLiteral("en"));
    ASSERT_TRUE(chinese && english);
    ASSERT_TRUE(chooseLanguage(*chinese));
    flush();
    EXPECT_TRUE(titles().contains(QString::fromUtf8("设置·关于"))) << titles().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(qobject_cast<LabsPage*>(pc->rightPage()), nullptr);
    // S::current() is read anew here, so the expected title is the one of the language just chosen
    // and not the text checked before the switch.
    EXPECT_TRUE(titles().contains(S::current().labs_title()));
    EXPECT_FALSE(titles().contains(QStringLiteral("Settings")));
    // Qt's own dialogs speak it too.
    EXPECT_TRUE(applier.qtTranslationLoaded());
    // A lookup needs exactly the context and source text that Qt's own code uses, including the
    // ampersand of the shortcut.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QString::fromUtf8("文件名称(&N)："));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));

    ASSERT_TRUE(chooseLanguage(*english));
    flush();
    EXPECT_TRUE(titles().contains(QStringLiteral("Settings"))) << titles().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(titles().contains(QString::fromUtf8("设置·关于")));
    EXPECT_FALSE(applier.qtTranslationLoaded());
    // translate() returns the source text when no installed translator knows it, so a plain
    // "Cancel" shows that the Chinese translation was taken out again.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    LanguageProvider::resetForTests();
}

// A plain TEST, as the static name lookup is called without an applier or a window. Locales and
// files need not match one to one: zh_TW and zh_HK both lead to qtbase_zh_TW.
TEST(QtTranslationNameTest, EachInterfaceLanguageTakesQtsNearestTranslation) {
    const struct {
        AppLocale locale;
        const char* name;
    } cases[] = {
        {AppLocale(QStringLiteral("zh"), QStringLiteral("CN")), "qtbase_zh_CN"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("TW")), "qtbase_zh_TW"},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("HK")), "qtbase_zh_TW"},
        {AppLocale(QStringLiteral("en")), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageApplier::qtTranslationName(c.locale), QString::fromLatin1(c.name)) << c.locale.toString().toStdString();
}

TEST_F(SettingsPagesTest, ListByArrowsAndEnter) {
    resize(420, 800);
    auto* list = openPage(new SettingsPageContent(false));
    advance(250);
    QList<ZTListTile*> tiles = list->tiles();
    ASSERT_FALSE(tiles.isEmpty());
    tiles.first()->setFocus();
    flush();
    // The index doubles as the number of Down presses from the first tile: a row at index 5 needs
    // five. indexOf() gives -1 for a missing row and 0 would leave nothing to walk, so the ASSERT
    // below rules out both.
    const int target = list->tiles().indexOf(list->tileOf(QStringLiteral("billtimeon")));
    ASSERT_GT(target, 0);
    // The focus widget is fetched again for each press because the press before has moved the
    // focus.
    for (int i = 0; i < target; ++i) press(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), list->tileOf(QStringLiteral("billtimeon")));
    // Enter toggles the row and rebuilds the list, so rows are looked up by id from here on and
    // not kept as pointers.
    press(QApplication::focusWidget(), Qt::Key_Return);
    flush();
    EXPECT_TRUE(UserApiConfigs::isBillTimeOpen());
    // The row keeps the focus through the rebuild, and Up goes back.
    EXPECT_EQ(QApplication::focusWidget(), list->tileOf(QStringLiteral("billtimeon")));
    press(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), list->tileOf(QStringLiteral("billflag")));
    // The switch shows the new value.
    auto* sw = list->tileOf(QStringLiteral("billtimeon"))->findChild<ZTSwitchWidget*>();
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->value());
    // The device line tells the window's size.
    EXPECT_TRUE(list->deviceLine()->text().startsWith(QStringLiteral("DeviceInfo logic=420x800 pixel=")));
}

TEST_F(SettingsPagesTest, ASwitchToggledByMouseStaysUnderThePointer) {
    // This low window makes the list overflow. The checks on the scroll range below guard that,
    // because in a list that cannot scroll a jump would go unseen.
    resize(420, 500);
    auto* list = openPage(new SettingsPageContent(false));
    advance(250);
    flush();
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    flush();
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    // The lowest switch row that shows whole in the scrolled list.
    QWidget* viewport = list->scrollArea()->viewport();
    QString id;
    // The later match wins. "billtimeon" comes after "billflag" in the list, so when both are in
    // view the lower of the two is taken.
    for (const QString& candidate : {QStringLiteral("billflag"), QStringLiteral("billtimeon")}) {
        ZTListTile* tile = list->tileOf(candidate);
        if (!tile || !tile->findChild<ZTSwitchWidget*>()) continue;
        // The tile's rectangle is moved into viewport coordinates, so contains() is true just when
        // no edge of the row is cut off.
        const QRect shown(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
        if (viewport->rect().contains(shown)) id = candidate;
    }
    if (id.isEmpty()) {
        // None of them at the bottom: bring the time switch a little way down.
        list->scrollArea()->ensureWidgetVisible(list->tileOf(QStringLiteral("billtimeon")), 0, 0);
        flush();
        id = QStringLiteral("billtimeon");
    }
    // Read again instead of using the earlier value, since ensureWidgetVisible() may have moved
    // the bar.
    const int at = bar->value();
    ZTListTile* row = list->tileOf(id);
    // The value and the place are taken before the click, because the rebuild may put another tile
    // in this one's place.
    const bool was = row->findChild<ZTSwitchWidget*>()->value();
    const QPoint before = row->mapTo(window.get(), row->rect().center());
    clickInWindow(row);
    // At once, before any later event: the list has not moved.
    EXPECT_EQ(bar->value(), at);
    flush();
    EXPECT_EQ(bar->value(), at);
    // An unchanged scroll value alone would not prove enough: a row above with a new height would
    // still shift this one. So the centre of the row is compared in window coordinates too.
    ZTListTile* again = list->tileOf(id);
    EXPECT_NE(again->findChild<ZTSwitchWidget*>()->value(), was) << id.toStdString();
    EXPECT_EQ(again->mapTo(window.get(), again->rect().center()), before);
}

// The tag switch adds and removes the row under it: clicked on the switch
// itself in a list scrolled down, the list stays where it was and the
// switch under the pointer is still the tag switch, both ways, in the
// narrow list and in the desktop layout.
TEST_F(SettingsPagesTest, TheTagSwitchKeepsTheListWhereItWas) {
    login(QStringLiteral("700020"));
    for (const QSize size : {QSize(420, 560), QSize(1200, 560)}) {
        SCOPED_TRACE(size.width());
        resize(size.width(), size.height());
        auto* page = openPage(new SettingsPage);
        advance(250);
        flush();
        auto* list = qobject_cast<SettingsPageContent*>(page->shown());
        // In the wide layout shown() is the delegate, the cast above gives null, and the list is
        // taken from inside it.
        if (auto* pc = qobject_cast<SettingsPagePCDelegate*>(page->shown())) list = pc->content();
        ASSERT_NE(list, nullptr);
        QScrollBar* bar = list->scrollArea()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        // The tag row at the foot of the shown part of the list.
        bar->setValue(0);
        // From the top, ensureWidgetVisible() scrolls down just as far as it must, which leaves
        // the row at the lower edge. Coming from the end of the list it would stop at the upper
        // edge.
        list->scrollArea()->ensureWidgetVisible(list->tileOf(QStringLiteral("tagon")), 0, 0);
        flush();
        const int at = bar->value();
        ASSERT_GT(at, 0);
        // Two turns switch the tags one way and back, so the second window size starts from the
        // same setting as the first.
        for (int turn = 0; turn < 2; ++turn) {
            SCOPED_TRACE(turn);
            ZTListTile* row = list->tileOf(QStringLiteral("tagon"));
            ASSERT_NE(row, nullptr);
            auto* sw = row->findChild<ZTSwitchWidget*>();
            ASSERT_NE(sw, nullptr);
            const bool was = sw->value();
            // Taken before the click, to ask afterwards what lies under the same spot of the
            // window.
            const QPoint point = sw->mapTo(window.get(), sw->rect().center());
            clickInWindow(sw);
            flush();
            // The checks wait a little longer than the first flush, so that a late move of the
            // list is caught as well.
            advance(50);
            flush();
            EXPECT_EQ(bar->value(), at);
            EXPECT_EQ(UserApiConfigs::isTagEnabled(), !was);
            // childAt() gives the deepest widget at the point, which may be the switch or another
            // part inside the tile. isAncestorOf() does not count the tile itself, hence the
            // separate comparison below.
            QWidget* under = window->childAt(point);
            ZTListTile* again = list->tileOf(QStringLiteral("tagon"));
            ASSERT_NE(again, nullptr);
            EXPECT_TRUE(under && (under == again || again->isAncestorOf(under)))
                << (under ? under->objectName().toStdString() : std::string("nothing"));
            EXPECT_EQ(again->findChild<ZTSwitchWidget*>()->value(), !was);
            // The new switch has the focus the clicked one had.
            EXPECT_EQ(QApplication::focusWidget(), again->findChild<ZTSwitchWidget*>());
        }
        // Leaves the page, so that the next size opens a new one.
        nav()->pop();
        flush();
    }
}

// Takes one stored code through typing, wrong tries, the wait, two changes of the lock page's
// language and the unlocking. Several pages are made in turn over the same LocalAuthKit state,
// which shows what is kept outside the page.
TEST_F(SettingsPagesTest, LockPanelDigitsBackspaceAndTheAttemptLimit) {
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2580")));
    // Collects what the pages report. The callbacks hold it by reference, so it has to outlive
    // them; the last page is deleted at the end of the test for that reason.
    QList<bool> results;
    auto make = [&] {
        auto* page = new LocalAuthPage([&results](bool ok) { results.append(ok); }, window.get());
        page->setGeometry(window->rect());
        page->show();
        page->raise();
        flush();
        return page;
    };
    // The QPointer turns null when its page is deleted, but the panel is a bare pointer into that
    // page. It is fetched again after each new make().
    QPointer<LocalAuthPage> page = make();
    auto* panel = qobject_cast<AuthPanelCode*>(page->panel());
    ASSERT_NE(panel, nullptr);
    typeDigits(panel, QStringLiteral("12"));
    EXPECT_EQ(panel->typedCount(), 2);
    press(panel, Qt::Key_Backspace);
    EXPECT_EQ(panel->typedCount(), 1);
    press(panel, Qt::Key_Delete);
    press(panel, Qt::Key_Delete);  // nothing typed: nothing happens
    EXPECT_EQ(panel->typedCount(), 0);
    // Keypad keys and releases enter nothing; letters neither.
    press(panel, Qt::Key_5, QStringLiteral("5"), Qt::KeypadModifier);
    // Sent by hand, because press() would put a key-down before the release and the digit would
    // count.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QCoreApplication::sendEvent(panel, &release);
    press(panel, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(panel->typedCount(), 0);
    // The on-screen keys type too.
    panel->keys()[0]->click();
    EXPECT_EQ(panel->typedCount(), 1);
    panel->keys()[11]->click();  // delete
    EXPECT_EQ(panel->typedCount(), 0);

    // Wrong codes: cleared at once, the prompt turns red, no callback.
    typeDigits(panel, QStringLiteral("1111"));
    // The fourth digit starts the check by itself; no confirming key is pressed.
    EXPECT_EQ(panel->typedCount(), 0);
    EXPECT_TRUE(panel->errorShown());
    EXPECT_EQ(panel->promptLabel()->text(), QStringLiteral("Incorrect password, please try again"));
    EXPECT_TRUE(results.isEmpty());
    // With the one above these make five wrong codes, and by the fifth the wait of 30 seconds is
    // running.
    for (int i = 0; i < 4; ++i) typeDigits(panel, QStringLiteral("1111"));
    EXPECT_EQ(panel->promptLabel()->text(), QStringLiteral("Do not operate frequently (30 s)"));
    shot(window.get(), QStringLiteral("lock_throttled"));
    // While waiting no digit is taken, the right code neither.
    typeDigits(panel, QStringLiteral("2580"));
    EXPECT_EQ(panel->typedCount(), 0);
    // The empty count of digits would not prove it alone, since a wrong code clears them as well.
    // That no callback came shows that the right code was not accepted during the wait.
    EXPECT_TRUE(results.isEmpty());
    // The test clock counts milliseconds: 10000 are 10 seconds, and 30 less 10 leaves the 20 in
    // the prompt.
    advance(10000);
    EXPECT_EQ(panel->promptLabel()->text(), QStringLiteral("Do not operate frequently (20 s)"));

    // A restart of the lock page keeps the wait.
    delete page;
    // The old page is gone and no time has been advanced since, so the same 20 seconds must come
    // from what LocalAuthKit keeps.
    LocalAuthKit::init();
    page = make();
    panel = qobject_cast<AuthPanelCode*>(page->panel());
    EXPECT_EQ(panel->promptLabel()->text(), QStringLiteral("Do not operate frequently (20 s)"));
    // The wait is written in the interface's language.
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    delete page;
    // Built after S::load(), so that the prompt is written with the strings just loaded.
    page = make();
    panel = qobject_cast<AuthPanelCode*>(page->panel());
    EXPECT_EQ(panel->promptLabel()->text(), S::current().common_refresh_too_quick() + QStringLiteral("（20秒）"));
    // Back to English, as the prompts expected below are in English.
    S::load(AppLocale(QStringLiteral("en")));
    delete page;
    page = make();
    panel = qobject_cast<AuthPanelCode*>(page->panel());
    // Together with the 10 seconds before, this makes up the full 30. The prompt has to return by
    // itself, with no key pressed.
    advance(20000);
    EXPECT_EQ(panel->promptLabel()->text(), QStringLiteral("Please enter the security code to unlock"));
    typeDigits(panel, QStringLiteral("2580"));
    // One entry in the list: the five wrong codes reported nothing and the right one reported
    // once.
    EXPECT_EQ(results, QList<bool>{true});
    // A fifth digit after the right code is ignored.
    typeDigits(panel, QStringLiteral("1"));
    EXPECT_EQ(results, QList<bool>{true});
    // Success sets the count back, so the earlier mistakes do not bring the next wait closer.
    EXPECT_EQ(LocalAuthKit::failedAttempts(), 0);
    delete page;
}

TEST_F(SettingsPagesTest, ErrorSheetLogsOutAndClearsTheLock) {
    login(QStringLiteral("700001"));
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2580")));
    // The callback does nothing because this way out is judged by the state of LocalAuthKit and
    // AccountManager, not by a result.
    auto* page = new LocalAuthPage([](bool) {}, window.get());
    page->setGeometry(window->rect());
    page->show();
    flush();
    auto* panel = qobject_cast<AuthPanelCode*>(page->panel());
    typeDigits(panel, QStringLiteral("12"));
    panel->keys()[9]->click();  // the help key
    flush();
    auto* sheet = page->findChild<LocalAuthErrorSheet*>();
    ASSERT_NE(sheet, nullptr);
    shot(window.get(), QStringLiteral("lock_error_sheet_desktop"));
    // Close: back to the panel with its digits.
    sheet->findChild<QPushButton*>(QStringLiteral("AuthErrorClose"))->click();
    flush();
    // The sheet is a child of the lock page and is gone after the flush, so the old pointer is not
    // used again and the second opening is looked up anew.
    EXPECT_EQ(page->findChild<LocalAuthErrorSheet*>(), nullptr);
    EXPECT_EQ(panel->typedCount(), 2);
    panel->keys()[9]->click();
    flush();
    page->findChild<LocalAuthErrorSheet*>()->findChild<QPushButton*>(QStringLiteral("AuthErrorLogout"))->click();
    flush();
    // Logging out has to undo the lock type, the login and the stored code together. If the lock
    // stayed, the user would still face a code after logging out.
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    delete page;
}

// Whether any bill list of the window shows the bill.
bool settingsWindowShowsBill(QWidget* window, qint64 billId) {
    // Asks the models and not what is painted, so a bill in a list covered by the lock page counts
    // too. rowOfBill() is negative for a bill that the model does not hold.
    for (BillListView* list : window->findChildren<BillListView*>())
        if (list->billModel()->rowOfBill(billId) >= 0) return true;
    return false;
}

// The home is filled beneath the lock page while the user is still logged in, so logging out from
// there has to clear lists that were loaded already.
TEST_F(SettingsPagesTest, LogOutFromTheLockLeavesNoBillOfTheUserOnTheHome) {
    login(QStringLiteral("700010"));
    // The clock is in milliseconds and the bill's time in seconds, hence the division; taking off
    // 3600 dates the bill one hour back.
    Bill mine = fixtures::bill(4242, 0, 18.5, now / 1000 - 3600);
    // The bill must carry the id of the logged-in user, since the test is about what that user
    // leaves behind.
    mine.userid = QStringLiteral("700010");
    mine.status = Bill::kStatusSynced;
    BillDao().saveAll({std::make_shared<Bill>(mine)});
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2580")));
    auto* app = new MainApp(window.get());
    MainAppWidget* view = app->view();
    // Polls in steps of 100, at most 30 times or 3 seconds of test time, and stops once the bill
    // is there. If it does not come, the checks below fail and the test does not hang.
    for (int i = 0; i < 30 && !settingsWindowShowsBill(window.get(), 4242); ++i) advance(100);
    ASSERT_TRUE(view->isLocked());
    EXPECT_TRUE(settingsWindowShowsBill(window.get(), 4242));  // under the cover
    auto* lock = qobject_cast<LocalAuthPage*>(view->lockPage());
    ASSERT_NE(lock, nullptr);
    LocalAuthErrorSheet::open(lock->panel());
    flush();
    lock->findChild<QPushButton*>(QStringLiteral("AuthErrorLogout"))->click();
    // Waits until the lock is gone and the bill has left the lists, as the two need not happen in
    // the same step. The same limit of 3 seconds applies.
    for (int i = 0; i < 30 && (view->isLocked() || settingsWindowShowsBill(window.get(), 4242)); ++i) advance(100);
    EXPECT_FALSE(view->isLocked());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_FALSE(settingsWindowShowsBill(window.get(), 4242));
    shot(window.get(), QStringLiteral("home_after_lock_logout"));
}

// Walks the sheet through the states of the lock: not set, code set, not set again, then type 3.
// The counter follows the callback, which is expected once for a real change and not for a choice
// that leaves things as they are.
TEST_F(SettingsPagesTest, SettingTheCodeTwiceAndTurningItOff) {
    int changes = 0;
    SecurityProtectOptionSheet::open(nav(), [&changes] { ++changes; });
    flush();
    auto* sheet = window->findChild<SecurityProtectOptionSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->codeSwitch()->value());
    sheet->codeRow()->tap();
    flush();
    LocalAuthCodeSetWidget* set = sheet->codeSetWidget();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->_getTitle(), QStringLiteral("Step 1: Enter Password"));
    shot(window.get(), QStringLiteral("security_code_popup"));
    typeDigits(set, QStringLiteral("1234"));
    // The fourth digit ends the first entry and moves on to the second step without a confirming
    // key.
    EXPECT_EQ(set->step(), 2);
    EXPECT_EQ(set->_getTitle(), QStringLiteral("Step 2: Enter Password Again"));
    // One digit off: the confirmation is cleared, the first entry stays.
    for (const QString& d : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")})
        set->pad()->findChild<QPushButton*>(QStringLiteral("PinKey") + d)->click();
    EXPECT_TRUE(set->errorShown());
    EXPECT_EQ(set->step(), 2);
    EXPECT_EQ(set->typedCount(), 0);
    // Nothing is stored until both entries agree; a failed confirmation leaves the lock as it was.
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    // A wrong digit is taken back by the delete key or Backspace.
    ASSERT_NE(set->pad()->deleteKey(), nullptr);
    // Traced: 129 loses its 9 to the delete key and its 2 to Backspace, which leaves 1. Adding 234
    // gives 1234, which matches the first entry and completes the setup.
    typeDigits(set, QStringLiteral("129"));
    set->pad()->deleteKey()->click();
    EXPECT_EQ(set->typedCount(), 2);
    press(set, Qt::Key_Backspace);
    EXPECT_EQ(set->typedCount(), 1);
    typeDigits(set, QStringLiteral("234"));
    flush();
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_CODE);
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("1234")));
    EXPECT_TRUE(sheet->codeSwitch()->value());
    EXPECT_EQ(window->toastLayer()->currentText(), QStringLiteral("Security Verification Enabled"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sheet->codeSetWidget(), nullptr);  // the popup closed

    // The switch off: 2 becomes -1 and the code goes; "Not Set" then only
    // closes the sheet.
    sheet->codeRow()->tap();
    flush();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    EXPECT_EQ(changes, 2);
    // The sheet is destroyed by the next tap, so a QPointer is needed to see that. The bare
    // pointer must not be used again until it is set to a new sheet.
    QPointer<SecurityProtectOptionSheet> alive(sheet);
    sheet->noneRow()->tap();
    flush();
    EXPECT_TRUE(alive.isNull());
    // Still 2: choosing "Not Set" with no lock set closes the sheet without reporting a change.
    EXPECT_EQ(changes, 2);

    // From type 3 only "Not Set" removes the lock.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE_AND_BIO, QStringLiteral("8642")));
    SecurityProtectOptionSheet::open(nav(), [&changes] { ++changes; });
    flush();
    sheet = window->findChild<SecurityProtectOptionSheet*>();
    sheet->codeRow()->tap();
    flush();
    // For type 3 the tap on the code row leaves the stored type alone, where for a plain code it
    // switched the lock off.
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_CODE_AND_BIO);
    sheet->noneRow()->tap();
    flush();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_EQ(window->toastLayer()->currentText(), QStringLiteral("Security Verification Disabled"));
}

TEST_F(SettingsPagesTest, LoggedInRowsOpenTheCategoryAndTagPages) {
    login(QStringLiteral("700002"));
    // Set before the list is built, so that the "tag_manage" row is there to be tapped.
    billTagSwitchProvider().set(true);
    resize(420, 800);
    auto* list = openPage(new SettingsPageContent(false));
    advance(250);
    list->tapRow(QStringLiteral("tag_manage"));
    flush();
    EXPECT_NE(qobject_cast<TagManagePage*>(nav()->currentPage()), nullptr);
    nav()->pop();
    flush();
    // The list stayed alive beneath the tag page, so the pointer from before still serves.
    list->tapRow(QStringLiteral("category"));
    flush();
    EXPECT_NE(qobject_cast<CategoryManagePage*>(nav()->currentPage()), nullptr);
}

TEST_F(SettingsPagesTest, LabsRowsFollowTheLoginAndTheFrameRateSwitch) {
    auto* overlay = new FpsOverlay(window.get(), window.get());
    // The function returns a reference, so this puts the overlay where the labs switch looks for
    // it.
    fpsOverlayKey() = overlay;
    auto* labs = openPage(new LabsPage);
    EXPECT_EQ(labs->tileOf(QStringLiteral("LabsResetSync")), nullptr);
    ASSERT_NE(labs->tileOf(QStringLiteral("LabsFps")), nullptr);
    EXPECT_FALSE(overlay->overlayEnabled());
    labs->tileOf(QStringLiteral("LabsFps"))->tap();
    flush();
    EXPECT_TRUE(overlay->overlayEnabled());
    // The switch acts on the overlay and also stores its state under this key.
    EXPECT_EQ(KV::getSysInt(QStringLiteral("enable_fps")), 1);
    labs->tileOf(QStringLiteral("LabsFps"))->tap();
    flush();
    EXPECT_FALSE(overlay->overlayEnabled());
    login(QStringLiteral("700002"));
    // The test asks for the rebuild itself, so it does not check whether an open labs page follows
    // a login.
    labs->rebuild();
    flush();
    ASSERT_NE(labs->tileOf(QStringLiteral("LabsResetSync")), nullptr);
    labs->tileOf(QStringLiteral("LabsUnSync"))->tap();
    flush();
    EXPECT_NE(qobject_cast<UnSyncBillListPage*>(nav()->currentPage()), nullptr);
    delete overlay;
}

TEST_F(SettingsPagesTest, CrossPlatformRowsAndLinks) {
    auto* page = openPage(new CrossPlatformPage);
    QStringList rows = page->rowNames();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QStringLiteral("CrossPlatformGroupTitle"));
    // The group title and the seven platforms checked below make 8. The login adds its record as
    // the first row, which makes 9, and the open page takes it up without a rebuild by the test.
    EXPECT_EQ(rows.size(), 8);
    login(QStringLiteral("700003"));
    flush();
    rows = page->rowNames();
    EXPECT_EQ(rows.first(), QStringLiteral("CrossPlatformLoginRecord"));
    EXPECT_EQ(rows.size(), 9);

    const QList<CrossPlatformItem> platforms = CrossPlatformPage::_getPlatforms();
    ASSERT_EQ(platforms.size(), 7);
    int opened = 0;
    for (const CrossPlatformItem& item : platforms) {
        CrossPlatformPage::openPlatform(item);
        flush();
        // An item is either a web link, which reaches the launcher, or a text, which is shown as a
        // toast.
        if (item.isWebLink()) {
            ++opened;
            EXPECT_EQ(launcher.launched.last().scheme(), QStringLiteral("https"));
        } else {
            EXPECT_EQ(window->toastLayer()->currentText(), item.link);
        }
    }
    EXPECT_EQ(opened, 2);  // the two change logs; the store texts are shown
    // Equal to the number of web links, which shows that the other five items opened nothing.
    EXPECT_EQ(launcher.launched.size(), 2);
}

TEST_F(SettingsPagesTest, UnsyncedBillsTitleAndReloadOnSync) {
    auto* page = openPage(new UnSyncBillListPage);
    EXPECT_EQ(page->titleText(), QStringLiteral("Unsynced Bills"));
    EXPECT_EQ(page->bodyState(), QStringLiteral("empty"));
    QList<std::shared_ptr<Bill>> bills;
    // Deleted bills count as unsynced just like changed ones: two changed and one deleted make the
    // 3 in the title, and the synced bill is left out.
    const int statuses[] = {Bill::kStatusChanged, Bill::kStatusDeleted, Bill::kStatusChanged, Bill::kStatusSynced};
    for (int i = 0; i < 4; ++i) {
        // Each bill is dated one day, 86400 seconds, before the last, so that no two share a day
        // header.
        Bill b = fixtures::bill(100 + i, 0, 3.5, 1700000000 - i * 86400);
        b.userid = QString();
        b.status = statuses[i];
        bills.append(std::make_shared<Bill>(b));
    }
    // Written straight to the database, so the open page learns of the bills through an event and
    // not from the saving.
    BillDao().saveAll(bills);
    // Only a sync's end reloads the page.
    EventBus::instance().sendEvent(EventNames::billAdd);
    EXPECT_EQ(page->titleText(), QStringLiteral("Unsynced Bills"));
    EventBus::instance().sendEvent(EventNames::billOnSyncSuccess, QVariantList{3});
    flush();
    EXPECT_EQ(page->titleText(), QStringLiteral("Unsynced Bills(3)"));
    EXPECT_EQ(page->bodyState(), QStringLiteral("list"));
    EXPECT_EQ(page->list()->items.size(), 6);  // three days, each a header and a bill
}

// Takes pictures in two themes and two window sizes, four passes in all, and names them by screen,
// size and theme, such as "settings_desktop_dark". Each pass has to close what it opened, or the
// next pictures would show leftovers.
TEST_F(SettingsPagesTest, Looks) {
    login(QStringLiteral("700004"));
    for (const bool dark : {false, true}) {
        setDark(dark);
        const QString look = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        for (const QSize size : {QSize(1200, 700), QSize(420, 800)}) {
            resize(size.width(), size.height());
            const QString at = size.width() > 1000 ? QStringLiteral("_desktop") : QStringLiteral("_narrow");
            auto* settings = openPage(new SettingsPage);
            advance(600);
            shot(window.get(), QStringLiteral("settings") + at + look);
            // Null in the narrow window, so the two pictures of the pane are taken for the desktop
            // size alone.
            if (auto* pc = qobject_cast<SettingsPagePCDelegate*>(settings->shown())) {
                pc->content()->tapRow(QStringLiteral("lab"));
                flush();
                shot(window.get(), QStringLiteral("settings_labs_pane") + at + look);
                pc->content()->tapRow(QStringLiteral("cross_platform"));
                flush();
                shot(window.get(), QStringLiteral("settings_cross_pane") + at + look);
            }
            nav()->pop();
            openPage(new LabsPage);
            shot(window.get(), QStringLiteral("labs") + at + look);
            nav()->pop();
            openPage(new CrossPlatformPage);
            shot(window.get(), QStringLiteral("cross_platform") + at + look);
            nav()->pop();
            openPage(new UnSyncBillListPage);
            shot(window.get(), QStringLiteral("unsynced") + at + look);
            nav()->pop();
            // Saved in each pass and left in place, so the lock page has a code to ask for and the
            // security sheet later shows a lock that is set.
            ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE_AND_BIO, QStringLiteral("2580")));
            auto* lock = new LocalAuthPage([](bool) {}, window.get());
            lock->setGeometry(window->rect());
            lock->show();
            typeDigits(lock->panel(), QStringLiteral("12"));
            shot(window.get(), QStringLiteral("lock") + at + look);
            LocalAuthErrorSheet::open(lock->panel());
            flush();
            shot(window.get(), QStringLiteral("lock_sheet") + at + look);
            // The lock page covers the whole window, so it goes, along with the sheet inside it,
            // before the security sheet is pictured.
            delete lock;
            SecurityProtectOptionSheet::open(nav(), {});
            flush();
            shot(window.get(), QStringLiteral("security_sheet") + at + look);
            // Closes the open overlays from the top down until none is left. The flush in the loop
            // lets a close finish before topRoute() is asked again.
            while (nav()->topRoute()) {
                nav()->topRoute()->close();
                flush();
            }
            flush();
        }
    }
}

}  // namespace
