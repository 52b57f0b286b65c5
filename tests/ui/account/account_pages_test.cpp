// The account pages in the window against zelto-server: sign-in and
// registration by the keyboard, the account page, deletion, the login
// records and the proxy settings, and their looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <QToolButton>

#include "account/account_digests.h"
#include "account/register_info_presenter_impl.h"
#include "account/register_verify_presenter_impl.h"
#include "core/functions/toast_sink.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "support/server_outbox.h"
#include "support/window_click.h"
#include "core/kv/expire_records.h"
#include "core/platform/url_launcher.h"
#include "ui/account/account_info_page.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/common/file_selector.h"
#include "ui/widget/image_crop_page.h"
#include "utils/client_settings.h"
#include "ui/account/account_page_kit.h"
#include "ui/account/delete/delete_account_by_auth.h"
#include "ui/account/delete/delete_account_by_pwd.h"
#include "ui/account/delete/delete_accoutn_step1.h"
#include "ui/account/login_page.h"
#include "ui/account/loginrecord/login_record_manage_page.h"
#include "ui/account/register_info_page.h"
#include "ui/account/register_verify_page.h"
#include "ui/account/set_pwd_page.h"
#include "ui/home/mainbilllist/main_bill_list_rows.h"
#include "core/locale/language_manager.h"
#include "ui/base/account_input_decoration.h"
#include "ui/base/app_pages.h"
#include "ui/base/language_applier.h"
#include "ui/base/language_choice_of.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/settings/proxy_settings_page.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/webview/fake_web_engine.h"
#include "ui/webview/windows_web_view_page.h"
#include "account/wechat_auth_helper.h"

namespace {

// Types and clicks into the account pages as a user would, then checks three sides: what the
// window shows, which requests the server got, and what KV and AccountManager hold afterwards. The
// fixture starts signed out and offers helpers that make an account through the presenters, so a
// test begins at the page it is about. WeChatQrSignInTest builds on it with a fake web engine and
// plays the phone's part over HTTP. Pages open through gotoPage, and tests flush or wait before
// reading them, since pages and replies arrive through the event loop. Fakes are installed as raw
// pointers and taken out again before they die.
class AccountPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // checked here before anything else leans on a half-built fixture.
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        // The login lives in a singleton shared by the whole process, so an earlier test could
        // otherwise leave this one signed in.
        AccountManager::instance().onLogout();
    }
    // Takes the window down from the top: overlay routes first, then the pages below them. The
    // flush after each close lets the queued work run before the loop looks again. The toast sink
    // goes only after the pages, so a page that reports something while closing still finds one.
    void TearDown() override {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pop()) flush();
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    // Finds the first T anywhere below the window, or null when there is none. Tests use the null
    // to see that a page is gone. Hidden widgets are found too, so visibility needs its own check.
    template <typename T>
    T* shown() const {
        return window->findChild<T*>();
    }
    // An account made on the server; logged out again afterwards.
    void makeAccount(const QString& account, const QString& password) {
        // Registers in two steps as the pages do: a code is requested, read from the server's
        // outbox, and handed with the account to the second presenter. An ASSERT that fails here
        // leaves only this helper, and the calling test runs on.
        RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
        QCoro::waitFor(verify.getVerifyCode(account));
        const QString code = server_outbox::lastCodeFor(*_server, account);
        ASSERT_FALSE(code.isEmpty());
        RegisterInfoPresenterImpl info(account, code);
        ASSERT_TRUE(QCoro::waitFor(info.submitProfile(QStringLiteral("Mei"), password)));
        // Registering can leave the new account signed in, and callers want to start from the
        // signed-out state.
        AccountManager::instance().onLogout();
        flush();
    }
    void loginAs(const QString& account, const QString& password) {
        makeAccount(account, password);
        // Signs in through the presenter without opening a login page, so tests of other pages do
        // not depend on that form.
        LoginPresenterImpl login;
        ASSERT_TRUE(QCoro::waitFor(login.gotoLogin(account, password)));
        flush();
    }
    // Sends the keys to the given widget itself, one by one, so the field's own key handling and
    // change signals run, which setText would skip in part.
    void typeInto(QWidget* field, const QString& text) { QTest::keyClicks(field, text); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    // A member rather than a local, because it has to outlive TearDown, where the pages close
    // before the sink is uninstalled.
    RecordingToastSink toasts;
};

