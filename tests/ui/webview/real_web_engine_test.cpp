// The real web engine (Qt WebEngine behind the program's plugin), not the
// fake one the other page tests use: its view opens on a page of the local
// server, follows the WeChat sign-in back to the return page, and closes.
//
// The engine runs in a child process (this test program again, limited to
// this test): once started it stays in its process, it brings threads and
// processes of its own, and a crash of it (the way a missing graphics
// set-up ends the program) shows here as the child's exit status instead of
// ending the whole run.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <unistd.h>

#include "account/wechat_auth_helper.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "support/test_server.h"
#include "ui/base/app_shell_fixture.h"
#include "ui/base/navigator.h"
#include "ui/webview/web_engine.h"
#include "ui/webview/web_engine_plugin.h"
#include "ui/webview/web_view_page.h"
#include "ui/webview/windows_web_view_page.h"

namespace {

constexpr const char* kChildEnv = "ZELTO_REAL_WEB_ENGINE_CHILD";
// A bound for a loaded machine; the pages take well under a second.
constexpr int kPageWaitMs = 60000;

#ifdef ZELTO_WEBENGINE_PATH
const QString kPluginPath = QStringLiteral(ZELTO_WEBENGINE_PATH);
#else
const QString kPluginPath;
#endif

class RealWebEngineTest : public AppShellFixture {
protected:
    static bool isChild() { return qEnvironmentVariableIsSet(kChildEnv); }

    // Runs this test in a child process with the engine's environment, and
    // reports how it ended.
    static void runInChild() {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildEnv), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The engine's sandbox refuses to start as root (the test machines).
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        // The engine's own libraries free a few objects through another
        // type than they were made as, and keep allocations to the end of
        // the process: AddressSanitizer's reports of both are about them,
        // not this program, and are off in the child; its memory checks
        // stay on.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           QStringLiteral("detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                                  QString::fromLatin1(test->name()))});
        ASSERT_TRUE(child.waitForStarted(kPageWaitMs)) << child.errorString().toStdString();
        const bool ended = child.waitForFinished(2 * kPageWaitMs);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromUtf8(child.readAll());
        ASSERT_TRUE(ended) << "the child did not end:\n" << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the child crashed:\n" << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // It ran the test, not skipped it.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }

    static void waitFor(const std::function<bool()>& done) {
        EXPECT_TRUE(QTest::qWaitFor(done, kPageWaitMs));
        flush();
    }
};

TEST_F(RealWebEngineTest, OpensTheSignInAndHelpPagesOfTheServerAndClosesThem) {
    if (kPluginPath.isEmpty() || !QFileInfo::exists(kPluginPath)) GTEST_SKIP() << "this build has no web engine";
    if (!isChild()) {
        runInChild();
        return;
    }
    // The program sets it before its application exists, and so does the
    // test main; without it the plugin does not load.
    ASSERT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

    TestServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    qputenv(WeChatAuthHelper::kConnectHostEnv, server.baseUrl().toUtf8());
    PluginWebEngine plugin(kPluginPath);
    WebEngine::install(&plugin);
    QList<QStringList> answers;
    const EventBus::Listener listener = EventBus::makeListener([&](const QVariant& v) { answers.append(v.toStringList()); });
    EventBus::instance().addListener(EventNames::wechatAuthCallback, listener);
    auto window = std::make_unique<MainWindow>();
    window->resize(1200, 700);
    window->show();
    flush();
    Navigator* nav = window->navigator();

    // The WeChat QR sign-in, as the login page opens it.
    auto* signIn = new WindowsWebViewPage(WeChatAuthHelper::qrConnectUrl(QStringLiteral("S1")), QStringLiteral("WeChat"), 2);
    nav->push(signIn);
    flush();
    advance(0);
    ASSERT_TRUE(plugin.loaded());
    ASSERT_EQ(signIn->enabled(), std::optional<bool>(true));
    ASSERT_NE(signIn->controller(), nullptr);
    waitFor([&] { return !signIn->isLoading() && signIn->shownTitle() == QLatin1String("WeChat sign-in"); });
    EXPECT_TRUE(signIn->latestUrl().startsWith(server.baseUrl() + QStringLiteral("connect/qrconnect")));
    // The stand-in's confirmation sends the engine to the return page with
    // the code: the page hands it on and closes.
    QPointer<WindowsWebViewPage> watched(signIn);
    signIn->controller()->load(QUrl(WeChatAuthHelper::returnPageUrl() + QStringLiteral("?code=C0DE&state=S1")));
    waitFor([&] { return !answers.isEmpty() && nav->pageCount() == 1; });
    EXPECT_EQ(answers, (QList<QStringList>{{QStringLiteral("C0DE"), QStringLiteral("S1")}}));
    waitFor([&] { return watched.isNull(); });

    // A page of the application's own, as help and the terms open.
    auto* help = new WebViewPage(server.baseUrl(), QStringLiteral("Help"), server.baseUrl() + QStringLiteral("service/wechatauth.html"), true);
    nav->push(help);
    flush();
    advance(0);
    waitFor([&] { return help->titleText() == QLatin1String("WeChat sign-in"); });
    nav->pop();
    flush();
    EXPECT_EQ(nav->pageCount(), 1);

    window.reset();
    // The engine winds its views down after they go.
    QTest::qWait(300);
    flush();
    WebEngine::install(nullptr);
    qunsetenv(WeChatAuthHelper::kConnectHostEnv);
}

// Where the engine would end the program as it starts, it is not started:
// the pages say that web pages are not supported instead.
TEST_F(RealWebEngineTest, IsNotStartedWhereItWouldEndTheProgram) {
    if (kPluginPath.isEmpty() || !QFileInfo::exists(kPluginPath)) GTEST_SKIP() << "this build has no web engine";
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const struct {
        const char* name;
        bool shared;
        bool sandboxOff;
        const char* reason;  // empty: only the root user is refused
    } cases[] = {
        {"without shared OpenGL contexts", false, true, "shared OpenGL contexts"},
        {"with the sandbox on", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, c.shared);
        if (c.sandboxOff) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        else qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const bool refused = *c.reason != '\0' || ::geteuid() == 0;
        PluginWebEngine plugin(kPluginPath);
        WebEngine::Failure failure;
        if (refused) {
            EXPECT_EQ(plugin.createController(nullptr, &failure), nullptr);
            EXPECT_FALSE(plugin.loaded());
            EXPECT_EQ(failure.code, QStringLiteral("unavailable"));
            EXPECT_TRUE(failure.message.contains(QString::fromLatin1(*c.reason ? c.reason : "root"))) << failure.message.toStdString();
        }
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    }
    if (sandbox.isNull()) qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    else qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
}

}  // namespace
