// The account pages in the window against zelto-server: sign-in and
// registration by the keyboard, the account page, deletion, the login
// records and the proxy settings, and their looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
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
#include "ui/account/account_info_page.h"
#include "ui/account/account_page_kit.h"
#include "ui/account/delete/delete_account_by_auth.h"
#include "ui/account/delete/delete_account_by_pwd.h"
#include "ui/account/delete/delete_accoutn_step1.h"
#include "ui/account/login_page.h"
#include "ui/account/loginrecord/login_record_manage_page.h"
#include "ui/account/register_info_page.h"
#include "ui/account/register_verify_page.h"
#include "ui/account/set_pwd_page.h"
#include "ui/base/app_pages.h"
#include "ui/base/navigation.h"
#include "ui/base/navigator.h"
#include "ui/base/overlay_route.h"
#include "ui/settings/proxy_settings_page.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"

namespace {

class AccountPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        AccountManager::instance().onLogout();
    }
    void TearDown() override {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pop()) flush();
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }
    template <typename T>
    T* shown() const {
        return window->findChild<T*>();
    }
    // An account made on the server; logged out again afterwards.
    void makeAccount(const QString& account, const QString& password) {
        RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeRegister);
        QCoro::waitFor(verify.getVerifyCode(account));
        const QString code = server_outbox::lastCodeFor(*_server, account);
        ASSERT_FALSE(code.isEmpty());
        RegisterInfoPresenterImpl info(account, code);
        ASSERT_TRUE(QCoro::waitFor(info.submitProfile(QStringLiteral("Mei"), password)));
        AccountManager::instance().onLogout();
        flush();
    }
    void loginAs(const QString& account, const QString& password) {
        makeAccount(account, password);
        LoginPresenterImpl login;
        ASSERT_TRUE(QCoro::waitFor(login.gotoLogin(account, password)));
        flush();
    }
    void typeInto(QWidget* field, const QString& text) { QTest::keyClicks(field, text); }
    QWidget* focused() const { return QApplication::focusWidget(); }

    RecordingToastSink toasts;
};

TEST_F(AccountPagesTest, SignInByTabAndEnter) {
    makeAccount(QStringLiteral("kb@example.com"), QStringLiteral("secret1"));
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
    EXPECT_EQ(focused(), page->passwordField());
    typeInto(page->passwordField(), QStringLiteral("secret1"));
    QTest::keyClick(page->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return AccountManager::instance().isLogin(); }));
    ASSERT_TRUE(waitFor([&] { return shown<LoginPage>() == nullptr; }));
    EXPECT_EQ(requestsTo("account/login", 1).size(), 1);
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), QStringLiteral("kb@example.com"));
}

TEST_F(AccountPagesTest, TheThirdPartyButtonsOnlyShowTheHint) {
    gotoPage(nav(), new LoginPage());
    flush();
    auto* page = shown<LoginPage>();
    ASSERT_NE(page, nullptr);
    for (int code : {7, 5, 3}) {
        QTest::mouseClick(page->thirdButton(code), Qt::LeftButton);
        flush();
        ASSERT_NE(topRoute(), nullptr) << code;
        topRoute()->close();
        flush();
    }
    EXPECT_TRUE(requestsTo("account/loginwx", 0).isEmpty());
}

TEST_F(AccountPagesTest, RegisterByTheKeyboardWithTheCodeFromTheOutbox) {
    gotoPage(nav(), new LoginPage());
    flush();
    auto* login = shown<LoginPage>();
    ASSERT_NE(login, nullptr);
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("LoginSignUpButton")), Qt::LeftButton);
    flush();
    auto* verify = shown<RegisterVerifyPage>();
    ASSERT_NE(verify, nullptr);
    verify->accountField()->setFocus();
    typeInto(verify->accountField(), QStringLiteral("new@example.com"));
    QTest::keyClick(verify->accountField(), Qt::Key_Return);
    EXPECT_EQ(focused(), verify->codeField());
    QTest::keyClick(verify->codeField(), Qt::Key_Tab);
    EXPECT_EQ(focused(), verify->codeButton());
    QTest::keyClick(verify->codeButton(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return verify->presenter().hasDigest(); }));
    EXPECT_TRUE(verify->nextButton()->isVisible());
    EXPECT_EQ(focused(), verify->codeField());
    typeInto(verify->codeField(), server_outbox::lastCodeFor(*_server, QStringLiteral("new@example.com")));
    QTest::keyClick(verify->codeField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown<RegisterInfoPage>() != nullptr; }));
    auto* info = shown<RegisterInfoPage>();
    ASSERT_TRUE(info->presenter().avatar().has_value());
    EXPECT_TRUE(info->presenter().avatar()->contains(QStringLiteral("avatar/randv1_")));
    info->nicknameField()->setFocus();
    typeInto(info->nicknameField(), QStringLiteral("Neo"));
    QTest::keyClick(info->nicknameField(), Qt::Key_Return);
    EXPECT_EQ(focused(), info->passwordField());
    typeInto(info->passwordField(), QStringLiteral("secret1"));
    QTest::keyClick(info->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return AccountManager::instance().isLogin(); }));
    // The information, verification and login pages all closed.
    ASSERT_TRUE(waitFor([&] {
        return !shown<RegisterInfoPage>() && !shown<RegisterVerifyPage>() && !shown<LoginPage>();
    }));
    EXPECT_EQ(AccountManager::instance().user()->name, QStringLiteral("Neo"));
}