TEST_F(AccountPagesTest, SignInByTabAndEnter) {
    makeAccount(QStringLiteral("kb@example.com"), QStringLiteral("secret1"));
    // Removed after the account was made, so the value read at the end can only have been written
    // by the sign-in under test.
    KV::removeSys(QStringLiteral("login_account"));
    gotoPage(nav(), new LoginPage());
    flush();
    auto* page = shown<LoginPage>();
    ASSERT_NE(page, nullptr);
    // Enter with empty fields shows the checks and sends nothing.
    QTest::keyClick(page->passwordField(), Qt::Key_Return);
    EXPECT_TRUE(requestsTo("account/login", 0).isEmpty());
    page->accountField()->setFocus();
    typeInto(page->accountField(), QStringLiteral("kb@example.com"));
    QTest::keyClick(page->accountField(), Qt::Key_Tab);
    // Tab must lead straight from the account to the password, with no button or link between them
    // in the focus order.
    EXPECT_EQ(focused(), page->passwordField());
    typeInto(page->passwordField(), QStringLiteral("secret1"));
    QTest::keyClick(page->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return AccountManager::instance().isLogin(); }));
    // The login is stored before the page has necessarily closed, so the two are waited for
    // separately.
    ASSERT_TRUE(waitFor([&] { return shown<LoginPage>() == nullptr; }));
    // Exactly one request in the whole test: the Enter on the empty form has not sent one late
    // either.
    EXPECT_EQ(requestsTo("account/login", 1).size(), 1);
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), QStringLiteral("kb@example.com"));
}

TEST_F(AccountPagesTest, QqAndWeiboShowTheHintAndWeChatNeedsTheWebPage) {
    gotoPage(nav(), new LoginPage());
    flush();
    auto* page = shown<LoginPage>();
    ASSERT_NE(page, nullptr);
    // Without the embedded web page not even WeChat can sign in here.
    for (int code : {7, 5, 3}) {
        // 7 is WeChat's code, the value the WeChat tests find stored as login_platform. This
        // fixture sets no web auth opener, so that button has to end in a hint like the other two.
        QTest::mouseClick(page->thirdButton(code), Qt::LeftButton);
        flush();
        // Fatal, because the next line closes the route through this pointer. The printed code
        // tells which button showed no hint.
        ASSERT_NE(topRoute(), nullptr) << code;
        topRoute()->close();
        flush();
    }
    EXPECT_TRUE(requestsTo("account/loginwx", 0).isEmpty());
}

