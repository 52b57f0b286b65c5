#include "core/platform/local_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <array>

#include "support/test_home.h"

#include <signal.h>

namespace {

const std::array<const char*, 4> kHostVariables = {"ZELTO_API_HOST", "ZELTO_STORAGE_HOST", "ZELTO_RES_HOST",
                                                   "ZELTO_WECHAT_HOST"};

// Keeps the host variables as they were around each test.
class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < kHostVariables.size(); ++i) {
            _had[i] = qEnvironmentVariableIsSet(kHostVariables[i]);
            _values[i] = qgetenv(kHostVariables[i]);
            qunsetenv(kHostVariables[i]);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < kHostVariables.size(); ++i) {
            if (_had[i]) qputenv(kHostVariables[i], _values[i]);
            else qunsetenv(kHostVariables[i]);
        }
    }

    // Whether something answers on the loopback port.
    static bool listening(quint16 port) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(5000);
    }

    // A shell script standing in for the server.
    QString script(const QByteArray& body) {
        const QString path = _home.file(QStringLiteral("server.sh"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    TestHome _home;
    std::array<bool, 4> _had{};
    std::array<QByteArray, 4> _values;
};

TEST_F(LocalServerTest, OnlyWhenNoOtherServerIsNamed) {
    const struct {
        const char* value;  // nullptr: unset
        bool wanted;
    } cases[] = {{nullptr, true}, {"", true}, {"  ", true}, {"https://api.example.com/", false}, {"http://127.0.0.1:9/", false}};
    for (const auto& c : cases) {
        if (c.value) qputenv("ZELTO_API_HOST", c.value);
        else qunsetenv("ZELTO_API_HOST");
        EXPECT_EQ(LocalServer::wanted(), c.wanted) << (c.value ? c.value : "(unset)");
    }
}

// The real server: it listens on loopback with its data in the given file,
// the program's four hosts point at it, and stopping it closes the port.
TEST_F(LocalServerTest, StartsPointsTheHostsAtItAndStops) {
    LocalServer server;
    const QString data = _home.file(QStringLiteral("zelto-server.db"));
    ASSERT_TRUE(server.start(QStringLiteral(ZELTO_SERVER_PATH), data)) << server.error().toStdString();
    ASSERT_TRUE(server.isRunning());
    const quint16 port = server.port();
    EXPECT_EQ(server.baseUrl(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    EXPECT_TRUE(listening(port));
    EXPECT_TRUE(QFileInfo::exists(data));

    server.pointHostsAtIt();
    for (const char* variable : kHostVariables) EXPECT_EQ(qgetenv(variable), server.baseUrl().toUtf8()) << variable;

    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(listening(port));
    // A stopped server points nothing anywhere.
    qunsetenv("ZELTO_API_HOST");
    server.pointHostsAtIt();
    EXPECT_FALSE(qEnvironmentVariableIsSet("ZELTO_API_HOST"));
}

// A server that cannot start gives a reason that says what went wrong, and
// leaves nothing running behind.
TEST_F(LocalServerTest, AServerThatDoesNotStartIsToldWhy) {
    const struct {
        const char* name;
        QByteArray body;  // empty: a path with no program; "-": no program found at all
        const char* reason;
    } cases[] = {
        {"missing program", {}, "is missing or cannot be run"},
        {"not found", "-", "was not found; it belongs at "},
        {"ends at once", "echo 'zelto-server: cannot open the data file' >&2; exit 3", "ended while starting (exit code 3)"},
        {"says something else", "echo 'hello'; exec sleep 60", "it said: hello"},
        {"stays silent", "exec sleep 60", "did not start listening within"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidFile = _home.file(QStringLiteral("server.pid"));
        QFile::remove(pidFile);
        const QString program = c.body == "-"     ? QString()
                                : c.body.isEmpty() ? _home.file(QStringLiteral("no-such-server"))
                                                   : script("echo $$ > '" + pidFile.toUtf8() + "'; " + c.body);
        LocalServer server;
        QElapsedTimer took;
        took.start();
        EXPECT_FALSE(server.start(program, _home.file(QStringLiteral("data.db")), 1500));
        EXPECT_LT(took.elapsed(), 15000) << "a silent server is given up at the time-out";
        EXPECT_TRUE(server.error().contains(QLatin1String(c.reason))) << server.error().toStdString();
        EXPECT_FALSE(server.isRunning());
        QFile pid(pidFile);
        if (pid.open(QIODevice::ReadOnly)) {
            const int id = pid.readAll().trimmed().toInt();
            EXPECT_GT(id, 0);
            if (id > 0) {
                EXPECT_NE(::kill(id, 0), 0) << "the program was stopped";
            }
        }
        if (c.body.isEmpty()) {
            EXPECT_TRUE(server.error().contains(program)) << "names where it looked";
        }
    }
}

}  // namespace