TEST_F(AccountPagesTest, AccountPageRowsNicknameAndLogout) {
    loginAs(QStringLiteral("13800000009"), QStringLiteral("secret1"));
    gotoPage(nav(), new AccountInfoPage());
    auto* page = shown<AccountInfoPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->loaded(); }));
    EXPECT_NE(page->bindRow(2), nullptr);
    EXPECT_NE(page->bindRow(7), nullptr);
    ASSERT_NE(page->bindRow(6), nullptr);
    EXPECT_EQ(page->bindRow(6)->value(), QStringLiteral("Not Bound"));
    page->findChild<AccountOptionRow*>(QStringLiteral("AccountLogoutRow"))->tap();
    flush();
    ASSERT_NE(topRoute(), nullptr);
    auto* confirm = topRoute()->findChild<QPushButton*>(QStringLiteral("ZTDialogConfirm"));
    if (!confirm) {
        for (QPushButton* b : topRoute()->findChildren<QPushButton*>())
            if (b->text() == S::current().common_confirm()) confirm = b;
    }
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !AccountManager::instance().isLogin(); }));
    ASSERT_TRUE(waitFor([&] { return shown<AccountInfoPage>() == nullptr; }));
}

TEST_F(AccountPagesTest, DeleteByPasswordFromTheRiskNotice) {
    loginAs(QStringLiteral("del@example.com"), QStringLiteral("secret1"));
    gotoPage(nav(), new AccountInfoPage());
    ASSERT_TRUE(waitFor([&] { return shown<AccountInfoPage>() && shown<AccountInfoPage>()->loaded(); }));
    gotoPage(nav(), new DeleteAccoutnStep1());
    flush();
    shown<DeleteAccoutnStep1>()->next();
    flush();
    auto* byPwd = shown<DeleteAccountByPwd>();
    ASSERT_NE(byPwd, nullptr);
    EXPECT_EQ(shown<DeleteAccoutnStep1>(), nullptr);
    typeInto(byPwd->passwordField(), QStringLiteral(" 12 "));
    EXPECT_FALSE(byPwd->enabled());
    byPwd->passwordField()->clear();
    typeInto(byPwd->passwordField(), QStringLiteral("secret1"));
    EXPECT_TRUE(byPwd->enabled());
    QTest::keyClick(byPwd->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !AccountManager::instance().isLogin(); }));
    ASSERT_TRUE(waitFor([&] { return !shown<DeleteAccountByPwd>() && !shown<AccountInfoPage>(); }));
    EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")).has_value());
}

TEST_F(AccountPagesTest, LoginRecordsAsADialogOnTheDesktopAndAPageWhenNarrow) {
    loginAs(QStringLiteral("rec@example.com"), QStringLiteral("secret1"));
    ASSERT_TRUE(_server->script({{"path", "account/loginrecords2"},
                                 {"ec", 200},
                                 {"data", {{"list", Json::array({{{"id", 1}, {"time", 1750000000}, {"deviceid", "x"}, {"iscurrent", 1}, {"name", "This PC"}},
                                                                 {{"id", 2}, {"time", 1750003600}, {"deviceid", "d2"}, {"iscurrent", 0}, {"name", "Old phone"}}})}}}}));
    LoginRecordManagePage::start(nav());
    ASSERT_TRUE(waitFor([&] { return shown<LoginRecordManagePage>() && !shown<LoginRecordManagePage>()->loading(); }));
    EXPECT_NE(topRoute(), nullptr);
    auto* page = shown<LoginRecordManagePage>();
    EXPECT_EQ(page->model()->rowCount(), 2);
    ASSERT_TRUE(_server->script({{"path", "account/removelogin"}, {"ec", 200}, {"times", 1}}));
    QCoro::waitFor(page->presenter().doDelete(1));
    flush();
    EXPECT_EQ(page->model()->rowCount(), 1);
    topRoute()->close();
    flush();
    openWindow(QSize(420, 800));
    LoginRecordManagePage::start(nav());
    flush();
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_NE(qobject_cast<LoginRecordManagePage*>(nav()->currentPage()), nullptr);
}