// A language switch while the login form is filled in: the typed account
// and password and the check's error stay, and the labels, hints and error
// the fields draw speak the new language, both ways.
TEST_F(AccountPagesTest, ALanguageSwitchKeepsTheTypedFormAndRetitlesItsFields) {
    LanguageProvider::resetForTests();
    // Has to be alive during the switches below. The guard declared after it is destroyed first,
    // so the language is reset while the applier still exists, and that also happens when an
    // ASSERT leaves the test early.
    LanguageApplier applier;
    struct LanguageBack {
        ~LanguageBack() { LanguageProvider::resetForTests(); }
    } back;
    const LanguageChoice* chinese = languageChoiceOf(QStringLiteral("zh"), QStringLiteral("CN"));
    const LanguageChoice* english = languageChoiceOf(QStringLiteral("en"));
    ASSERT_TRUE(chinese && english);
    // English is set explicitly because the error text below is compared with an English literal,
    // whatever language the machine runs in.
    ASSERT_TRUE(chooseLanguage(*english));
    flush();
    KV::removeSys(QStringLiteral("login_account"));
    gotoPage(nav(), new LoginPage());
    flush();
    auto* page = shown<LoginPage>();
    ASSERT_NE(page, nullptr);
    page->accountField()->setFocus();
    typeInto(page->accountField(), QStringLiteral("kb@example.com"));
    page->passwordField()->setFocus();
    // Three characters against a minimum of six, so Enter stops at the length check and the form
    // stays open with its error.
    typeInto(page->passwordField(), QStringLiteral("abc"));
    // Too short: the check's error stands under the password.
    QTest::keyClick(page->passwordField(), Qt::Key_Return);
    // Label, hint and error belong to the decoration that wraps the line edit, so they are read
    // from the field's parent. The cast gives null if the field is ever wrapped differently, and
    // the ASSERT below stops there.
    auto* account = qobject_cast<AccountInputDecoration*>(page->accountField()->parentWidget());
    auto* password = qobject_cast<AccountInputDecoration*>(page->passwordField()->parentWidget());
    ASSERT_TRUE(account && password);
    ASSERT_EQ(password->errorText(), QStringLiteral("Password length must be at least 6 characters"));

    // Chinese comes first because the form already stands in English; that way both rounds are
    // real changes, and the test ends in English again.
    for (const LanguageChoice* to : {chinese, english}) {
        SCOPED_TRACE(to->name.toStdString());
        ASSERT_TRUE(chooseLanguage(*to));
        flush();
        // Fetched anew in each round after the switch, so the expected strings are those of the
        // language just chosen.
        const S& s = S::current();
        EXPECT_EQ(page->accountField()->text(), QStringLiteral("kb@example.com"));
        EXPECT_EQ(page->passwordField()->text(), QStringLiteral("abc"));
        EXPECT_EQ(account->label(), s.account());
        EXPECT_EQ(account->hint(), s.login_phone_or_email());
        EXPECT_EQ(password->label(), s.common_password());
        EXPECT_EQ(password->hint(), s.account_pwd_hint());
        EXPECT_EQ(page->passwordField()->accessibleName(), s.common_password());
        // Retitling must not run the checks again or spread the error: the account was valid and
        // stays without one.
        EXPECT_FALSE(account->hasError());
        EXPECT_EQ(password->errorText(), s.input_password_too_short());
    }
    // A literal, unlike the comparisons in the loop, which would also hold if the field and S had
    // both stayed in the old language.
    EXPECT_EQ(account->label(), QStringLiteral("Account"));
    // Typing clears the error as before the switches.
    typeInto(page->passwordField(), QStringLiteral("d"));
    // Four characters are still too short, yet the error goes: typing clears it, and the length is
    // judged again only when the form is submitted.
    EXPECT_FALSE(password->hasError());
    EXPECT_EQ(page->passwordField()->text(), QStringLiteral("abcd"));
}

// WeChat's QR sign-in on the web, against the server's stand-in for it: the
// button opens the QR page in the embedded web page, the page is confirmed
// as a phone would confirm it, and the return page brings the code home.
class WeChatQrSignInTest : public AccountPagesTest {
protected:
    void SetUp() override {
        AccountPagesTest::SetUp();
        if (HasFatalFailure()) return;
        // Points the WeChat address at the test server, so the QR page comes from there. It is set
        // before a login page opens and unset in TearDown, because the environment is shared by
        // the whole process.
        qputenv("ZELTO_WECHAT_HOST", _server->baseUrl().toUtf8());
        WebEngine::install(&engine);
        // Opens the web page on the navigator of the widget that asked. A context that is no
        // widget opens nothing.
        WeChatAuthHelper::setWebAuthOpener([](QObject* context, const QString& url, const QString& title) {
            if (auto* widget = qobject_cast<QWidget*>(context)) gotoPage(widget, new WindowsWebViewPage(url, title));
        });
    }
    // The base goes first, since it closes the web pages while the engine they use is still
    // installed. Only then are the opener, the engine and the environment variable taken back.
    void TearDown() override {
        AccountPagesTest::TearDown();
        WeChatAuthHelper::setWebAuthOpener({});
        WebEngine::install(nullptr);
        qunsetenv("ZELTO_WECHAT_HOST");
    }
    // Confirms the QR page the web page was opened with, under the name;
    // the browser then reaches the return page.
    void confirmQrPage(const QString& name) {
        // Runs what was scheduled without a delay, so the web page can open before the wait below
        // looks for it.
        delays.advance(0);
        flush();
        // Waits for the page, for the engine's view and for a loaded address; last() on an empty
        // list would be undefined.
        ASSERT_TRUE(waitFor([&] { return shown<WindowsWebViewPage>() && engine.last && !engine.last->loaded.isEmpty(); }));
        const QUrl qr = engine.last->loaded.last();
        ASSERT_TRUE(qr.toString().startsWith(_server->baseUrl() + QStringLiteral("connect/qrconnect?")));
        // The path loses its leading slash because call takes it relative to the base:
        // /connect/qrconnect becomes connect/qrconnect. The query stays fully encoded, so escaped
        // characters inside a parameter are not taken for separators.
        const TestServer::Reply page =
            _server->call("GET", qr.path().mid(1) + QLatin1Char('?') + qr.query(QUrl::FullyEncoded));
        ASSERT_EQ(page.status, 200) << page.body.toStdString();
        static const QRegularExpression ticketForm(QStringLiteral("name=\"ticket\" value=\"([0-9a-f]{32})\""));
        // The ticket is read out of the page's hidden form value, 32 lower-case hex digits, and
        // ties the confirmation to this very QR page.
        const QString ticket = ticketForm.match(QString::fromUtf8(page.body)).captured(1);
        const TestServer::Reply sent =
            _server->call("POST", QStringLiteral("connect/confirm"),
                          "ticket=" + ticket.toLatin1() + "&name=" + QUrl::toPercentEncoding(name),
                          {{"Content-Type", "application/x-www-form-urlencoded"}});
        // The server answers the confirmation with a redirect. The fake engine follows none by
        // itself, so the Location header is handed on as urlChanged, as a browser arriving there
        // would report it.
        ASSERT_EQ(sent.status, 303) << sent.body.toStdString();
        Q_EMIT engine.last->urlChanged(QUrl(QString::fromLatin1(sent.header("Location"))));
        flush();
    }

