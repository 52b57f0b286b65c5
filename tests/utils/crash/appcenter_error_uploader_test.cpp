// Managed-error logs to the outside crash-report service: the request, the
// install id across restarts and the reading of the service's answer.
#include "utils/crash/appcenter/appcenter_error_uploader.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include "appupkit/log_event_handler.h"
#include "core/configs.h"
#include "core/kv/kv.h"
#include "utils/crash/crash_test_support.h"
#include "utils/crash/crashkit/crash_kit_handler.h"
#include "utils/clock.h"
#include "utils/logger.h"
#include "utils/session_test_support.h"

namespace {

// Adds to the crash server fixture a clean-up of the test clock and a reader for what was sent.
// The tests run the real upload code against the fixture's server and then inspect the requests it
// recorded.
class AppCenterUploaderTest : public CrashServerTest {
protected:
    void TearDown() override {
        // A clock frozen by one test must not reach the next, so it is cleared here, before the
        // base class takes down the rest.
        zelto::clock::setForTests({});
        CrashServerTest::TearDown();
    }
    // The server records the body as text inside its own JSON record, so it has to be parsed a
    // second time.
    static Json sentBody(const Json& request) { return Json::parse(request["body"].get<std::string>()); }
};

TEST_F(AppCenterUploaderTest, SendsOneManagedErrorLogWithItsHeaders) {
    zelto::clock::setForTests([] { return qint64(1709604930123); });  // 2024-03-05 02:15:30.123 UTC
    Configs::init();
    // waitFor runs an event loop until the task is done, so the request is already recorded when
    // it returns.
    QCoro::waitFor(AppCenterErrorUploader::onReport(QStringLiteral("PushUnSyncBill:disk full")));
    const auto requests = requestsOf("logs");
    ASSERT_EQ(requests.size(), 1u);
    const Json& request = requests[0];
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["query"], "Api-Version=1.0.0");
    EXPECT_EQ(request["headers"]["app-secret"], AppCenterConfigs::getApiToken().toStdString());
    EXPECT_EQ(request["headers"]["content-type"], "application/json");
    const std::string installId = request["headers"]["install-id"];
    // fromString gives a null id for text it cannot parse, so this one check rejects malformed
    // text as well as an all-zero id. The next line ties the header to the id kept in KV.
    EXPECT_FALSE(QUuid::fromString(QString::fromStdString(installId)).isNull());
    EXPECT_EQ(KV::getSysString(QStringLiteral("appcenter_install_id")).value_or(QString()).toStdString(), installId);

    const Json body = sentBody(request);
    ASSERT_EQ(body["logs"].size(), 1u);
    const Json& log = body["logs"][0];
    // The keys are compared by position, and the expected list is not alphabetical. The test
    // therefore fixes the order of the members as well as their names, and an added, missing or
    // moved member fails it.
    std::vector<std::string> keys;
    for (const auto& [key, value] : log.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "timestamp", "appLaunchTimestamp", "id", "processId", "processName",
                                              "userId", "fatal", "device", "exception"}));
    EXPECT_EQ(log["type"], "managedError");
    // Both times are equal only because the clock stands still during the test.
    EXPECT_EQ(log["timestamp"], "2024-03-05 02:15:30.123Z");
    EXPECT_EQ(log["appLaunchTimestamp"], "2024-03-05 02:15:30.123Z");
    EXPECT_EQ(QUuid::fromString(QString::fromStdString(log["id"])).version(), QUuid::Random);
    EXPECT_EQ(log["processId"], std::to_string(QCoreApplication::applicationPid()));
    EXPECT_EQ(log["processName"], "com.dorviktech.zelto.fltwin");
    EXPECT_EQ(log["userId"], "") << "logged out";
    EXPECT_EQ(log["fatal"], true);
    // Compares the whole object, so any further member beside type would fail.
    EXPECT_EQ(log["exception"], (Json{{"type", "PushUnSyncBill:disk full"}}));
    const Json& device = log["device"];
    EXPECT_EQ(device["appVersion"], "4.2.2");
    EXPECT_EQ(device["appBuild"], "1345");
    EXPECT_EQ(device["sdkName"], "appcenter.custom");
    EXPECT_EQ(device["sdkVersion"], "1.0.1");
    EXPECT_EQ(device["appNamespace"], "com.dorviktech.zelto.fltwin");
    // These members have to be present with a null value; operator[] on a const Json does not add
    // a missing one.
    for (const char* none : {"osName", "osVersion", "osApiLevel", "model", "deviceId"}) EXPECT_TRUE(device[none].is_null()) << none;
    // Both values depend on the machine, so only their form is checked, and both are strings:
    // "-480" and "480" pass but "+480" does not, and a size looks like "1920x1080".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+$")).match(QString::fromStdString(device["timeZoneOffset"])).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+x\\d+$")).match(QString::fromStdString(device["screenSize"])).hasMatch());
}

