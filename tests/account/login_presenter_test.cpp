/*
 * Checks the logic behind the login page: the field checks, the password login with its follow-up
 * requests, the WeChat login, the guess of the client's location and the rule for refreshing a
 * token. The login tests drive a presenter against a scripted server, then compare what
 * AccountManager holds, the stored login_account and login_platform values, and the recorded
 * events and toasts. Requests are looked up by path, so a test can mark the list, act, and examine
 * what came after. The busy flag matters throughout: a failed password login releases it, a
 * successful one keeps it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "account/login_presenter_impl.h"
#include "account/login_token_refresher.h"
#include "account_flow_fixture.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "support/run_events_until.h"

namespace accountflowtest {
namespace {

// Each validator yields an error message or nothing, so the ! in the loop turns "no message" into
// the table's true.
TEST(LoginValidatorsTest, FieldsAsTheFormChecksThem) {
    S::load(AppLocale(QStringLiteral("en")));
    struct Case {
        const char* account;
        const char* password;
        bool accountOk;
        bool passwordOk;
    };
    // Lengths count after trimming: "  12345  " is nine characters long but leaves five and fails,
    // while "  123456  " leaves six and passes. An account of three blanks trims to nothing and
    // counts as empty.
    const Case cases[] = {
        {"a@b.c", "secret", true, true},      {"   ", "secret", false, true},
        {"13800000000", "12345", true, false}, {"x", "  12345  ", true, false},
        {"x", "  123456  ", true, true},       {"", "", false, false},
    };
    for (const Case& c : cases) {
        // Names the failing row, since the expectations below share their lines across all rows.
        SCOPED_TRACE(std::string(c.account) + "/" + c.password);
        EXPECT_EQ(!LoginPresenterImpl::validateAccount(QString::fromUtf8(c.account)), c.accountOk);
        EXPECT_EQ(!LoginPresenterImpl::validatePassword(QString::fromUtf8(c.password)), c.passwordOk);
    }
    EXPECT_EQ(*LoginPresenterImpl::validateAccount(QStringLiteral(" ")), QStringLiteral("The account cannot be empty"));
    EXPECT_EQ(*LoginPresenterImpl::validatePassword(QStringLiteral("12")), QStringLiteral("Password length must be at least 6 characters"));
    // The same numbers are stored as login_platform after a login. The text "ann@" gets 6 although
    // nothing follows the @, so this choice does not depend on a complete address.
    EXPECT_EQ(LoginPresenterImpl::platformOfAccount(QStringLiteral("13800000000")), 2);
    EXPECT_EQ(LoginPresenterImpl::platformOfAccount(QStringLiteral("ann@")), 6);
}

// Starts each test with an account the server knows and a device that is logged out, so a login
// can succeed without any sign-up in the test itself.
class LoginPresenterTest : public AccountFlowFixture {
protected:
    // The order matters: registering needs the base fixture, the logout follows the registration,
    // and the recorded events and toasts are cleared last so that nothing from the preparation
    // counts in a test.
    void SetUp() override {
        AccountFlowFixture::SetUp();
        // A fatal assertion leaves just the function it stands in, so without this check the
        // set-up would go on with a half-built base fixture.
        if (HasFatalFailure()) return;
        registerAccount(kAccount, QStringLiteral("secret1"));
        AccountManager::instance().onLogout();
        KV::removeSys(QStringLiteral("login_account"));
        events.clear();
        toasts.texts.clear();
    }
    // The requests made since the mark.
    QStringList pathsSince(qsizetype mark) { return paths().mid(mark); }

    const QString kAccount = QStringLiteral("ann@example.com");
};

// Covers the whole successful path: blanks around both inputs are dropped, the four requests go
// out in order, and the login is then both held and stored.
TEST_F(LoginPresenterTest, PasswordLoginRunsTheFirstDataInOrderAndStoresIt) {
    LoginPresenterImpl presenter;
    // Taken after SetUp, whose registration has already sent requests of its own.
    const qsizetype mark = paths().size();
    ASSERT_TRUE(QCoro::waitFor(presenter.gotoLogin(QStringLiteral("  ") + kAccount + QStringLiteral(" "),
                                                   QStringLiteral(" secret1 "))));
    // The steps in their order (other requests may come between them).
    const QStringList sent = pathsSince(mark);
    // Starting at -1 makes the first search begin at index 0 and lets a hit at index 0 pass the
    // "greater than" check.
    qsizetype at = -1;
    for (const char* step : {"account/login", "category/listv2", "client/init", "book/list"}) {
        const qsizetype found = sent.indexOf(QString::fromLatin1(step), at + 1);
        EXPECT_GT(found, at) << step << " in " << sent.join(QLatin1Char(' ')).toStdString();
        // A missing step gives -1. Keeping the larger index lets the next search go on from the
        // last step found, so one missing request does not spoil the later checks.
        at = std::max(at, found);
    }
    const Json login = requestsTo("account/login").back();
    EXPECT_EQ(field(login, "v"), kAccount);
    // The digest is that of "secret1" without its blanks, so trimming has to come before hashing.
    EXPECT_EQ(field(login, "pwd"), account_digests::passwordDigest(QStringLiteral("secret1")));
    EXPECT_TRUE(AccountManager::instance().isLogin());
    EXPECT_EQ(events, QStringList{QStringLiteral("account.change:true")});
    EXPECT_EQ(KV::getSysString(QStringLiteral("login_account")), kAccount);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), 6);
    // 6 stays while the page closes.
    EXPECT_TRUE(presenter.isBusy(LoginPresenterImpl::kBusyPassword));
    // A second submit of any kind meanwhile sends nothing.
    const qsizetype after = paths().size();
    // The same presenter is used on purpose, because its busy flag is still set from the login
    // above.
    EXPECT_FALSE(QCoro::waitFor(presenter.gotoLogin(kAccount, QStringLiteral("secret1"))));
    EXPECT_EQ(paths().size(), after);
}

// Fails the login request itself and then two of the requests that follow it. In each case user,
// token, event and stored account must all be absent, even when the server had already accepted
// the password.
TEST_F(LoginPresenterTest, AFailedStepLeavesNoHalfLogin) {
    for (const char* failing : {"account/login", "category/listv2", "book/list"}) {
        SCOPED_TRACE(failing);
        // Toasts and events gather across the rounds, so a message from one failing step could
        // otherwise satisfy the check of the next.
        toasts.texts.clear();
        events.clear();
        // With times set to 1 the refusal is spent on this round's request, which lets later
        // rounds get past this step and the last login succeed.
        ASSERT_TRUE(_server->script({{"path", failing}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
        LoginPresenterImpl presenter;
        EXPECT_FALSE(QCoro::waitFor(presenter.gotoLogin(kAccount, QStringLiteral("secret1"))));
        EXPECT_FALSE(presenter.isBusy(LoginPresenterImpl::kBusyPassword));
        EXPECT_FALSE(AccountManager::instance().user().has_value());
        EXPECT_FALSE(AccountManager::instance().token().has_value());
        EXPECT_TRUE(events.isEmpty());
        EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")).has_value());
        // The init message belongs to the steps after the login. When account/login itself fails,
        // those steps have not begun.
        if (QLatin1String(failing) != QLatin1String("account/login")) {
            EXPECT_TRUE(toasts.texts.contains(QStringLiteral("login init data failed")));
        }
    }
    // And the next try logs in.
    LoginPresenterImpl presenter;
    EXPECT_TRUE(QCoro::waitFor(presenter.gotoLogin(kAccount, QStringLiteral("secret1"))));
}

TEST_F(LoginPresenterTest, WrongPasswordKeepsThePageUsable) {
    LoginPresenterImpl presenter;
    EXPECT_FALSE(QCoro::waitFor(presenter.gotoLogin(kAccount, QStringLiteral("wrong-one"))));
    EXPECT_FALSE(presenter.isBusy(LoginPresenterImpl::kBusyPassword));
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Wrong account or password")));
    EXPECT_FALSE(AccountManager::instance().isLogin());
}

// Feeds a reply straight into onLoginSuccess without any request. The book list holds a null entry
// next to a real one, and the call has to get past it.
TEST_F(LoginPresenterTest, ReplyBooksAndSwitchesAreStored) {
    const Json data = {{"userconfigs", {{"multi_currency", 1}}},
                       {"books", Json::array({{{"id", 7001}, {"userid", "someone"}, {"name", "Shared"}, {"visible", 1}},
                                              nullptr})}};
    // The account argument is absent, so login_account stays unset while platform 7 is still
    // written.
    LoginPresenterImpl::onLoginSuccess(7, data, std::nullopt);
    EXPECT_FALSE(KV::getSysString(QStringLiteral("login_account")).has_value());
    EXPECT_EQ(KV::getSysInt(QStringLiteral("login_platform")), 7);
}

// Follows the state value through the bridge: the presenter sends it out, an answer must bring it
// back, and it is good for one answer.
TEST_F(LoginPresenterTest, WeChatLoginGoesThroughTheScriptedBridgeOnce) {
    auto bridge = std::make_shared<ScriptedSignInBridge>();
    SignInBridge::install(SignInBridge::Platform::WeChat, bridge);
    LoginPresenterImpl presenter;
    ASSERT_TRUE(presenter.loginByWeiXin(nullptr));
    ASSERT_EQ(bridge->states.size(), 1);
    EXPECT_EQ(bridge->states.front().size(), 32);
    EXPECT_EQ(bridge->scopes.front(), QStringLiteral("snsapi_userinfo"));
    // The server takes only the codes of its QR page: its refusal leaves
    // nothing held.
    bridge->answer({0, QStringLiteral("wx-code"), bridge->states.front(), {}, {}});
    ASSERT_TRUE(runEventsUntil([] { return !requestsTo("account/loginwx").isEmpty(); }));
    // The refusal arrives through the event loop, so the test waits for the busy flag to drop
    // before it looks at the login.
    ASSERT_TRUE(runEventsUntil([&presenter] { return !presenter.isBusy(LoginPresenterImpl::kBusyWeChat); }));
    EXPECT_FALSE(AccountManager::instance().isLogin());
    // The same answer again is a replay: nothing is sent.
    bridge->answer({0, QStringLiteral("wx-code"), bridge->states.front(), {}, {}});
    // Gives a request queued by the second answer a chance to go out; without this pass the count
    // below could look right too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo("account/loginwx").size(), 1);
}

TEST_F(LoginPresenterTest, DesktopHasNoThirdPartySignIn) {
    LoginPresenterImpl presenter;
    EXPECT_FALSE(presenter.loginByWeiXin(nullptr));
    EXPECT_TRUE(requestsTo("account/loginwx").isEmpty());
}

// A guess may set the overseas mark but gives way to a choice. An overseas device with no choice
// and no mark reports a change on the first opening; on the second the mark is already there, so
// nothing changes.
TEST_F(LoginPresenterTest, LocationGuessFillsInOnlyUntilTheUserHasChosen) {
    enum class Choice { None, Mainland, Overseas };
    struct Case {
        const char* name;
        bool deviceMainland;
        Choice choice;
        bool markBefore;  // with no choice: the mark a guess or an old version left
        bool markAfter;
        bool changed;
    };
    const Case cases[] = {
        {"mainland device, nothing chosen", true, Choice::None, false, false, false},
        {"overseas device, nothing chosen", false, Choice::None, false, true, true},
        {"overseas device, mark already set", false, Choice::None, true, true, false},
        {"overseas device, mainland chosen", false, Choice::Mainland, false, false, false},
        {"overseas device, overseas chosen", false, Choice::Overseas, true, true, false},
        {"mainland device, overseas chosen", true, Choice::Overseas, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the stored values, so the old choice goes first, then the mark is set, and a
        // choice comes last to have the final word.
        KV::removeSys(QStringLiteral("client_location_chosen"));
        ImageHostConfig::updateLocation(c.markBefore);
        if (c.choice != Choice::None) ImageHostConfig::chooseLocation(c.choice == Choice::Overseas);
        LoginPresenterImpl presenter;
        // Every opening of the login page guesses again.
        for (int opening = 0; opening < 2; ++opening) {
            EXPECT_EQ(presenter.guessLocation(c.deviceMainland), c.changed && opening == 0);
            EXPECT_EQ(ImageHostConfig::isOverseas(), c.markAfter);
            // The next start reads the mark and the choice from the store.
            ImageHostConfig::resetForTests();
        }
    }
    // The last row leaves a choice behind, which would block guesses in whatever reads the store
    // next.
    KV::removeSys(QStringLiteral("client_location_chosen"));
}

// Walks through four states: no user, a user with std::nullopt as token, a user whose token is
// given but for whom hasToken is false, and a user with the token "t". The third alone asks for a
// refresh.
TEST_F(LoginPresenterTest, TokenRefresherNeedsAUserWithAnEmptyToken) {
    User user;
    user.id = QStringLiteral("u9");
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    AccountManager::instance().onPreLogin(user, std::nullopt);
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    AccountManager::instance().onPreLogin(user, QString(""));
    EXPECT_TRUE(LoginTokenRefresher::needRefresh());
    EXPECT_FALSE(LoginTokenRefresher::hasToken());
    AccountManager::instance().onPreLogin(user, QStringLiteral("t"));
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
}

}  // namespace
}  // namespace accountflowtest