    // The login page's WeChat button, the QR page confirmed under the name,
    // and the login stored: both pages have closed.
    void signInByWeChat(const QString& name) {
        // Expects to start signed out and with no login or web page left open, because shown takes
        // the first match and would otherwise find an old one.
        gotoPage(nav(), new LoginPage());
        flush();
        ASSERT_NE(shown<LoginPage>(), nullptr);
        QTest::mouseClick(shown<LoginPage>()->thirdButton(7), Qt::LeftButton);
        flush();
        EXPECT_EQ(topRoute(), nullptr);  // no hint
        confirmQrPage(name);
        ASSERT_TRUE(waitFor([&] { return AccountManager::instance().isLogin(); }));
        ASSERT_TRUE(waitFor([&] { return !shown<LoginPage>() && !shown<WindowsWebViewPage>(); }));
    }

    // Lives as long as the fixture object, so it is still there when TearDown closes the web pages
    // and uninstalls it.
    FakeWebEngine engine;
};

TEST_F(WeChatQrSignInTest, AnAccountMadeByTheQrPageSignsInAgainAndCanBeDeleted) {
    // Left as if by an earlier password login, so the check below proves that signing in by WeChat
    // clears the remembered account.
    KV::saveSysString(QStringLiteral("login_account"), QStringLiteral("old@example.com"));
    signInByWeChat(QStringLiteral("Wei"));
    const QList<Json> sent = requestsTo("account/loginwx", 1);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.back()["form"]["webauth"], "true");
    EXPECT_EQ(AccountManager::instance().user()->platform, User::kPlatformWechat);
    const QString uid = AccountManager::instance().getLoginUserId();
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), 7);
    EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")));

    // Signed out, the same WeChat signs in to the same account.
    AccountManager::instance().onLogout();
    flush();
    signInByWeChat(QStringLiteral("Wei"));
    // The same name confirmed on the QR page must lead back to the same user id, not to a second
    // account.
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), uid);

    // And it can delete itself by a new authorisation of the same WeChat.
    gotoPage(nav(), new DeleteAccountByAuth());
    flush();
    auto* deletion = shown<DeleteAccountByAuth>();
    ASSERT_NE(deletion, nullptr);
    QTest::mouseClick(deletion->findChild<ProcessButton*>(QStringLiteral("DeleteAuthConfirm")), Qt::LeftButton);
    flush();
    confirmQrPage(QStringLiteral("Wei"));
    ASSERT_TRUE(waitFor([&] { return !AccountManager::instance().isLogin(); }));
    const QList<Json> cancelled = requestsTo("account/cancelthirdaccount", 1);
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_EQ(cancelled.back()["form"]["pt"], "7");
    EXPECT_EQ(cancelled.back()["form"]["webauth"], "true");
    // Both pages must be gone before the next sign-in, or confirmQrPage could pick up the old web
    // page.
    ASSERT_TRUE(waitFor([&] { return !shown<DeleteAccountByAuth>() && !shown<WindowsWebViewPage>(); }));
    // Gone on the server: the next sign-in of this WeChat is a new account.
    signInByWeChat(QStringLiteral("Wei"));
    // A different id shows that the account was removed on the server and not merely signed out
    // here.
    EXPECT_NE(AccountManager::instance().getLoginUserId(), uid);
}

