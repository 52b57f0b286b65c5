// Goto links: web addresses go to the browser, internal links and bare
// action names open the page they name, anything else says so.
#include <QUrlQuery>

#include "core/platform/url_launcher.h"
#include "support/qt_printers.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/settings/labs_page.h"
#include "ui/settings/settings_page.h"
#include "ui/base/overlay_route.h"
#include "ui/book/list/book_list_page.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/currency/currency_manage_page.h"
#include "ui/export/export_page.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/goto/goto_handler.h"
#include "ui/import/import_page.h"
#include "utils/client_settings.h"
#include "ui/webview/web_view_page.h"

namespace {

// Each test drives GotoHandler::openGoto against a real MainWindow and then reads three places for
// the outcome: the navigator's pages and routes, the toast text, and the URLs recorded by the fake
// launcher.
class GotoHandlerTest : public AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        // Installed before the window is built, so a launch made during its construction would
        // already reach the fake.
        UrlLauncher::install(&launcher);
        window = std::make_unique<MainWindow>();
        window->resize(1200, 700);
        window->show();
        // With animation off, the toast text can be read straight after a flush.
        window->toastLayer()->setAnimated(false);
        flush();
    }
    void TearDown() override {
        // The window goes first, while the launcher and the base fixture it was built on are still
        // in place; the rest is undone in the reverse order of SetUp.
        window.reset();
        UrlLauncher::install(nullptr);
        AppShellFixture::TearDown();
    }
    Navigator* nav() const { return window->navigator(); }
    // Pops down to the root page, so a count of 1 is the starting point for each check. Only the
    // page count is looked at: an overlay that leaves it at 1 is not closed here.
    void backHome() {
        while (nav()->pageCount() > 1) nav()->pop();
        flush();
    }

    FakeUrlLauncher launcher;
    std::unique_ptr<MainWindow> window;
};

TEST_F(GotoHandlerTest, EveryActionOfTheTable) {
    // The result tells whether the link was accepted, not whether a page opened: webview without a
    // url returns true and pushes nothing. The address forms differ on purpose: host or no host,
    // trailing slash, upper-case scheme, bare name.
    const struct {
        QString link;
        bool result;
        QString page;  // the placeholder pushed; empty: none
    } cases[] = {
        {"ztgoto://www.zeltoapp.com/open_budget", true, "BudgetManagePage"},
        {"ztgoto://x/open_budget/", true, "BudgetManagePage"},
        {"ztgoto:////open_budget", true, "BudgetManagePage"},
        {"ZTGOTO://x/open_budget", true, "BudgetManagePage"},
        {"open_budget", true, "BudgetManagePage"},
        {"ztgoto://x/webview?title=Help", true, ""},  // no url: nothing
        {"webview", true, ""},
        {"syswebview", true, ""},
        {"ztgoto://x/open_txc?url=a&title=b", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        backHome();
        EXPECT_EQ(GotoHandler::openGoto(nav(), c.link), c.result);
        flush();
        EXPECT_EQ(topPlaceholder(nav()), c.page);
        // 2 is the root plus one pushed page; 1 means the link left the stack alone.
        EXPECT_EQ(nav()->pageCount(), c.page.isEmpty() ? 1 : 2);
    }
    // Checked once after the loop, so it covers the whole table. For open_txc this means a false
    // result with no toast, unlike an unknown action.
    EXPECT_TRUE(launcher.launched.isEmpty());
    EXPECT_TRUE(window->toastLayer()->currentText().isEmpty());

    // The import is a page of its own.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_import")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    EXPECT_NE(window->findChild<ImportPage*>(), nullptr);

    // The settings and the labs are pages of their own.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_setting")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    EXPECT_NE(window->findChild<SettingsPage*>(), nullptr);
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_lab")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    EXPECT_NE(window->findChild<LabsPage*>(), nullptr);

    // Installments and recurring bills open on the installments.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_repeat")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    // ASSERT rather than EXPECT, because the next line dereferences the page.
    ASSERT_NE(window->findChild<RepeatTaskTabPage*>(), nullptr);
    EXPECT_EQ(window->findChild<RepeatTaskTabPage*>()->currentIndex(), 0);

    // Clearing bills is a page of its own, with no book chosen yet.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_clear")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    ASSERT_NE(window->findChild<ClearBookPage*>(), nullptr);
    EXPECT_FALSE(window->findChild<ClearBookPage*>()->presenter().book());

    // The export is a page of its own.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_export")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    // Stricter than findChild, which searches the whole window: the export page must be the
    // current one.
    EXPECT_NE(qobject_cast<ExportPage*>(nav()->currentPage()), nullptr);

    // The calendar is a page of its own, on the current month.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_calendar")));
    flush();
    EXPECT_EQ(nav()->pageCount(), 2);
    EXPECT_NE(window->findChild<CalendarHubPage*>(), nullptr);

    // The book manager is a page of its own now: a dialog on this desktop
    // window.
    backHome();
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_book")));
    flush();
    ASSERT_NE(nav()->topRoute(), nullptr);
    EXPECT_NE(nav()->topRoute()->findChild<BookListPage*>(), nullptr);
    // This dialog is a route, which backHome does not look for, so the test closes it itself.
    nav()->topRoute()->close();
    flush();
}

TEST_F(GotoHandlerTest, CurrencyLinkOpensCurrencyManagementAsASheetOnDesktop) {
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_currency")));
    flush();
    // The sheet lies over the root page, so the count stays at 1 although the page is found in the
    // window.
    EXPECT_EQ(nav()->pageCount(), 1);
    EXPECT_NE(window->findChild<CurrencyManagePage*>(), nullptr);
}

TEST_F(GotoHandlerTest, WebLinksOpenInTheBrowserUnchanged) {
    // QUrl lower-cases the scheme, which is why HTTPS here equals the https address expected
    // below.
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("HTTPS://example.com/a?b=1")));
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/syswebview?url=https%3A%2F%2Fexample.org%2Fp")));
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/open_appstore")));
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/appstore_score")));
    // Stops the test on a wrong count, since the entries are then read by index in the order of
    // the calls.
    ASSERT_EQ(launcher.launched.size(), 4);
    EXPECT_EQ(launcher.launched[0], QUrl(QStringLiteral("https://example.com/a?b=1")));
    EXPECT_EQ(launcher.launched[1], QUrl(QStringLiteral("https://example.org/p")));
    EXPECT_EQ(launcher.launched[2].path(), QStringLiteral("/change-log/change_log_pc.html"));
    EXPECT_EQ(launcher.launched[3], QUrl(ClientSettings::current().downloadPageUrl));
    // Never a file or a program from a link.
    EXPECT_TRUE(GotoHandler::openGoto(nav(), QStringLiteral("ztgoto://x/syswebview?url=file%3A%2F%2F%2Fetc%2Fpasswd")));
    // The link is still accepted with true, but the count staying at 4 shows that the file address
    // did not reach the launcher.
    EXPECT_EQ(launcher.launched.size(), 4);
}

