/*
 * Runs the presenters behind the account pages against a local server and checks what each action
 * leaves behind: the requests sent, the stored user, the toasts and the login events. Most tests
 * start from a freshly registered phone account, script one server reply, call a presenter and
 * then compare. A reply scripted with "times" 1 is used up by one request, after which the server
 * answers normally, so a test can follow a refusal with a success. Work that a presenter starts
 * without handing back a task needs the event loop to run before its request can be checked.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "core/functions/functions.h"

#include "account/account_info_presenter_impl.h"
#include "account/delete_account_presenter_impl.h"
#include "account/login_record_manage_presenter_impl.h"
#include "account/random_avatar_generator.h"
#include "account_flow_fixture.h"
#include "core/kv/kv.h"
#include "database/user_log_dao.h"
#include "support/run_events_until.h"

namespace accountflowtest {
namespace {

// Needs neither server nor login: bindRows and canUnbindPhone work on the User they are given.
TEST(AccountBindRowsTest, RowsByPlatformAndBindings) {
    S::load(AppLocale(QStringLiteral("en")));
    struct Case {
        int platform;
        std::optional<QString> phone, email, weixinid;
        QList<int> codes;
        QList<bool> bound;
    };
    // Code 7 follows weixinid, 6 the email and 2 the phone. An account of platform 6 gets no row
    // 6, and one of platform 7 no row 7. The last case has an empty phone, which counts like a
    // missing one: row 2 is left out, while 7 and 6 appear unbound.
    const Case cases[] = {
        {6, std::nullopt, QStringLiteral("a@b.c"), std::nullopt, {7}, {false}},
        {7, std::nullopt, std::nullopt, QStringLiteral("wx"), {6}, {false}},
        {2, QStringLiteral("138"), QStringLiteral("a@b.c"), QStringLiteral("wx"), {2, 7, 6}, {true, true, true}},
        {2, QString(), std::nullopt, std::nullopt, {7, 6}, {false, false}},
    };
    for (const Case& c : cases) {
        User user;
        user.platform = c.platform;
        user.phone = c.phone;
        user.email = c.email;
        user.weixinid = c.weixinid;
        const auto rows = AccountInfoPresenterImpl::bindRows(user);
        QList<int> codes;
        QList<bool> bound;
        // A row counts as bound when its value is present; the value's text is not compared here.
        for (const auto& row : rows) codes.append(row.code), bound.append(row.value.has_value());
        EXPECT_EQ(codes, c.codes) << c.platform;
        EXPECT_EQ(bound, c.bound) << c.platform;
    }
    User phoneOnly;
    phoneOnly.platform = 2;
    phoneOnly.phone = QStringLiteral("138");
    // The phone is the only way into this account, so it may not be unbound; adding an email to
    // the same user makes it possible.
    EXPECT_FALSE(AccountInfoPresenterImpl::canUnbindPhone(phoneOnly));
    phoneOnly.email = QStringLiteral("a@b.c");
    EXPECT_TRUE(AccountInfoPresenterImpl::canUnbindPhone(phoneOnly));
}

class RandomAvatarGeneratorTest : public AccountFlowFixture {};

// The replaced random source returns the ends of its range. The highest draw must name picture 748
// and the draw 0 picture 1, which fits a bound of 748 with one added: 747 + 1 and 0 + 1.
TEST_F(RandomAvatarGeneratorTest, NumbersStayFromOneTo748) {
    zelto::random::setForTests([](quint32 bound) { return bound - 1; });
    EXPECT_TRUE(RandomAvatarGenerator::getRandomImageKey().endsWith(QStringLiteral("avatar/randv1_748.png")));
    zelto::random::setForTests([](quint32) { return 0u; });
    EXPECT_TRUE(RandomAvatarGenerator::getRandomImageKey().endsWith(QStringLiteral("avatar/randv1_1.png")));
    // The replacement is process-wide, and AccountFlowFixture's TearDown resets the clock but not
    // this source, so it is put back here.
    zelto::random::setForTests({});
    EXPECT_TRUE(RandomAvatarGenerator::assembleUploadUserAvatar(QStringLiteral("k1")).endsWith(QStringLiteral("k1!avatar_webp")));
}

class AccountInfoTest : public AccountFlowFixture {
protected:
    // A fatal failure in the base SetUp returns only from that function, hence the check before
    // registering. Clearing the events drops those of the registration, so tests can compare the
    // whole list with what their own action posted.
    void SetUp() override {
        AccountFlowFixture::SetUp();
        if (HasFatalFailure()) return;
        registerAccount(QStringLiteral("13800000003"), QStringLiteral("secret1"), QStringLiteral("Old"));
        events.clear();
    }
};

TEST_F(AccountInfoTest, NicknameIsStoredWhenTheServerTakesIt) {
    AccountInfoPresenterImpl presenter;
    // An unchanged name and a blank one are both turned down before any request; the blank one
    // also gives the toast checked below.
    EXPECT_FALSE(presenter.onSetName(QStringLiteral("Old")));
    EXPECT_FALSE(presenter.onSetName(QStringLiteral("   ")));
    EXPECT_EQ(toasts.texts.back(), QStringLiteral("Please enter your nickname"));
    EXPECT_TRUE(requestsTo("user/update").isEmpty());

    ASSERT_TRUE(_server->script({{"path", "user/update"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    // True means the name was taken for sending, not that the server agreed: the scripted reply
    // refuses it. The shown name is trimmed and changes at once, while the stored user keeps
    // "Old".
    EXPECT_TRUE(presenter.onSetName(QStringLiteral(" New ")));
    EXPECT_EQ(presenter.shownNickname(), QStringLiteral("New"));
    runEventsUntil([] { return requestsTo("user/update").size() == 1; });
    ASSERT_EQ(requestsTo("user/update").size(), 1);
    ASSERT_TRUE(runEventsUntil([this] { return toasts.texts.contains(QStringLiteral("busy")); }));
    EXPECT_EQ(AccountManager::instance().user()->name, QStringLiteral("Old"));

    // The refusal has been used up, so this request succeeds and the stored name follows.
    EXPECT_TRUE(QCoro::waitFor(AccountInfoPresenterImpl::updateInfo(QStringLiteral("New"), std::nullopt)));
    EXPECT_EQ(AccountManager::instance().user()->name, QStringLiteral("New"));
    const auto v = Json::parse(field(requestsTo("user/update").back(), "v").toStdString());
    // "v" holds only the fields that change; the avatar passed as nullopt is left out altogether.
    EXPECT_EQ(v, (Json{{"name", "New"}}));
}

TEST_F(AccountInfoTest, AvatarCommitSendsTheLastOneAndUndoesARefusal) {
    const QString old = AccountManager::instance().user()->avatar.value_or(QString());
    {
        // Committing without a newly chosen avatar must send nothing.
        AccountInfoPresenterImpl untouched;
        untouched.commitAvatar();
    }
    EXPECT_TRUE(requestsTo("user/update").isEmpty());

    ASSERT_TRUE(_server->script({{"path", "user/update"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    // The first argument is the avatar to return to: after the refusal the stored user must hold
    // it again.
    EXPECT_FALSE(QCoro::waitFor(AccountInfoPresenterImpl::commitAvatar(old, QStringLiteral("https://x/a1.png"))));
    EXPECT_EQ(AccountManager::instance().user()->avatar.value_or(QString()), old);

    {
        // Two choices and one commit: only a3 may be sent. The presenter is destroyed before the
        // event loop runs again, so the request must not depend on it.
        AccountInfoPresenterImpl presenter;
        presenter.setNewAvatar(QStringLiteral("https://x/a2.png"));
        presenter.setNewAvatar(QStringLiteral("https://x/a3.png"));
        presenter.commitAvatar();
    }
    // Checked before the event loop runs, so the new avatar is stored ahead of the server's
    // answer.
    EXPECT_EQ(AccountManager::instance().user()->avatar, QStringLiteral("https://x/a3.png"));
    runEventsUntil([] { return requestsTo("user/update").size() == 2; });
    // Two requests in all: the refused a1 and this a3; one for a2 would make three.
    ASSERT_EQ(requestsTo("user/update").size(), 2);
    const auto v = Json::parse(field(requestsTo("user/update").back(), "v").toStdString());
    EXPECT_EQ(v, (Json{{"avatar", "https://x/a3.png"}}));
    bool logged = false;
    for (const auto& entry : UserLogDao().listAll())
        if (entry->tag == QStringLiteral("ChangeAvatar") && entry->message.contains(QStringLiteral("https://x/a3.png")))
            logged = true;
    EXPECT_TRUE(logged);
}

// The account was registered by phone, so the email is a second binding and can be taken off
// again.
TEST_F(AccountInfoTest, BindAndUnbindAnEmail) {
    RegisterVerifyPresenterImpl verify(RegisterVerifyPresenterImpl::kModeBindEmail);
    const QString code = requestCode(verify, QStringLiteral("mine@example.com"));
    ASSERT_EQ(QCoro::waitFor(verify.startRegister(QStringLiteral("mine@example.com"), code)),
              RegisterVerifyPresenterImpl::Next::Bound);
    AccountInfoPresenterImpl presenter;
    ASSERT_TRUE(_server->script({{"path", "account/unbind"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    // A refused unbinding must keep the email and also end the busy state, or the retry two lines
    // on could be blocked.
    EXPECT_FALSE(QCoro::waitFor(presenter.unBindAccount(User::kPlatformEmail)));
    EXPECT_FALSE(presenter.isBinding(User::kPlatformEmail));
    EXPECT_EQ(AccountManager::instance().user()->email, QStringLiteral("mine@example.com"));
    EXPECT_TRUE(QCoro::waitFor(presenter.unBindAccount(User::kPlatformEmail)));
    // Accepts a missing email as well as an empty one.
    EXPECT_TRUE(functions::textIsEmpty(AccountManager::instance().user()->email));
    EXPECT_EQ(field(requestsTo("account/unbind").back(), "pt"), QStringLiteral("6"));
}

TEST_F(AccountInfoTest, WeChatBoundElsewhereShowsTheServersMessage) {
    struct View : AccountInfoView {
        QStringList tips;
        void showHasBindWXTips(const QString& m) override { tips.append(m); }
    } view;
    AccountInfoPresenterImpl presenter(&view);
    // The error text is itself JSON. The presenter must take "msg" out of it and hand it to the
    // view; the same message must not appear as a toast too.
    ASSERT_TRUE(_server->script({{"path", "account/bindwx"}, {"ec", 8888},
                                 {"em", R"({"code":40006,"msg":"Bound to another account"})"}, {"times", 1}}));
    EXPECT_FALSE(QCoro::waitFor(presenter.doBindWeiXin(QStringLiteral("c"), true)));
    EXPECT_EQ(view.tips, QStringList{QStringLiteral("Bound to another account")});
    EXPECT_FALSE(toasts.texts.contains(QStringLiteral("Bound to another account")));
}

// The server drops the logout request, yet the local login must end, with exactly one event. The
// account name stays in the store, unlike after a deletion, where
// DeleteByPasswordForgetsTheAccount expects it gone.
TEST_F(AccountInfoTest, LogoutEndsLocallyEvenWhenTheServerFails) {
    ASSERT_TRUE(_server->script({{"path", "account/logout"}, {"drop", true}}));
    QCoro::waitFor(AccountInfoPresenterImpl::logout());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_EQ(events, QStringList{QStringLiteral("account.change:false")});
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), QStringLiteral("13800000003"));
}

TEST_F(AccountInfoTest, LoginRecordsLoadAndRemove) {
    LoginRecordManagePresenterImpl presenter;
    // Record 0 is marked as the current login and record 1 as another device, so the two deletions
    // below take different paths.
    ASSERT_TRUE(_server->script({{"path", "account/loginrecords2"},
                                 {"ec", 200},
                                 {"data", {{"list", Json::array({{{"id", 1}, {"time", 1}, {"deviceid", "here"}, {"iscurrent", 1}, {"name", "This"}},
                                                                 {{"id", 2}, {"time", 2}, {"deviceid", "d2"}, {"iscurrent", 0}, {"name", "Other"}}})}}},
                                 {"times", 1}}));
    QCoro::waitFor(presenter.load());
    ASSERT_TRUE(presenter.records());
    ASSERT_EQ(presenter.records()->size(), 2);
    EXPECT_FALSE(QCoro::waitFor(presenter.doDelete(0)));  // this device's
    ASSERT_TRUE(_server->script({{"path", "account/removelogin"}, {"ec", 200}, {"times", 1}}));
    // The argument is a position in the list, not a record id: position 1 sends id "2" as "did"
    // and device "d2" as "v", and the list shrinks to one.
    EXPECT_TRUE(QCoro::waitFor(presenter.doDelete(1)));
    ASSERT_EQ(presenter.records()->size(), 1);
    EXPECT_EQ(field(requestsTo("account/removelogin").back(), "did"), QStringLiteral("2"));
    EXPECT_EQ(field(requestsTo("account/removelogin").back(), "v"), QStringLiteral("d2"));

    LoginRecordManagePresenterImpl failing;
    ASSERT_TRUE(_server->script({{"path", "account/loginrecords2"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    QCoro::waitFor(failing.load());
    // A failed load still gives a list, an empty one, so reading it afterwards is valid.
    ASSERT_TRUE(failing.records());
    EXPECT_TRUE(failing.records()->isEmpty());
}

TEST_F(AccountInfoTest, DeleteByPasswordForgetsTheAccount) {
    // Blanks at the ends do not count: " 123 " has three characters left and is too short, while
    // four are enough.
    EXPECT_FALSE(DeleteAccountPresenterImpl::passwordEnabled(QStringLiteral(" 123 ")));
    EXPECT_TRUE(DeleteAccountPresenterImpl::passwordEnabled(QStringLiteral("1234")));
    DeleteAccountPresenterImpl presenter;
    // A wrong password must leave the login in place and end the loading state, so the person can
    // try again.
    EXPECT_FALSE(QCoro::waitFor(presenter.deleteByPassword(QStringLiteral("wrong-pass"))));
    EXPECT_FALSE(presenter.loading());
    EXPECT_TRUE(AccountManager::instance().isLogin());
    // The padded text is accepted for the password "secret1", so the blanks are trimmed before it
    // is compared.
    EXPECT_TRUE(QCoro::waitFor(presenter.deleteByPassword(QStringLiteral(" secret1 "))));
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")).has_value());
    // One event for both attempts: the failed one posted none.
    EXPECT_EQ(events, QStringList{QStringLiteral("account.change:false")});
}

TEST_F(AccountInfoTest, DeleteByScriptedBridges) {
    struct Case {
        int platform;
        SignInBridge::Platform bridge;
    };
    // The first pass turns the registered account into a WeChat one. Its deletion logs out, so the
    // second pass finds no login and sets up a Weibo user by hand.
    for (const Case c : {Case{User::kPlatformWechat, SignInBridge::Platform::WeChat},
                         Case{User::kPlatformWeibo, SignInBridge::Platform::Weibo}}) {
        SCOPED_TRACE(c.platform);
        if (!AccountManager::instance().isLogin()) {
            User user;
            user.id = QStringLiteral("55");
            user.platform = c.platform;
            AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
        } else {
            User user = *AccountManager::instance().user();
            user.platform = c.platform;
            AccountManager::instance().updateInfo(user, false);
        }
        auto bridge = std::make_shared<ScriptedSignInBridge>();
        SignInBridge::install(c.bridge, bridge);
        DeleteAccountPresenterImpl presenter;
        bool done = false;
        presenter.initAuth([&] { done = true; });
        // A cancelled authorisation says so and sends nothing.
        EXPECT_FALSE(presenter.gotoDelete(nullptr).has_value());
        // Each gotoDelete records a state of its own, and the answer carries it back: value(0) for
        // the cancelled attempt, value(1) for the second.
        bridge->answer({-1, std::nullopt, bridge->states.value(0), {}, {}});
        EXPECT_FALSE(toasts.texts.isEmpty());
        EXPECT_FALSE(presenter.gotoDelete(nullptr).has_value());
        ASSERT_TRUE(_server->script({{"path", "account/cancelthirdaccount"}, {"ec", 200}, {"times", 1}}));
        // The answer carries both a code and a token, so the check on "access_token" shows which
        // one is sent: the code for WeChat, the token for Weibo.
        bridge->answer({0, QStringLiteral("auth-code"), bridge->states.value(1), QStringLiteral("wb-uid"),
                        QStringLiteral("wb-token")});
        ASSERT_TRUE(runEventsUntil([&done] { return done; }));
        EXPECT_FALSE(AccountManager::instance().isLogin());
        // Recorded requests pile up over both passes, so the last one belongs to this pass.
        const Json sent = requestsTo("account/cancelthirdaccount").back();
        EXPECT_EQ(field(sent, "pt"), QString::number(c.platform));
        EXPECT_EQ(field(sent, "access_token"),
                  c.platform == User::kPlatformWechat ? QStringLiteral("auth-code") : QStringLiteral("wb-token"));
    }
}

// No bridge is installed here, so gotoDelete returns a hint to show instead of starting an
// authorisation.
TEST_F(AccountInfoTest, DeleteByAuthOnTheDesktopSendsNothing) {
    User user = *AccountManager::instance().user();
    user.platform = User::kPlatformQQ;
    AccountManager::instance().updateInfo(user, false);
    DeleteAccountPresenterImpl presenter;
    presenter.initAuth({});
    EXPECT_EQ(presenter.gotoDelete(nullptr), S::current().login_by_third_hint_for_pc());
    // The same presenter is used again, so the platform must be read from the current user at each
    // call, not kept from its construction.
    user.platform = User::kPlatformApple;
    AccountManager::instance().updateInfo(user, false);
    EXPECT_EQ(presenter.gotoDelete(nullptr), QStringLiteral("Currently only iOS devices support AppleID Log In"));
    EXPECT_TRUE(requestsTo("account/cancelthirdaccount").isEmpty());
}

}  // namespace
}  // namespace accountflowtest
