// The desktop's shortcut actions: the channel passes only the shortcut
// method with its three actions to the application, over a local socket
// that a second start of the program reaches.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include "core/platform/native_method_channel.h"
#include "core/platform/shortcut_channel_server.h"
#include "support/qt_printers.h"
#include "support/test_home.h"

namespace {

class ShortcutChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        NativeMethodChannel::init([this](const QString& method, const QString& action) { _calls.append(method + ' ' + action); });
    }
    void TearDown() override { NativeMethodChannel::resetForTests(); }

    // One exchange over the socket, with the event loop running meanwhile.
    QByteArray exchange(const QString& serverName, const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(serverName);
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        bool sent = false;
        while (clock.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!sent && socket.state() == QLocalSocket::ConnectedState) {
                socket.write(bytes);
                socket.flush();
                sent = true;
            }
            reply += socket.readAll();
            if (sent && socket.state() == QLocalSocket::UnconnectedState) break;
        }
        return reply.trimmed();
    }

    TestHome _home;
    QStringList _calls;
};

TEST_F(ShortcutChannelTest, OnlyTheShortcutMethodWithItsThreeActionsReachesTheApplication) {
    const struct {
        const char* line;
        const char* reply;
        const char* call;  // what the handler saw; empty: nothing
    } cases[] = {
        {R"({"method":"clickShortcut","argument":"com.varneltech.zelto.fltand.add_spend"})", R"({"ok":true})",
         "clickShortcut com.varneltech.zelto.fltand.add_spend"},
        {R"({"method":"clickShortcut","argument":"com.varneltech.zelto.fltand.add_income"})", R"({"ok":true})",
         "clickShortcut com.varneltech.zelto.fltand.add_income"},
        {R"({"method":"clickShortcut","argument":"com.varneltech.zelto.fltand.statics"})", R"({"ok":true})",
         "clickShortcut com.varneltech.zelto.fltand.statics"},
        {R"({"method":"clickShortcut","argument":"com.varneltech.zelto.fltand.delete_all"})", R"({"ok":true})", ""},
        {R"({"method":"openFile","argument":"/etc/passwd"})", R"({"ok":false,"error":"Not implemented"})", ""},
        {R"({"method":"clickShortcut","argument":"com.varneltech.zelto.fltand.statics","extra":1})",
         R"({"ok":false,"error":"Malformed message"})", ""},
        {R"({"method":"clickShortcut","argument":7})", R"({"ok":false,"error":"Malformed message"})", ""},
        {R"(["clickShortcut"])", R"({"ok":false,"error":"Malformed message"})", ""},
        {"not json", R"({"ok":false,"error":"Malformed message"})", ""},
    };
    for (const auto& c : cases) {
        _calls.clear();
        EXPECT_EQ(ShortcutChannelServer::answer(QByteArray(c.line)), QByteArray(c.reply)) << c.line;
        EXPECT_EQ(_calls, *c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList()) << c.line;
    }
}

// A later start without an action asks the running instance only to come to
// the front: the application hears "activate" with no argument.
TEST_F(ShortcutChannelTest, AStartWithoutAnActionActivatesTheRunningInstance) {
    EXPECT_EQ(ShortcutChannelServer::answer(R"({"method":"activate","argument":""})"), QByteArray(R"({"ok":true})"));
    EXPECT_EQ(_calls, QStringList{QStringLiteral("activate ")});
    _calls.clear();
    ShortcutChannelServer server;
    ASSERT_TRUE(server.listen(_home.path()));
    EXPECT_EQ(exchange(server.fullServerName(), R"({"method":"activate","argument":""})"
                                                "\n"),
              QByteArray(R"({"ok":true})"));
    EXPECT_EQ(_calls, QStringList{QStringLiteral("activate ")});
}

TEST_F(ShortcutChannelTest, ActionReachesTheRunningInstanceOverItsSocket) {
    ShortcutChannelServer server;
    ASSERT_TRUE(server.listen(_home.path()));
    EXPECT_EQ(server.fullServerName(), ShortcutChannelServer::serverNameFor(_home.path()));
    // Another data folder has another socket.
    EXPECT_NE(ShortcutChannelServer::serverNameFor(_home.path() + QStringLiteral("/other")), server.fullServerName());

    const QByteArray reply =
        exchange(server.fullServerName(),
                 R"({"method":"clickShortcut","argument":"com.varneltech.zelto.fltand.add_income"})"
                 "\n");
    EXPECT_EQ(reply, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(_calls, QStringList{QStringLiteral("clickShortcut com.varneltech.zelto.fltand.add_income")});

    // An unknown message is answered and ignored; an oversized one is cut off.
    _calls.clear();
    EXPECT_EQ(exchange(server.fullServerName(), R"({"method":"rm","argument":"x"})"
                                                "\n"),
              QByteArray(R"({"ok":false,"error":"Not implemented"})"));
    EXPECT_EQ(exchange(server.fullServerName(), QByteArray(5000, 'a')), QByteArray());
    EXPECT_TRUE(_calls.isEmpty());
}

TEST_F(ShortcutChannelTest, SecondStartFindsNoInstanceWhenNoneListens) {
    EXPECT_FALSE(ShortcutChannelServer::send(NativeMethodChannel::kClickShortcut, NativeMethodChannel::kActionStatics,
                                             _home.path()));
}

TEST(ShortcutChannelArgumentsTest, ActionIsReadFromTheStartsArguments) {
    using Args = QStringList;
    EXPECT_EQ(ShortcutChannelServer::actionFromArguments(Args{"--action", "a.b"}), QStringLiteral("a.b"));
    EXPECT_EQ(ShortcutChannelServer::actionFromArguments(Args{"-x", "--action=c.d"}), QStringLiteral("c.d"));
    EXPECT_EQ(ShortcutChannelServer::actionFromArguments(Args{"--action"}), std::nullopt);
    EXPECT_EQ(ShortcutChannelServer::actionFromArguments(Args{}), std::nullopt);
}

}  // namespace
