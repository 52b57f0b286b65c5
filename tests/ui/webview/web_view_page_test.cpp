// The embedded web pages on a fake engine: the sign-in return page, the
// title, the rules of navigation and the user agent, and the panel shown
// where no engine is installed.
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "support/qt_printers.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/base/overlay_route.h"
#include "ui/base/simple_page_bar.h"
#include "ui/webview/fake_web_engine.h"
#include "ui/webview/web_engine.h"
#include "ui/webview/web_engine_plugin.h"
#include "ui/webview/web_page_parts.h"
#include "ui/webview/web_view_page.h"
#include "ui/webview/windows_web_view_page.h"
#include "utils/client_settings.h"
#include "ui/widget/zt_dialog_react.h"

namespace {

// A handled case must carry code C0DE and state S1, since expectReturnPages compares the event
// with exactly those two values. A refused case may carry anything, as it only has to leave the
// event list empty.
struct ReturnPageCase {
    const char* url;
    bool handled;
};

// Shared ground for the page tests: a window whose pages get their controllers from the fake
// engine, and a record of the sign-in events. Tests change the engine's fields before a page
// opens, then drive the page through engine.last, the controller created most recently.
class WebViewPageTest : public AppShellFixture {
protected:
    // The engine is installed before the window exists, so whatever page opens in it finds the
    // fake.
    void SetUp() override {
        AppShellFixture::SetUp();
        WebEngine::install(&engine);
        window = std::make_unique<MainWindow>();
        window->resize(1200, 700);
        window->show();
        flush();
        _listener = EventBus::makeListener([this](const QVariant& v) { events.append(v.toStringList()); });
        EventBus::instance().addListener(EventNames::wechatAuthCallback, _listener);
    }
    // Undoes SetUp in reverse: the window goes while the engine is still installed, and the engine
    // is uninstalled before the fixture, which holds it as a member, is destroyed.
    void TearDown() override {
        window.reset();
        WebEngine::install(nullptr);
        AppShellFixture::TearDown();
    }
    Navigator* nav() const { return window->navigator(); }
    // Each address reached in a sign-in page: whether it was taken as the
    // return page (the event sent once, the page closed).
    void expectReturnPages(std::initializer_list<ReturnPageCase> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.url);
            // Starting from an empty list lets the comparison below count: a second event for the
            // same address would make two entries and fail.
            events.clear();
            WindowsWebViewPage* page = openSignIn();
            // A failed ASSERT leaves only this helper; the calling test carries on with its next
            // statement.
            ASSERT_NE(engine.last, nullptr);
            Q_EMIT engine.last->urlChanged(QUrl(QString::fromLatin1(c.url)));
            // Checked before flush() because the page records the address as soon as the signal
            // arrives, and a handled page is closed by the time the later checks run. That is why
            // the handled branch does not touch the page again.
            EXPECT_EQ(page->latestUrl(), QUrl(QString::fromLatin1(c.url)).toString());
            flush();
            if (c.handled) {
                EXPECT_EQ(events, (QList<QStringList>{{QStringLiteral("C0DE"), QStringLiteral("S1")}}));
                EXPECT_EQ(nav()->pageCount(), 1);
            } else {
                EXPECT_TRUE(events.isEmpty());
                EXPECT_EQ(nav()->currentPage(), page);
                // A refused page stays open, so it is popped here; otherwise the next handled case
                // would find two pages where it expects one.
                nav()->pop();
                flush();
            }
        }
    }

    // Opens a sign-in page and lets the pending work run, so that on return enabled(), body() and
    // engine.last can be checked without further waiting.
    WindowsWebViewPage* openSignIn() {
        auto* page = new WindowsWebViewPage(QStringLiteral("https://open.example.com/qrconnect?x=1"), QStringLiteral("WeChat"), 2);
        nav()->push(page);
        flush();
        advance(0);
        return page;
    }

    // Installed by plain pointer, so it has to outlive the window. Its version starts non-empty,
    // which pages take as an engine being present; clearing it makes them show the disabled panel.
    FakeWebEngine engine;
    std::unique_ptr<MainWindow> window;
    // One entry for each sign-in event, holding the code first and then the state.
    QList<QStringList> events;
    EventBus::Listener _listener;
};