// Answers the file dialog at once with a pick prepared by the test, and treats saving as
// cancelled.
class AvatarPickSelector final : public FileSelector {
public:
    FilePick pick;
    FilePick openFiles(QWidget*, const FileTypeGroup&) override { return pick; }
    std::optional<QString> saveFile(QWidget*, const QString&) override { return std::nullopt; }
};

TEST_F(AccountPagesTest, TheRandomAvatarsCreditOpensTheIllustratorsProfile) {
    FakeUrlLauncher launcher;
    UrlLauncher::install(&launcher);
    // Its parent is the window and no page, so closing pages does not delete it; the test does
    // that itself at the end.
    auto* avatar = new AvatarChangeWidget({.avatar = QStringLiteral("https://res.example/a.png"),
                                           .offerButtons = true,
                                           .collapsible = true,
                                           .confirmRandom = true},
                                          window.get());
    avatar->randomAvatar();
    flush();
    // Searched from the window, because the question lies in an overlay and not inside the avatar
    // widget.
    auto* credit = window->findChild<QLabel*>(QStringLiteral("AvatarCreditLine"));
    ASSERT_NE(credit, nullptr);
    EXPECT_EQ(credit->textFormat(), Qt::RichText);
    EXPECT_TRUE(credit->text().contains(QStringLiteral("<u>") + ClientSettings::current().avatarIllustratorHandle +
                                        QStringLiteral("</u>")));
    EXPECT_TRUE(credit->text().startsWith(S::current().random_avatar_change_author_prefix()));
    QTest::mouseClick(credit, Qt::LeftButton);
    credit->setFocus();
    QTest::keyClick(credit, Qt::Key_Return);
    // One launch for the click and one for Return: the credit must work by mouse and by keyboard
    // alike.
    ASSERT_EQ(launcher.launched.size(), 2);
    EXPECT_TRUE(launcher.launched[0].toString().startsWith(ClientSettings::current().avatarIllustratorProfileUrl));
    // Reading the credit is no answer: the question still waits.
    EXPECT_NE(topRoute(), nullptr);
    EXPECT_EQ(avatar->shownAddress(), QStringLiteral("https://res.example/a.png"));
    topRoute()->close();
    flush();
    // The launcher is a local, so the global pointer to it is cleared before the test returns.
    UrlLauncher::install(nullptr);
    delete avatar;
}