TEST_F(AppCenterUploaderTest, LoggedInUserIsNamed) {
    // The session is in place before the report is made, because the user id has to be there when
    // the log is built. Without a login the id is an empty string, as the test above expects.
    FakeLoginSession session;
    session.userId = QStringLiteral("90001");
    QCoro::waitFor(AppCenterErrorUploader::onReport(QStringLiteral("x")));
    const auto requests = requestsOf("logs");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(sentBody(requests[0])["logs"][0]["userId"], "90001");
}

// Sends four reports: two in one run, one after a restart and one after the stored id was emptied.
// The first three must share an id and the fourth must have a new one.
TEST_F(AppCenterUploaderTest, InstallIdIsKeptAcrossRestarts) {
    QCoro::waitFor(AppCenterErrorUploader::onReport(QStringLiteral("first")));
    QCoro::waitFor(AppCenterErrorUploader::onReport(QStringLiteral("second")));
    restart();
    // Together with restart() this makes the third report a real test of storage: its id can match
    // the first only if it was read back.
    AppCenterErrorUploader::resetForTests();
    QCoro::waitFor(AppCenterErrorUploader::onReport(QStringLiteral("after restart")));
    // A stored empty id is replaced by a new one.
    KV::saveSysString(QStringLiteral("appcenter_install_id"), QString());
    // Without this reset the uploader could go on using an id it already holds and not notice the
    // emptied entry.
    AppCenterErrorUploader::resetForTests();
    QCoro::waitFor(AppCenterErrorUploader::onReport(QStringLiteral("after clearing")));
    const auto requests = requestsOf("logs");
    ASSERT_EQ(requests.size(), 4u);
    const Json first = requests[0]["headers"]["install-id"];
    EXPECT_EQ(requests[1]["headers"]["install-id"], first);
    EXPECT_EQ(requests[2]["headers"]["install-id"], first);
    EXPECT_NE(requests[3]["headers"]["install-id"], first);
    EXPECT_FALSE(requests[3]["headers"]["install-id"].get<std::string>().empty());
}

// Both conditions must hold: the row with 202 fails in spite of its Success body, and the row with
// 400 likewise. A body that is not JSON must give false and not throw.
TEST_F(AppCenterUploaderTest, OnlyStatus200WithSuccessCountsAsSent) {
    struct Row {
        int status;
        const char* body;
        bool sent;
    };
    const Row rows[] = {
        {200, R"({"status":"Success"})", true}, {202, R"({"status":"Success"})", false},
        {200, R"({"other":1})", false},         {200, R"({"status":"Failure"})", false},
        {200, "not json", false},               {400, R"({"status":"Success"})", false},
    };
    for (const Row& row : rows) EXPECT_EQ(AppCenterUploadHttp::parseResponse(row.status, row.body), row.sent) << row.body;
}