TEST_F(WebViewPageTest, SignInReturnPageSendsCodeAndStateOnceAndCloses) {
    expectReturnPages({
        {"https://www.zeltoapp.com/service/wechatauth.html?code=C0DE&state=S1", true},
        {"https://www.zeltoapp.com/service/wechatauth.html?code=C0DE&state=", false},
        {"https://www.zeltoapp.com/service/wechatauth.html?state=S1", false},
        {"http://www.zeltoapp.com/service/wechatauth.html?code=C&state=S", false},
        {"https://www.zeltoapp.com.evil.example/service/wechatauth.html?code=C&state=S", false},
        {"https://evil.example/?next=https://www.zeltoapp.com/service/wechatauth.html?code=C&state=S", false},
        {"https://www.zeltoapp.com/service/wechatauth.html.x?code=C&state=S", false},
        {"https://user@www.zeltoapp.com/service/wechatauth.html?code=C&state=S", false},
    });
}

// The variable is changed between two sets of pages in one process, so its value cannot be read
// once and kept. While the local host is set it replaces the usual one: port 4568, https on the
// same port and the www address are all refused.
TEST_F(WebViewPageTest, ALocalStandInServesTheReturnPageOverHttp) {
    qputenv("ZELTO_WECHAT_HOST", "http://127.0.0.1:4567");
    expectReturnPages({
        {"http://127.0.0.1:4567/service/wechatauth.html?code=C0DE&state=S1", true},
        {"http://127.0.0.1:4568/service/wechatauth.html?code=C0DE&state=S1", false},
        {"https://127.0.0.1:4567/service/wechatauth.html?code=C0DE&state=S1", false},
        {"https://www.zeltoapp.com/service/wechatauth.html?code=C0DE&state=S1", false},
    });
    // Plain http elsewhere is no server of ours: the configured page stays.
    qputenv("ZELTO_WECHAT_HOST", "http://evil.example/");
    expectReturnPages({
        {"http://evil.example/service/wechatauth.html?code=C0DE&state=S1", false},
        {"https://www.zeltoapp.com/service/wechatauth.html?code=C0DE&state=S1", true},
    });
    // The environment belongs to the whole process, so a value left here would change which return
    // page later tests accept.
    qunsetenv("ZELTO_WECHAT_HOST");
}

TEST_F(WebViewPageTest, SignInPageShowsTheGivenTitleUntilThePageHasOne) {
    WindowsWebViewPage* page = openSignIn();
    EXPECT_EQ(page->enabled(), std::optional<bool>(true));
    EXPECT_EQ(page->bar()->title(), QStringLiteral("WeChat"));
    ASSERT_NE(engine.last, nullptr);
    // Comparing the whole list shows that the address was loaded once and unchanged.
    EXPECT_EQ(engine.last->loaded, QList<QUrl>{QUrl(QStringLiteral("https://open.example.com/qrconnect?x=1"))});
    EXPECT_TRUE(engine.last->popupsDenied);
    // A QColor nobody has set reports alpha 255, so 0 proves that the page asked for a transparent
    // background.
    EXPECT_EQ(engine.last->background.alpha(), 0);
    EXPECT_EQ(page->body(), engine.last->view());
    Q_EMIT engine.last->titleChanged(QStringLiteral("Scan to sign in"));
    EXPECT_EQ(page->bar()->title(), QStringLiteral("Scan to sign in"));
}

// Each way of leaving the dialog must reach the engine's callback as its own decision, and the
// sign-in page must still be current afterwards.
TEST_F(WebViewPageTest, PermissionRequestsAskTheUser) {
    WindowsWebViewPage* page = openSignIn();
    ASSERT_NE(engine.last, nullptr);
    const struct {
        const char* how;
        WebPermissionDecision decision;
    } cases[] = {{"allow", WebPermissionDecision::Allow},
                 {"deny", WebPermissionDecision::Deny},
                 {"outside", WebPermissionDecision::NoDecision}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Empty until the callback runs, which keeps a dialog that never answers apart from one
        // that answers NoDecision.
        std::optional<WebPermissionDecision> answer;
        engine.last->requestPermission(QUrl(QStringLiteral("https://open.example.com")), QStringLiteral("camera"),
                                       [&answer](WebPermissionDecision d) { answer = d; });
        flush();
        OverlayRoute* route = nav()->topRoute();
        ASSERT_NE(route, nullptr);
        auto* dialog = route->findChild<ZTDialogReact*>();
        ASSERT_NE(dialog, nullptr);
        // The buttons give Allow and Deny. The third way clicks the route itself near its corner,
        // outside the dialog, which closes it without a choice.
        if (QLatin1String(c.how) == QLatin1String("allow")) QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        else if (QLatin1String(c.how) == QLatin1String("deny")) QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        else QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, 3));
        flush();
        EXPECT_EQ(answer, std::optional<WebPermissionDecision>(c.decision));
    }
    EXPECT_EQ(nav()->currentPage(), page);
}

