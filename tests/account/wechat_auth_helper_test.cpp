/*
 * Checks how a WeChat sign-in starts and which answers are accepted. startAuth makes a fresh state
 * and hands it either to the installed bridge or to a QR web page; the answer must bring that
 * state back together with a code. Accepted codes reach the callback given to init with a flag for
 * the web route, and refused bridge answers go to the error callback. The bridge, the page opener
 * and the host variable are shared by the whole process, so tests that set them also clear them.
 */
#include <gtest/gtest.h>

#include "account/qq_handler.h"
#include "account/sign_in_bridge.h"
#include "account/wechat_auth_helper.h"
#include "account_flow_fixture.h"

namespace accountflowtest {
namespace {

// Needs no server: the bridge stands in for the WeChat app, and the helper's callbacks write
// straight into the members below.
class WeChatAuthHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        S::load(AppLocale(QStringLiteral("en")));
        bridge = std::make_shared<ScriptedSignInBridge>();
        SignInBridge::install(SignInBridge::Platform::WeChat, bridge);
        // The suffix records the route, so one comparison checks both the code and the web flag.
        helper.init([this](const QString& code, bool web) { codes.append(code + (web ? "/web" : "/sdk")); },
                    [this] { ++errors; });
    }
    // The helper is disposed of while the bridge is still installed. Bridge and opener are then
    // cleared because they are static and would carry over into the next test.
    void TearDown() override {
        helper.dispose();
        SignInBridge::install(SignInBridge::Platform::WeChat, nullptr);
        WeChatAuthHelper::setWebAuthOpener({});
    }
    std::shared_ptr<ScriptedSignInBridge> bridge;
    WeChatAuthHelper helper;
    QStringList codes;
    int errors = 0;
};

// A second start replaces the first state, so a late answer to the first attempt is an error. An
// accepted answer uses its state up.
TEST_F(WeChatAuthHelperTest, OnlyTheLatestStateAnswersAndOnlyOnce) {
    ASSERT_TRUE(helper.startAuth(nullptr));
    ASSERT_TRUE(helper.startAuth(nullptr));
    ASSERT_EQ(bridge->states.size(), 2);
    EXPECT_NE(bridge->states[0], bridge->states[1]);
    bridge->answer({0, QStringLiteral("c1"), bridge->states[0], {}, {}});
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(errors, 1);
    bridge->answer({0, QStringLiteral("c2"), bridge->states[1], {}, {}});
    EXPECT_EQ(codes, QStringList{QStringLiteral("c2/sdk")});
    // A replay of the accepted answer is refused.
    bridge->answer({0, QStringLiteral("c2"), bridge->states[1], {}, {}});
    EXPECT_EQ(codes.size(), 1);
    EXPECT_EQ(errors, 2);
    // An answer with an error code or without a code.
    helper.startAuth(nullptr);
    // Error code -2 is refused although a code comes with it, and the next answer lacks the code.
    // Each adds one error to the two counted so far, which makes 4.
    bridge->answer({-2, QStringLiteral("c3"), bridge->states[2], {}, {}});
    bridge->answer({0, std::nullopt, bridge->states[2], {}, {}});
    EXPECT_EQ(errors, 4);
}