TEST_F(GotoHandlerTest, UnknownActionsSayToUpgrade) {
    const struct {
        QString link;
    } cases[] = {{"ztgoto://x/open_moon"}, {"ztgoto://open_budget"}, {"hello"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(GotoHandler::openGoto(nav(), c.link));
        flush();
        // The toast ends with the full link, for example a colon and hello, so a message left from
        // the previous case would not pass.
        EXPECT_EQ(window->toastLayer()->currentText(), S::current().goto_not_supported() + QLatin1Char(':') + c.link);
        EXPECT_EQ(nav()->pageCount(), 1);
    }
    // A missing link is refused too, with no page or toast checked.
    EXPECT_FALSE(GotoHandler::openGoto(nav(), std::nullopt));
}

TEST_F(GotoHandlerTest, WebviewLinkOpensTheWebPageWithItsAddressAndTitle) {
    EXPECT_TRUE(GotoHandler::openGoto(
        nav(), QStringLiteral("ztgoto://x/webview?url=https%3A%2F%2Fhelp.zeltoapp.com%2Fa%3Fb%3D1%26c%3D2&title=Help%20me")));
    flush();
    auto* page = qobject_cast<WebViewPage*>(nav()->currentPage());
    ASSERT_NE(page, nullptr);
    // The query must be split before it is decoded: %26 belongs to the inner address. Decoded
    // first, c=2 would become a parameter of the outer link and the url would end at b=1.
    EXPECT_EQ(page->url(), QStringLiteral("https://help.zeltoapp.com/a?b=1&c=2"));
    EXPECT_EQ(page->title(), QStringLiteral("Help me"));
    EXPECT_TRUE(page->flag());
}

TEST_F(GotoHandlerTest, BuiltLinksCarryTheirValuesEncodedAndOpenNothing) {
    // Chosen to break a link built without encoding: the & would cut the url after a=1, and the #
    // would turn the rest, title included, into a fragment.
    const QString url = QStringLiteral("https://feedback.example/form?a=1&b=2#top");
    const QString title = QStringLiteral("Ideas & bugs");
    const QString link = GotoHandler::buildGotoUrl(url, title);
    EXPECT_TRUE(link.startsWith(QLatin1String("ztgoto://www.zeltoapp.com/open_txc?url=")));
    const QUrlQuery query{QUrl(link)};
    // FullyDecoded is asked for because the default form can leave some characters
    // percent-encoded, and the comparison needs the original text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded), title);
    // The built link names open_txc, which openGoto answers with false, as in the table above.
    EXPECT_FALSE(GotoHandler::openGoto(nav(), link));
    EXPECT_EQ(nav()->pageCount(), 1);
}

}  // namespace