TEST_F(WebViewPageTest, WithoutAnEngineThePageSaysWebPagesAreNotSupported) {
    // The fake could still create a controller; the empty version alone is what makes the page
    // turn itself off.
    engine.version.clear();
    WindowsWebViewPage* page = openSignIn();
    EXPECT_EQ(page->enabled(), std::optional<bool>(false));
    auto* panel = qobject_cast<WebViewDisabledPanel*>(page->body());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleLabel()->text(), S::current().windows_webview_disabled());
    // The label holds HTML, so the expected text is escaped the same way before it is searched
    // for.
    EXPECT_TRUE(panel->textLabel()->text().contains(S::current().windows_webview_disabled_download_suffix().toHtmlEscaped()));
    EXPECT_EQ(WebViewDisabledPanel::downloadUrl(), QStringLiteral("https://developer.microsoft.com/en-us/microsoft-edge/webview2"));
    EXPECT_EQ(page->bar()->title(), QStringLiteral("WeChat"));
    shot(window.get(), QStringLiteral("webview_not_supported"));

    // The generic page too, and without any engine installed at all.
    WebEngine::install(nullptr);
    nav()->push(new WebViewPage(QStringLiteral("https://www.zeltoapp.com/"), std::nullopt, QStringLiteral("https://www.zeltoapp.com/help"), true));
    flush();
    auto* generic = qobject_cast<WebViewPage*>(nav()->currentPage());
    ASSERT_NE(generic, nullptr);
    EXPECT_NE(qobject_cast<WebViewDisabledPanel*>(generic->body()), nullptr);
    EXPECT_EQ(generic->bar()->title(), QString());  // no title given, none loaded
}

// The engine is a plugin that loads only when a web page opens; a plugin
// that is missing or is no plugin leaves the program running and the page
// saying that web pages are not supported.
TEST_F(WebViewPageTest, EnginePluginLoadsOnFirstPageAndItsAbsenceShowsNotSupported) {
    QTemporaryDir dir;
    QFile notAPlugin(dir.filePath(QStringLiteral("not-a-plugin.so")));
    // The second path names a file that does exist, so the failure has to come from loading it and
    // not from a check that it is there.
    ASSERT_TRUE(notAPlugin.open(QIODevice::WriteOnly));
    notAPlugin.write("plain text, not a library");
    notAPlugin.close();
    const QString paths[] = {dir.filePath(QStringLiteral("missing.so")), notAPlugin.fileName()};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        PluginWebEngine plugin(path);
        WebEngine::install(&plugin);
        // Constructing and installing the plugin must not try the file yet; the attempt comes with
        // the page opened next.
        EXPECT_FALSE(plugin.attempted());

        WindowsWebViewPage* page = openSignIn();
        EXPECT_TRUE(plugin.attempted());
        EXPECT_FALSE(plugin.loaded());
        EXPECT_EQ(page->enabled(), std::optional<bool>(false));
        EXPECT_NE(qobject_cast<WebViewDisabledPanel*>(page->body()), nullptr);
        EXPECT_EQ(page->bar()->title(), QStringLiteral("WeChat"));

        nav()->push(new WebViewPage(QStringLiteral("https://www.zeltoapp.com/"), QStringLiteral("Help"),
                                    QStringLiteral("https://www.zeltoapp.com/help"), true));
        flush();
        auto* generic = qobject_cast<WebViewPage*>(nav()->currentPage());
        ASSERT_NE(generic, nullptr);
        EXPECT_NE(qobject_cast<WebViewDisabledPanel*>(generic->body()), nullptr);

        // Asked directly, the plugin also returns null and fills in the reason, which the pages
        // above do not reveal.
        WebEngine::Failure failure;
        EXPECT_EQ(plugin.createController(window.get(), &failure), nullptr);
        EXPECT_EQ(failure.code, QStringLiteral("unavailable"));
        EXPECT_FALSE(failure.message.isEmpty());
        // Closes both pages opened in this round, so none is left on an engine about to be
        // destroyed.
        while (nav()->pageCount() > 1) {
            nav()->pop();
            flush();
        }
        // The plugin is local to the loop body, so the installed pointer is moved back to the
        // fixture's engine before the plugin goes out of scope.
        WebEngine::install(&engine);
    }
}

