// The crash report's text and its way to the own server's client log: the
// switch, the white list, the stripped addresses.
#include "utils/crash/crashkit/crash_kit_handler.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <qcoro/qcorotask.h>

#include "core/config/api_configs.h"
#include "utils/crash/appcenter/app_error_white_list.h"
#include "utils/crash/crash_test_support.h"
#include "utils/logger.h"
#include "utils/session_test_support.h"

namespace {

// A report with fixed values, so that the built text can be compared whole. The version 0.0 is
// deliberately not the app's own: the report must show 4.2.2 instead.
CatcherReport sampleCrashReport(const QString& error) {
    CatcherReport report;
    report.dateTime = QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30, 123), Qt::UTC);
    report.error = error;
    report.stackTrace = QStringLiteral("#0 frame one\n#1 frame two");
    report.deviceParameters = {{QStringLiteral("osName"), QStringLiteral("linux")},
                               {QStringLiteral("kernel"), QStringLiteral("6.1")}};
    report.applicationParameters = {{QStringLiteral("appName"), QStringLiteral("Zelto")},
                                    {QStringLiteral("version"), QStringLiteral("0.0")},
                                    {QStringLiteral("packageName"), QStringLiteral("pkg")}};
    return report;
}

// Compares the whole text, so block order, blank lines and line ends all count. The version is
// replaced in its place, buildNumber comes last, and the \n inside the stack trace turns into
// \r\n.
TEST(CrashKitReportText, HoldsEveryBlockInOrderWithCrLf) {
    const QString text = CrashKitHandler::buildReport(sampleCrashReport(QStringLiteral("boom")), QStringLiteral("boom"));
    const QString expected = QStringLiteral(
        "============================== CATCHER LOG ==============================\r\n"
        " Crash occured on 2024-03-05 10:15:30.123\r\n"
        "------- DEVICE INFO -------\r\n"
        " osName: linux\r\n"
        " kernel: 6.1\r\n"
        "\r\n"
        "------- APP INFO -------\r\n"
        " appName: Zelto\r\n"
        " version: 4.2.2\r\n"
        " packageName: pkg\r\n"
        " buildNumber: 1345\r\n"
        "\r\n"
        "---------- ERROR ----------\r\n"
        "boom\r\n"
        "------- STACK TRACE -------\r\n"
        "#0 frame one\r\n"
        "#1 frame two\r\n"
        "\r\n"
        "======================================================================\r\n");
    EXPECT_EQ(text, expected);
}

// Here no version was gathered, so it is appended instead of replaced: one parameter becomes
// three.
TEST(CrashKitReportText, AddsVersionAndBuildNumberAfterTheGatheredParameters) {
    CatcherReport report;
    report.applicationParameters = {{QStringLiteral("appName"), QStringLiteral("Zelto")}};
    const CatcherReport::Parameters parameters = CrashKitHandler::getApplicationParameters(report);
    // Must stop the test on a mismatch, since the next lines index up to 2.
    ASSERT_EQ(parameters.size(), 3);
    EXPECT_EQ(parameters[1], qMakePair(QStringLiteral("version"), QStringLiteral("4.2.2")));
    EXPECT_EQ(parameters[2], qMakePair(QStringLiteral("buildNumber"), QStringLiteral("1345")));
}