// Requests name every device "Windows", as the protocol has it; the row of
// this machine names the system it really runs, the others stay as stored.
TEST(LoginRecordNameTest, ThisMachineIsNamedByItsSystem) {
    struct Case {
        bool current;
        std::optional<QString> name;
        QString shown;
    };
    const Case cases[] = {
        {true, QStringLiteral("Windows"), QSysInfo::prettyProductName()},
        {false, QStringLiteral("Windows"), QStringLiteral("Windows")},
        {true, QStringLiteral("This PC"), QStringLiteral("This PC")},
        {false, std::nullopt, QStringLiteral("--")},
    };
    for (const Case& c : cases) {
        LoginRecord record;
        record.iscurrent = c.current;
        record.name = c.name;
        EXPECT_EQ(LoginRecordListModel::shownName(record), c.shown) << c.name.value_or(QString()).toStdString();
    }
    EXPECT_NE(QSysInfo::prettyProductName(), QStringLiteral("Windows"));
}

TEST_F(AccountPagesTest, ProxyPageChecksAndSaves) {
    ProxySettingsPage::show(nav());
    flush();
    auto* page = shown<ProxySettingsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->hostField()->isVisible());
    page->protocolRow()->tap();
    flush();
    EXPECT_TRUE(page->hostField()->isVisible());
    typeInto(page->hostField(), QStringLiteral("proxy"));
    typeInto(page->portField(), QStringLiteral("70000x"));
    EXPECT_EQ(page->portField()->text(), QStringLiteral("70000"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    flush();
    EXPECT_NE(shown<ProxySettingsPage>(), nullptr);
    page->hostField()->setText(QStringLiteral("10.1.2.3"));
    page->portField()->setText(QStringLiteral("8080"));
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return topRoute() == nullptr || topRoute()->isClosed(); }));
    EXPECT_EQ(KV::getSysString(QStringLiteral("server_proxy")), QStringLiteral("10.1.2.3:8080"));
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Proxy saved")));
}

TEST_F(AccountPagesTest, Looks) {
    auto closeAll = [this] {
        while (topRoute()) {
            topRoute()->close();
            flush();
        }
        while (nav()->pop()) flush();
    };
    renderLooks(QStringLiteral("login"), [this] { gotoPage(nav(), new LoginPage()); }, closeAll);
    renderLooks(QStringLiteral("register_verify"),
                [this] { gotoPage(nav(), new RegisterVerifyPage(RegisterVerifyPresenterImpl::kModeRegister)); }, closeAll);
    renderLooks(QStringLiteral("register_info"),
                [this] { gotoPage(nav(), new RegisterInfoPage(QStringLiteral("a@b.cd"), QStringLiteral("1"))); }, closeAll);
    renderLooks(QStringLiteral("set_pwd"), [this] { gotoPage(nav(), new SetPwdPage(1, QStringLiteral("a@b.cd"), QStringLiteral("1"))); },
                closeAll);
    renderLooks(QStringLiteral("proxy"), [this] {
        ProxySettingsPage::show(nav());
        flush();
        shown<ProxySettingsPage>()->protocolRow()->tap();
    }, closeAll);
    loginAs(QStringLiteral("13800000010"), QStringLiteral("secret1"));
    renderLooks(QStringLiteral("account_info"), [this] {
        gotoPage(nav(), new AccountInfoPage());
        waitFor([this] { return shown<AccountInfoPage>() && shown<AccountInfoPage>()->loaded(); });
    }, closeAll);
    renderLooks(QStringLiteral("delete_step1"), [this] { gotoPage(nav(), new DeleteAccoutnStep1()); }, closeAll);
    renderLooks(QStringLiteral("delete_by_pwd"), [this] { gotoPage(nav(), new DeleteAccountByPwd()); }, closeAll);
    renderLooks(QStringLiteral("delete_by_auth"), [this] { gotoPage(nav(), new DeleteAccountByAuth()); }, closeAll);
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