TEST_F(WebViewPageTest, GenericPageLoadsItsAddressUnderTheRules) {
    const struct {
        QString url;
        bool ownPage;
    } cases[] = {{"https://help.zeltoapp.com/a?b=1", true}, {"https://elsewhere.example/a", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        auto* page = new WebViewPage(QStringLiteral("https://www.zeltoapp.com/"), QStringLiteral("Help"), c.url, true);
        nav()->push(page);
        flush();
        ASSERT_NE(engine.last, nullptr);
        // Each page gets a new controller with an empty list, so one entry means one load by this
        // page.
        ASSERT_EQ(engine.last->loaded.size(), 1);
        const QString loaded = engine.last->loaded[0].toString();
        EXPECT_EQ(loaded.startsWith(c.url + QLatin1Char('&')), c.ownPage) << loaded.toStdString();
        EXPECT_EQ(loaded == c.url, !c.ownPage);
        EXPECT_EQ(engine.last->userAgentFor(QUrl(c.url)).isEmpty(), !c.ownPage);
        EXPECT_EQ(page->userAgent().isEmpty(), !c.ownPage);
        EXPECT_EQ(page->bar()->title(), QStringLiteral("Help"));
        Q_EMIT engine.last->titleChanged(QStringLiteral("Loaded"));
        EXPECT_EQ(page->bar()->title(), QStringLiteral("Loaded"));
        // Back walks the history first, then closes the page.
        engine.last->history = true;
        // The fake's goBack() only counts and leaves its history flag alone, so the test clears
        // the flag itself before the second call, which then closes the page.
        page->_onBack();
        EXPECT_EQ(engine.last->backs, 1);
        engine.last->history = false;
        page->_onBack();
        flush();
        EXPECT_EQ(nav()->pageCount(), 1);
    }
}

TEST_F(WebViewPageTest, OnlyWebAddressesLoadAndInternalLinksGoToTheRouter) {
    auto* page = new WebViewPage(QStringLiteral("https://www.zeltoapp.com/"), QStringLiteral("Help"),
                                 QStringLiteral("https://www.zeltoapp.com/help"), true);
    nav()->push(page);
    flush();
    ASSERT_NE(engine.last, nullptr);
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.zeltoapp.com/next", true}, {"http://example.com/", true},   {"about:blank", true},
        {"file:///etc/passwd", false},           {"javascript:alert(1)", false}, {"data:text/html,<b>x</b>", false},
        {"ztgoto://x/open_budget", false},
    };
    // Asking about a ztgoto address also acts on it: the answer is false and the router opens the
    // target. It stands last so that the earlier answers are given with nothing opened over the
    // page.
    for (const auto& c : cases) EXPECT_EQ(engine.last->allowNavigation(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    flush();
    // The internal link opened its page over the web page.
    EXPECT_EQ(topPlaceholder(nav()), QStringLiteral("BudgetManagePage"));
}

TEST_F(WebViewPageTest, EngineFailureShowsTheErrorAndKeepsThePage) {
    // Set before the page opens, since the controller is asked for during openSignIn(). No
    // controller is created, so engine.last stays null and the test works through the dialog
    // alone.
    engine.fail = true;
    WindowsWebViewPage* page = openSignIn();
    OverlayRoute* route = nav()->topRoute();
    ASSERT_NE(route, nullptr);
    auto* dialog = route->findChild<ZTDialogReact*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Continue"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    // Confirming the error closes only the dialog; the page beneath it is not popped.
    EXPECT_EQ(nav()->currentPage(), page);
}

}  // namespace