TEST_F(AccountPagesTest, AnOwnAvatarPictureComesToTheCropAtMost720Square) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Twice as wide as high, so the longer side sets the scale: 2400 becomes 720, a factor of 0.3,
    // and 1200 becomes 360. A square picture would not show that the proportions are kept.
    QImage picture(2400, 1200, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    const QString file = dir.filePath(QStringLiteral("me.png"));
    ASSERT_TRUE(picture.save(file));
    AvatarPickSelector selector;
    selector.pick.files = {file};
    FileSelector::install(&selector);
    functions::recordExpire(QStringLiteral("show_upload_tips"));
    // Emptied first, so the single copy counted below can only come from this upload.
    QDir(ImageCropPage::cropFolder()).removeRecursively();
    // On a page of its own, as the profile holds it: the crop page comes
    // above that page and leaves back to it.
    auto* host = new QWidget();
    auto* avatar = new AvatarChangeWidget({.avatar = QStringLiteral("https://res.example/a.png"), .offerButtons = true},
                                          host);
    gotoPage(nav(), host);
    flush();
    avatar->startUpload();
    ASSERT_TRUE(waitFor([&] { return shown<ImageCropPage>() && shown<ImageCropPage>()->isVisible(); }));
    const QStringList copies = QDir(ImageCropPage::cropFolder()).entryList({QStringLiteral("avatar_pick_*.png")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(QImage(QDir(ImageCropPage::cropFolder()).filePath(copies.first())).size(), QSize(720, 360));
    // Scaling works on a copy; the user's own file keeps its size.
    EXPECT_EQ(QImage(file).size(), QSize(2400, 1200));
    // Leaving the crop changes nothing, asks for no token and leaves no copy.
    ASSERT_TRUE(waitFor([&] { return shown<ImageCropPage>()->isLoaded() && shown<ImageCropPage>()->cancelButton()->isEnabled(); }));
    // click() does nothing on a disabled button, which is why the wait above also asks for
    // isEnabled.
    shown<ImageCropPage>()->cancelButton()->click();
    // Either outcome counts as left, since the page may be hidden before it is deleted.
    ASSERT_TRUE(waitFor([&] {
        const ImageCropPage* crop = shown<ImageCropPage>();
        return !crop || !crop->isVisible();
    }));
    EXPECT_TRUE(QDir(ImageCropPage::cropFolder()).entryList({QStringLiteral("avatar_pick_*.png")}, QDir::Files).isEmpty());
    EXPECT_EQ(avatar->shownAddress(), QStringLiteral("https://res.example/a.png"));
    EXPECT_TRUE(requestsTo("common/uploadtoken", 0).isEmpty());
    FileSelector::install(nullptr);
}

// After a code was asked for, the button counts down the seconds in which
// a new request for the account would be refused; another account may ask
// at once.
TEST_F(AccountPagesTest, TheCodeButtonCountsDownAfterACodeWasSent) {
    gotoPage(nav(), new RegisterVerifyPage(RegisterVerifyPresenterImpl::kModeRegister));
    flush();
    auto* page = shown<RegisterVerifyPage>();
    ASSERT_NE(page, nullptr);
    QPushButton* button = page->codeButton();
    page->accountField()->setText(QStringLiteral("cd@example.com"));
    EXPECT_EQ(button->text(), QStringLiteral("Get Verification Code"));
    button->click();
    // Both conditions matter: the request has finished and the button is on show again before its
    // text is read.
    ASSERT_TRUE(waitFor([&] { return !page->presenter().busy() && button->isVisible(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Resend in 10 s"));
    // The steps add up and the seconds left are rounded up. From 10 s, 1000 ms leaves 9; another
    // 3500 makes 4500, leaving 5.5 s, shown as 6; another 5500 makes 10000, and the plain text
    // returns.
    const struct {
        int ms;
        const char* text;
    } steps[] = {{1000, "Resend in 9 s"}, {3500, "Resend in 6 s"}, {5500, "Get Verification Code"}};
    for (const auto& step : steps) {
        // The clock moves before the timers fire, so the tick that runs next already reads the new
        // time.
        advanceMs(step.ms);
        delays.advance(step.ms);
        flush();
        EXPECT_EQ(button->text(), QString::fromLatin1(step.text)) << step.ms;
    }
    // The countdown stops its timer when it ends and does not keep ticking on an idle page.
    EXPECT_EQ(delays.pending(), 0);
    // The count is per account.
    advanceMs(-5000);
    // With the clock set back by 5000 ms, 5 of the 10 seconds have passed since the code was sent,
    // so that account has 5 s left again. The text follows from the clock and the stored time, not
    // from counted ticks.
    delays.advance(0);
    page->accountField()->setText(QStringLiteral("other@example.com"));
    EXPECT_EQ(button->text(), QStringLiteral("Get Verification Code"));
    page->accountField()->setText(QStringLiteral("cd@example.com"));
    EXPECT_EQ(button->text(), QStringLiteral("Resend in 5 s"));
}

// The profile's avatar is collapsed to its picture: it keeps the picture's
// width under the page's centring column, and a tap on the picture opens its
// buttons, whose random avatar goes to the page.
TEST_F(AccountPagesTest, TheProfileAvatarIsShownAndATapOnItOpensItsButtons) {
    loginAs(QStringLiteral("13800000011"), QStringLiteral("secret1"));
    gotoPage(nav(), new AccountInfoPage());
    waitFor([this] { return shown<AccountInfoPage>() && shown<AccountInfoPage>()->loaded(); });
    flush();
    auto* avatar = shown<AvatarChangeWidget>();
    ASSERT_NE(avatar, nullptr);
    ASSERT_TRUE(avatar->isVisible());
    // A lower bound is enough to notice the picture being squeezed to nothing by the layout.
    EXPECT_GE(avatar->width(), 80);
    EXPECT_GE(avatar->height(), 80);
    // findChild also returns hidden children, so the collapsed button can be fetched now and the
    // same pointer checked again after the tap.
    auto* random = avatar->findChild<QToolButton*>(QStringLiteral("AvatarRandomButton"));
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(random->isVisible());

    clickInWindow(avatar, avatar->avatarCircle().center().toPoint());
    flush();
    ASSERT_TRUE(random->isVisible());
    EXPECT_GT(random->width(), 0);
    // visibleRegion leaves out what the parents clip, so equal sizes mean that the whole button is
    // in view and not cut off by the avatar's former height.
    EXPECT_EQ(random->visibleRegion().boundingRect().size(), random->size());
}

TEST_F(AccountPagesTest, Looks) {
    // Used after each look, so the next one starts from an empty window. It goes from the overlays
    // down to the pages, as TearDown does.
    auto closeAll = [this] {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pop()) flush();
    };
    // The login page and the avatar's question also at the larger desktop
    // size.
    static const ShellLook wide[] = {
        {QSize(1280, 800), false, "wide_light"}, {QSize(1280, 800), true, "wide_dark"},
        {QSize(420, 800), false, "narrow_light"}, {QSize(420, 800), true, "narrow_dark"},
    };
    renderLooks(QStringLiteral("login"), [this] { gotoPage(nav(), new LoginPage()); }, closeAll);
    renderLooks(QStringLiteral("login"), [this] { gotoPage(nav(), new LoginPage()); }, closeAll, wide);
    renderLooks(QStringLiteral("login_tips"), [this] { gotoPage(nav(), new LoginTipsWidget()); }, closeAll);
    renderLooks(QStringLiteral("register_verify"),
                [this] { gotoPage(nav(), new RegisterVerifyPage(RegisterVerifyPresenterImpl::kModeRegister)); }, closeAll);
    // The account and code are made up; the page is only drawn and nothing is submitted.
    renderLooks(QStringLiteral("register_info"),
                [this] { gotoPage(nav(), new RegisterInfoPage(QStringLiteral("a@b.cd"), QStringLiteral("1"))); }, closeAll);
    renderLooks(QStringLiteral("set_pwd"), [this] { gotoPage(nav(), new SetPwdPage(1, QStringLiteral("a@b.cd"), QStringLiteral("1"))); },
                closeAll);
    // The flush is needed before the row can be reached through the shown page; the tap then
    // brings the row's choices into the picture.
    renderLooks(QStringLiteral("proxy"), [this] {
        ProxySettingsPage::show(nav());
        flush();
        shown<ProxySettingsPage>()->protocolRow()->tap();
    }, closeAll);
    // The looks above are taken signed out. Those below need an account, so the login happens once
    // here and holds to the end.
    loginAs(QStringLiteral("13800000010"), QStringLiteral("secret1"));
    renderLooks(QStringLiteral("account_info"), [this] {
        gotoPage(nav(), new AccountInfoPage());
        // Without this wait the picture could catch the page before its profile data has arrived.
        waitFor([this] { return shown<AccountInfoPage>() && shown<AccountInfoPage>()->loaded(); });
    }, closeAll);
    renderLooks(QStringLiteral("avatar_dialog"), [this] {
        gotoPage(nav(), new AccountInfoPage());
        waitFor([this] { return shown<AccountInfoPage>() && shown<AccountInfoPage>()->loaded(); });
        shown<AvatarChangeWidget>()->randomAvatar();
    }, closeAll, wide);
    renderLooks(QStringLiteral("delete_step1"), [this] { gotoPage(nav(), new DeleteAccoutnStep1()); }, closeAll);
    renderLooks(QStringLiteral("delete_by_pwd"), [this] { gotoPage(nav(), new DeleteAccountByPwd()); }, closeAll);
    renderLooks(QStringLiteral("delete_by_auth"), [this] { gotoPage(nav(), new DeleteAccountByAuth()); }, closeAll);
    // Scripted records keep the picture the same from run to run, with fixed ids, names and times
    // one hour apart. One is marked as current and one is not, so both kinds of row are drawn.
    ASSERT_TRUE(_server->script({{"path", "account/loginrecords2"},
                                 {"ec", 200},
                                 {"data", {{"list", Json::array({{{"id", 1}, {"time", 1750000000}, {"deviceid", "x"}, {"iscurrent", 1}, {"name", "This PC"}},
                                                                 {{"id", 2}, {"time", 1750003600}, {"deviceid", "d2"}, {"iscurrent", 0}, {"name", "Old phone"}}})}}}}));
    renderLooks(QStringLiteral("login_records"), [this] {
        LoginRecordManagePage::start(nav());
        waitFor([this] { return shown<LoginRecordManagePage>() && !shown<LoginRecordManagePage>()->loading(); });
    }, closeAll);
}

}  // namespace
