// The two services beside the API in zelto-server: the crash-report
// service's "logs" and the configuration document "zt.json".
#include <gtest/gtest.h>

#include <memory>

#include "support/test_server.h"

namespace {

using json = nlohmann::ordered_json;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Has to be the value the server expects in "app-secret": the "accepted" row depends on it, and
// the "wrong token" row shows that another value gets 401.
const QByteArray kServiceSecret = "8f3c2a71-5d4e-4b9a-a6c0-2e7f19d3b845";

// The tests share one running server, which is costly to start, and SetUp resets it, so a
// configuration stored by one test is gone before the next.
class StandInServicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }
    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> StandInServicesTest::_server;

TEST_F(StandInServicesTest, CrashLogsNeedTokenInstallIdAndLogs) {
    const Headers good = {{"app-secret", kServiceSecret}, {"install-id", "i-1"}, {"Content-Type", "application/json"}};
    const QByteArray log = R"({"logs":[{"type":"managedError","id":"x"}]})";
    struct Row {
        const char* name;
        QString path;
        Headers headers;
        QByteArray body;
        int status;
    };
    // Each refused row spoils one part of the accepted request, so its status can be traced to
    // that part: 401 for the token, 400 for the rest.
    const Row rows[] = {
        {"accepted", QStringLiteral("logs?Api-Version=1.0.0"), good, log, 200},
        {"no version", QStringLiteral("logs"), good, log, 400},
        {"wrong token", QStringLiteral("logs?Api-Version=1.0.0"),
         {{"app-secret", "nope"}, {"install-id", "i-1"}, {"Content-Type", "application/json"}}, log, 401},
        {"no install id", QStringLiteral("logs?Api-Version=1.0.0"),
         {{"app-secret", kServiceSecret}, {"Content-Type", "application/json"}}, log, 400},
        {"no logs", QStringLiteral("logs?Api-Version=1.0.0"), good, R"({"logs":[]})", 400},
        {"log without id", QStringLiteral("logs?Api-Version=1.0.0"), good, R"({"logs":[{"type":"t"}]})", 400},
        {"not JSON", QStringLiteral("logs?Api-Version=1.0.0"), good, "{", 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TestServer::Reply reply = _server->call("POST", row.path, row.body, row.headers);
        EXPECT_EQ(reply.status, row.status);
        // The last argument makes parse return a discarded value on bad JSON where it would
        // otherwise throw.
        const json body = json::parse(reply.body.toStdString(), nullptr, false);
        EXPECT_EQ(body.value("status", ""), row.status == 200 ? "Success" : "Failure");
    }
}

TEST_F(StandInServicesTest, ServesTheStoredConfigurationDocument) {
    TestServer::Reply reply = _server->call("GET", QStringLiteral("zt.json"));
    ASSERT_EQ(reply.status, 200);
    const json document = json::parse(reply.body.toStdString(), nullptr, false);
    // This is the default value, and the test expects it again after the reset at its end.
    EXPECT_EQ(document.value("upkitInterval", 0), 86400000);
    const json mine = {{"upkitInterval", 5}, {"apiHost", {"http://127.0.0.1:1/"}}};
    // The control path replaces the whole document. The next GET must equal what was sent, with no
    // default members merged in.
    ASSERT_EQ(_server->call("POST", QStringLiteral("__control/configkit"), QByteArray::fromStdString(mine.dump())).status, 200);
    reply = _server->call("GET", QStringLiteral("zt.json"));
    EXPECT_EQ(json::parse(reply.body.toStdString(), nullptr, false), mine);
    // Valid JSON is not enough here, since an array is refused.
    EXPECT_EQ(_server->call("POST", QStringLiteral("__control/configkit"), "[1]").status, 400);
    // 405 rather than 404: the path exists, but it takes no POST.
    EXPECT_EQ(_server->call("POST", QStringLiteral("zt.json"), "x", {{"Content-Type", "text/plain"}}).status, 405);
    ASSERT_TRUE(_server->reset());
    reply = _server->call("GET", QStringLiteral("zt.json"));
    EXPECT_EQ(json::parse(reply.body.toStdString(), nullptr, false).value("upkitInterval", 0), 86400000);
}

}  // namespace