// Matching looks at the start of the text only. The overflow error is ignored and cut to its
// prefix, dropping the pixel count; the assertion row is ignored but kept whole. The runtime_error
// row holds the overflow words further in, so it is neither ignored nor cut.
TEST(CrashKitWhiteList, IgnoresAndShortensByPrefix) {
    const QString overflow = AppErrorWhiteList::flexOverflowPrefix() + QStringLiteral(" 12 pixels on the right.");
    struct Row {
        QString text;
        bool ignored;
        QString filtered;
    };
    const Row rows[] = {
        {overflow, true, AppErrorWhiteList::flexOverflowPrefix()},
        {QStringLiteral("'qtbase/src/widgets/kernel/qboxlayout.cpp': Failed assertion"), true,
         QStringLiteral("'qtbase/src/widgets/kernel/qboxlayout.cpp': Failed assertion")},
        {QStringLiteral("std::runtime_error: A QBoxLayout overflowed by"), false,
         QStringLiteral("std::runtime_error: A QBoxLayout overflowed by")},
        {QString(), false, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(AppErrorWhiteList::shouldIgnore(row.text), row.ignored);
        EXPECT_EQ(AppErrorWhiteList::filterErrorMsg(row.text), row.filtered);
    }
}

TEST(CrashKitAddresses, QueriesAndFragmentsAreCutOff) {
    // The cut runs from the ? or # to the end of that address, so " ex=no" after it survives. It
    // applies to the ztgoto scheme too, while a question mark outside an address stays.
    const std::pair<const char*, const char*> rows[] = {
        {"openUrl failed: url=https://a.example/p?token=1&x=2 ex=no", "openUrl failed: url=https://a.example/p ex=no"},
        {"see http://h.example/#frag and ztgoto://page?id=3", "see http://h.example/ and ztgoto://page"},
        {"no address here?", "no address here?"},
        {"https://a.example/path", "https://a.example/path"},
    };
    for (const auto& [in, out] : rows)
        EXPECT_EQ(CrashKitHandler::stripAddressQueries(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

class CrashKitHandlerTest : public CrashServerTest {
protected:
    // Runs the event loop until the handler's coroutine is done. The result is true for
    // switched-off and white-listed errors as well, so it doesn't show that something was sent;
    // the tests look at the server's requests for that.
    static bool handle(CrashKitHandler& handler, const QString& error) {
        return QCoro::waitFor(handler.handle(sampleCrashReport(error)));
    }
    // A client log of another feature, awaited: it marks the end of what the
    // test sent before it.
    static void sendMarker() {
        QCoro::waitFor(CrashKitHandler::uploadLog(QStringLiteral("marker"), QStringLiteral("m"), Json::object()));
    }
    // The did field of each recorded client log, oldest first; a request without one gives an
    // empty string, so it still counts in a comparison.
    static QStringList logNames() {
        QStringList names;
        for (const Json& request : requestsOf("client/log"))
            names.append(QString::fromStdString(request["form"].value("did", "")));
        return names;
    }
    // Also installed as the upload sink by one test; the base TearDown() removes the sink before
    // this member is destroyed.
    CrashKitHandler _handler;
};

TEST_F(CrashKitHandlerTest, SendsTheReportAsAppErrorLog) {
    FakeLoginSession session;
    session.userId = QStringLiteral("4242");
    EXPECT_TRUE(handle(_handler, QStringLiteral("std::runtime_error: boom at https://h.example/x?secret=1")));
    const auto requests = waitForRequests("client/log", 1);
    ASSERT_EQ(requests.size(), 1u);
    const Json& form = requests[0]["form"];
    EXPECT_EQ(form["did"], "AppErrorLog");
    EXPECT_EQ(form["uid"], "4242");
    const QString text = QString::fromStdString(form["v"]);
    // The expected text is built from the error with its query already cut off, so equality proves
    // that only the address was changed.
    const CatcherReport report = sampleCrashReport(QStringLiteral("std::runtime_error: boom at https://h.example/x"));
    EXPECT_EQ(text, CrashKitHandler::buildReport(report, report.error));
    EXPECT_FALSE(text.contains(QLatin1String("secret")));
    EXPECT_EQ(requests[0]["signature"], "ok");
}

// Each client log reply carries the switch: 1 turns reports on, other numbers turn them off, and a
// missing or null value counts as on.
TEST_F(CrashKitHandlerTest, ReplySwitchesReportsOnAndOff) {
    struct Row {
        const char* name;
        Json data;
        bool on;
    };
    const Row rows[] = {
        {"enable 0", Json{{"enable", 0}}, false},
        {"enable 1", Json{{"enable", 1}}, true},
        {"enable 2", Json{{"enable", 2}}, false},
        {"no enable", Json::object(), true},
        {"enable null", Json{{"enable", nullptr}}, true},
        {"null data", Json(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the opposite state, so that the reply has to change it: the "enable 0" row
        // begins on and ends off.
        ApiConfigs::updateCrashKit(!row.on);
        // Scripted for one request only; the marker that follows uses it up.
        ASSERT_TRUE(_server->script({{"path", "client/log"}, {"ec", 200}, {"data", row.data}, {"times", 1}}));
        sendMarker();
        EXPECT_EQ(ApiConfigs::getBool(), row.on);
    }
    // A server error leaves the switch as it was.
    ApiConfigs::updateCrashKit(false);
    // The switch is off beforehand because a good reply without a value would turn it on; staying
    // off shows that the error reply was not applied.
    ASSERT_TRUE(_server->script({{"path", "client/log"}, {"ec", 500}, {"em", "down"}, {"times", 1}}));
    sendMarker();
    EXPECT_FALSE(ApiConfigs::getBool());
}

TEST_F(CrashKitHandlerTest, SwitchedOffCrashesAreNotSentButOtherLogsAre) {
    ASSERT_TRUE(_server->script({{"path", "client/log"}, {"ec", 200}, {"data", {{"enable", 0}}}, {"times", 1}}));
    sendMarker();
    ASSERT_FALSE(ApiConfigs::getBool());
    // Handled without error, yet nothing goes out while the switch is off.
    EXPECT_TRUE(handle(_handler, QStringLiteral("while off")));
    sendMarker();  // answered {"enable": 1}: on again
    // Two markers and no AppErrorLog between them: the switch holds back crash reports, not the
    // logs of other features.
    EXPECT_EQ(logNames(), (QStringList{QStringLiteral("marker"), QStringLiteral("marker")}));
    ASSERT_TRUE(ApiConfigs::getBool());
    EXPECT_TRUE(handle(_handler, QStringLiteral("while on")));
    // The two markers are requests 0 and 1, so the report is the third.
    const auto requests = waitForRequests("client/log", 3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2]["form"]["did"], "AppErrorLog");
}

TEST_F(CrashKitHandlerTest, WhiteListedErrorsAreOnlyLogged) {
    logger::captureForTests(true);
    EXPECT_TRUE(handle(_handler, AppErrorWhiteList::flexOverflowPrefix() + QStringLiteral(" 3.0 pixels")));
    // Taken before the capture is switched off again. The one line expected is the handler's note
    // about the ignored error.
    const QStringList lines = logger::capturedLines();
    logger::captureForTests(false);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QLatin1String("AppCenterCrashHandler ignore error:A QBoxLayout overflowed by"))) << lines[0].toStdString();
    // The absence of a report can't be waited for, so an awaited marker closes the list before it
    // is compared.
    sendMarker();
    EXPECT_EQ(logNames(), QStringList{QStringLiteral("marker")});
}

// Text given to the sink is sent as it is, without the report's blocks, but with its addresses cut
// like those of a crash.
TEST_F(CrashKitHandlerTest, OtherFeaturesReportThroughTheSink) {
    CrashUploadSink::install(&_handler);
    CrashUploadSink::upload(QStringLiteral("openUrl failed: url=https://h.example/p?k=v ex=refused"));
    const auto requests = waitForRequests("client/log", 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["form"]["did"], "AppErrorLog");
    EXPECT_EQ(requests[0]["form"]["v"], "openUrl failed: url=https://h.example/p ex=refused");
    // No session is set up here, so the field is left out instead of being sent empty.
    EXPECT_FALSE(requests[0]["form"].contains("uid"));
}

}  // namespace