TEST_F(AppCenterUploaderTest, FailuresGiveFalseAndReachNoCaller) {
    // A first upload that succeeds shows that the setup works, so each false below comes from the
    // one thing changed before it. waitFor would rethrow an exception from the task, so a plain
    // false also shows that none escaped.
    EXPECT_TRUE(QCoro::waitFor(AppCenterErrorUploader::_doUpload(AppCenterErrorUploader::newLog())));
    // A token the service does not know: 401.
    AppCenterConfigs configs = AppCenterConfigs::current();
    configs.apiToken = QStringLiteral("00000000-0000-4000-8000-000000000000");
    AppCenterConfigs::override(configs);
    // Capturing starts here, so the token check at the end covers the three failing uploads and
    // not the first one.
    logger::captureForTests(true);
    EXPECT_FALSE(QCoro::waitFor(AppCenterErrorUploader::_doUpload(AppCenterErrorUploader::newLog())));
    // A dropped connection.
    configs.apiToken = AppCenterConfigs().apiToken;
    // The working token is back, which leaves the dropped connection as the only reason for the
    // next failure.
    AppCenterConfigs::override(configs);
    ASSERT_TRUE(_server->script({{"path", "logs"}, {"drop", true}, {"times", 2}}));
    EXPECT_FALSE(QCoro::waitFor(AppCenterErrorUploader::_doUpload(AppCenterErrorUploader::newLog())));
    // A service host that is not allowed: nothing is sent.
    configs.serviceHost = QStringLiteral("http://reports.example.com/");
    AppCenterConfigs::override(configs);
    // The uploads above have already left requests on the server, so the count is compared with
    // this one and not with zero.
    const size_t before = requestsOf("logs").size();
    EXPECT_FALSE(QCoro::waitFor(AppCenterErrorUploader::_doUpload(AppCenterErrorUploader::newLog())));
    EXPECT_EQ(requestsOf("logs").size(), before);
    for (const QString& line : logger::capturedLines())
        EXPECT_FALSE(line.contains(AppCenterConfigs().apiToken)) << "the token is never logged";
}

TEST_F(AppCenterUploaderTest, PushErrorsReachTheServiceThroughTheSink) {
    CrashKitHandler handler;
    CrashUploadSink::install(&handler);
    // Turned on before the report, or the response line that the wait below looks for could be
    // missed.
    logger::captureForTests(true);
    CrashUploadSink::reportError(QStringLiteral("PushUnSyncBill:boom"));
    // reportError gives nothing to wait on, so the test polls the server until the request has
    // arrived.
    const auto requests = waitForRequests("logs", 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(sentBody(requests[0])["logs"][0]["exception"]["type"], "PushUnSyncBill:boom");
    // The report runs on its own: let it read the reply before the test ends.
    QDeadlineTimer deadline(10000);
    const auto answered = [] {
        for (const QString& line : logger::capturedLines())
            if (line.contains(QLatin1String("AppCenter upload Response"))) return true;
        return false;
    };
    // Each round runs the event loop for 20 ms so that the reply can be handled; a plain sleep
    // would block it. The deadline ends the wait after ten seconds, and the check below then fails
    // instead of the test hanging.
    while (!answered() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(answered());
    logger::captureForTests(false);
    // The sink was given the address of a local handler, so it is cleared before that handler goes
    // out of scope.
    CrashUploadSink::install(nullptr);
}

TEST_F(AppCenterUploaderTest, UsageEventsSendNothing) {
    QCoro::waitFor(logEvent(QString()));
    QCoro::waitFor(logEvent(QStringLiteral("ShareYearCard"), {{QStringLiteral("type"), QStringLiteral("share")},
                                                              {QStringLiteral("theme"), QString()}}));
    // Looks at all requests and not only those to logs, so an event sent to another path would be
    // noticed too.
    EXPECT_TRUE(_server->requests().empty());
    // Builds the parameters directly, as no request exists to read them from. Of the three entries
    // only type survives: one has an empty key and one an empty value. The two system entries are
    // added by the function itself.
    const QMap<QString, QString> built =
        logEventParameters({{QStringLiteral("type"), QStringLiteral("share")}, {QString(), QStringLiteral("x")},
                            {QStringLiteral("theme"), QString()}});
    EXPECT_EQ(built.value(QStringLiteral("type")), QStringLiteral("share"));
    EXPECT_FALSE(built.contains(QStringLiteral("theme")));
    EXPECT_FALSE(built.contains(QString()));
    EXPECT_EQ(built.value(QStringLiteral("osType")), QStringLiteral("windows"));
    EXPECT_EQ(built.value(QStringLiteral("osVersion")), QStringLiteral("windows-null"));
}

}  // namespace