// With a bridge present but the app not installed, startAuth opens the QR page instead, and the
// answer comes through onWebAuthCallback.
TEST_F(WeChatAuthHelperTest, TheQrPageWhenWeChatIsNotInstalled) {
    bridge->installed = false;
    WeChatAuthHelper helper2;
    // No error callback is given here, so the helper has to cope without one when it refuses an
    // answer.
    helper2.init([this](const QString& code, bool web) { codes.append(code + (web ? "/web" : "/sdk")); });
    QStringList opened;
    WeChatAuthHelper::setWebAuthOpener([&](QObject*, const QString& url, const QString& title) { opened << url << title; });
    ASSERT_TRUE(helper2.startAuth(nullptr));
    // Address and title are stored one after the other, so two entries mean one opened page.
    ASSERT_EQ(opened.size(), 2);
    const QString state = helper2.currentState();
    // The return address is a query value and therefore percent-encoded, and the state stands
    // before the # so that it is sent with the query.
    EXPECT_EQ(opened[0], QStringLiteral("https://open.weixin.qq.com/connect/qrconnect?appid=") +
                             QString::fromLatin1(WeChatAuthHelper::kAppId) +
                             QStringLiteral("&redirect_uri=https%3A%2F%2Fwww.zeltoapp.com%2Fservice%2Fwechatauth.html"
                                            "&response_type=code&scope=snsapi_login&state=") +
                             state + QStringLiteral("#wechat_redirect"));
    EXPECT_EQ(opened[1], QStringLiteral("WeChat"));
    // An answer without a code is dropped but does not use up the state, since the next call with
    // the same state succeeds.
    helper2.onWebAuthCallback(QString(), state);
    EXPECT_TRUE(codes.isEmpty());
    helper2.onWebAuthCallback(QStringLiteral("qr"), state);
    // The repeated answer adds nothing: the list below still holds a single entry.
    helper2.onWebAuthCallback(QStringLiteral("qr"), state);
    EXPECT_EQ(codes, QStringList{QStringLiteral("qr/web")});
}

// With neither bridge nor web host, a start is refused before a state is made, so currentState
// stays empty.
TEST(SignInBridgeTest, TheDesktopHasNone) {
    SignInBridge::install(SignInBridge::Platform::WeChat, nullptr);
    WeChatAuthHelper helper;
    helper.init([](const QString&, bool) {});
    EXPECT_FALSE(helper.isAvailable());
    EXPECT_FALSE(helper.startAuth(nullptr));
    EXPECT_TRUE(helper.currentState().isEmpty());
    EXPECT_FALSE(QQHandler::startAuth());
}

TEST(SignInBridgeTest, WithoutTheKitTheQrPageOfTheConfiguredHostSignsIn) {
    S::load(AppLocale(QStringLiteral("en")));
    SignInBridge::install(SignInBridge::Platform::WeChat, nullptr);
    QStringList codes;
    WeChatAuthHelper helper;
    helper.init([&](const QString& code, bool web) { codes.append(code + (web ? "/web" : "/sdk")); });
    QStringList opened;
    WeChatAuthHelper::setWebAuthOpener([&](QObject*, const QString& url, const QString&) { opened << url; });
    // Setting the variable is enough to make the helper available, although it was built and
    // initialised earlier: the value is read when needed.
    qputenv("ZELTO_WECHAT_HOST", "http://127.0.0.1:4567");
    EXPECT_TRUE(helper.isAvailable());
    ASSERT_TRUE(helper.startAuth(nullptr));
    ASSERT_EQ(opened.size(), 1);
    // The configured host replaces both the sign-in page and the return address, so the whole
    // round stays on the local server.
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:4567/connect/qrconnect?appid=") +
                             QString::fromLatin1(WeChatAuthHelper::kAppId) +
                             QStringLiteral("&redirect_uri=http%3A%2F%2F127.0.0.1%3A4567%2Fservice%2Fwechatauth.html"
                                            "&response_type=code&scope=snsapi_login&state=") +
                             helper.currentState() + QStringLiteral("#wechat_redirect"));
    helper.onWebAuthCallback(QStringLiteral("qr"), helper.currentState());
    EXPECT_EQ(codes, QStringList{QStringLiteral("qr/web")});
    // A plain-http host elsewhere is refused: the real page is used.
    qputenv("ZELTO_WECHAT_HOST", "http://evil.example/");
    ASSERT_TRUE(helper.startAuth(nullptr));
    EXPECT_TRUE(opened.last().startsWith(QStringLiteral("https://open.weixin.qq.com/connect/qrconnect?")));
    EXPECT_EQ(WeChatAuthHelper::returnPageUrl(), QStringLiteral("https://www.zeltoapp.com/service/wechatauth.html"));
    qunsetenv("ZELTO_WECHAT_HOST");
    // The opener holds a reference to the local list and must go before that list is destroyed.
    WeChatAuthHelper::setWebAuthOpener({});
    EXPECT_FALSE(helper.isAvailable());
}

}  // namespace
}  // namespace accountflowtest
