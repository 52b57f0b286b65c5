// zelto-server's HTTP front against raw connections: what it refuses before
// reading a request whole (431, 421, 413, 411, 400), that a refused or
// malformed request leaves the server answering the next one, idle
// connections closed, the limit of open connections, and the memory kept
// while large bodies are refused.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>
#include <vector>

#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;

struct HttpFrontRawReply {
    int status = 0;  // 0: the connection ended without an answer
    QByteArray head;
    QByteArray body;
};

HttpFrontRawReply httpFrontParseReply(const QByteArray& bytes) {
    HttpFrontRawReply reply;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (!bytes.startsWith("HTTP/1.1 ") || end < 0) return reply;
    reply.status = bytes.mid(9, 3).toInt();
    reply.head = bytes.left(end);
    reply.body = bytes.mid(end + 4);
    return reply;
}

// Reads what the server sends until it closes the connection, at most
// timeoutMs (a bound that only ends a failing test).
QByteArray httpFrontReadToClose(QTcpSocket& socket, int timeoutMs = TestServer::kWaitMs) {
    QByteArray bytes;
    QElapsedTimer waited;
    waited.start();
    while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < timeoutMs) {
        socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - waited.elapsed())));
        bytes += socket.readAll();
    }
    return bytes + socket.readAll();
}

// One request written as given on a fresh connection.
HttpFrontRawReply httpFrontExchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(TestServer::kWaitMs)) return {};
    socket.write(request);
    // Written whole: a large body takes many writes.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(TestServer::kWaitMs)) {
    }
    return httpFrontParseReply(httpFrontReadToClose(socket));
}

QByteArray httpFrontHostOf(quint16 port) { return "127.0.0.1:" + QByteArray::number(port); }

// A signed common/ping form post with the given Host header.
QByteArray httpFrontPing(const QByteArray& host) {
    QByteArray out = "POST /common/ping HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : test_signing::signedHeaders("common", "ping")) out += name + ": " + value + "\r\n";
    out += "Content-Length: 3\r\n\r\na=1";  // the signed headers name the form type
    return out;
}

bool httpFrontPingAnswers(quint16 port) {
    const HttpFrontRawReply reply = httpFrontExchange(port, httpFrontPing(httpFrontHostOf(port)));
    return reply.status == 200 && json::parse(reply.body.toStdString(), nullptr, false).value("ec", 0) == 200;
}

// The child processes of this test (zelto-server among them).
QList<qint64> httpFrontChildProcesses() {
    QFile children(QStringLiteral("/proc/self/task/%1/children").arg(::getpid()));
    QList<qint64> out;
    if (!children.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& pid : children.readAll().simplified().split(' '))
        if (!pid.isEmpty()) out.append(pid.toLongLong());
    return out;
}

qint64 httpFrontResidentKib(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The program's server (--data), as ./run.sh starts it, with a short idle
// time where a test waits for it.
class HttpFrontTest : public ::testing::Test {
protected:
    void start(const QStringList& extra = {}) {
        const QList<qint64> before = httpFrontChildProcesses();
        _server = std::make_unique<TestServer>(
            QStringList{QStringLiteral("--data"), _dir.filePath(QStringLiteral("server.db"))} + extra);
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        for (qint64 pid : httpFrontChildProcesses())
            if (!before.contains(pid)) _pid = pid;
    }
    quint16 port() const { return _server->port(); }

    QTemporaryDir _dir;
    std::unique_ptr<TestServer> _server;
    qint64 _pid = 0;
};

TEST_F(HttpFrontTest, AnswersOnlyRequestsMadeForItsOwnAddress) {
    start();
    const QByteArray port = QByteArray::number(this->port());
    struct Case {
        QByteArray host;
        int status;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"[::1]:" + port, 200},
        // DNS rebinding: a name of the attacker's that now points here.
        {"evil.example:" + port, 421},
        {"127.0.0.1.nip.io:" + port, 421},
        {"127.0.0.1", 421},  // the port is not 80
        {"127.0.0.1:" + QByteArray::number(this->port() + 1), 421},
        {"127.0.0.1:+" + port, 421},
        {"127.0.0.2:" + port, 421},
        {"[::1]x:" + port, 421},
        {"", 421},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.toStdString());
        const HttpFrontRawReply reply = httpFrontExchange(this->port(), httpFrontPing(c.host));
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
    }
    // Without any Host header the request is refused too.
    const HttpFrontRawReply none = httpFrontExchange(this->port(), "GET /common/ping HTTP/1.1\r\n\r\n");
    EXPECT_EQ(none.status, 400);
}

TEST_F(HttpFrontTest, AMalformedOrOversizedRequestLeavesTheServerAnswering) {
    start();
    const QByteArray host = "Host: " + httpFrontHostOf(port()) + "\r\n";
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    const std::vector<Case> cases = {
        {"garbage", "\x16\x03\x01\x02\xfc\x03\x03\r\n\r\n", 400},
        {"no version", "GET /common/ping\r\n" + host + "\r\n", 400},
        {"folded header", "GET /common/ping HTTP/1.1\r\n" + host + " folded\r\n\r\n", 400},
        {"blank in a name", "GET /common/ping HTTP/1.1\r\n" + host + "Bad Name: x\r\n\r\n", 400},
        {"bad length", "POST /common/ping HTTP/1.1\r\n" + host + "Content-Length: -5\r\n\r\n", 400},
        {"two lengths", "POST /common/ping HTTP/1.1\r\n" + host + "Content-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"chunked", "POST /common/ping HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 411},
        {"huge headers", "GET /common/ping HTTP/1.1\r\n" + host + "X-Fill: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", 431},
        {"body over 20 MB", "POST /storage/upload?key=a HTTP/1.1\r\n" + host + "Content-Length: 20971521\r\n\r\n", 413},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpFrontRawReply reply = httpFrontExchange(port(), c.request);
        EXPECT_EQ(reply.status, c.status) << reply.head.toStdString();
        EXPECT_TRUE(httpFrontPingAnswers(port()));
    }
    // The largest body allowed is read whole.
    const QByteArray body(20 * 1024 * 1024, 'x');
    const HttpFrontRawReply whole = httpFrontExchange(
        port(), "POST /common/ping HTTP/1.1\r\n" + host + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(whole.status, 200);
}

TEST_F(HttpFrontTest, LargeBodiesAreRefusedBeforeTheyAreRead) {
    start();
    const qint64 before = httpFrontResidentKib(_pid);
    ASSERT_GT(before, 0);
    // Five clients post 100 MB each; the server answers 413 at the headers
    // and drops what follows.
    constexpr qint64 kPost = 100ll * 1024 * 1024;
    const QByteArray chunk(1024 * 1024, 'z');
    for (int i = 0; i < 5; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("POST /storage/upload?key=big HTTP/1.1\r\nHost: " + httpFrontHostOf(port()) +
                     "\r\nAuthorization: UpToken x\r\nContent-Length: " + QByteArray::number(kPost) + "\r\n\r\n");
        QByteArray answer;
        for (qint64 sent = 0; sent < kPost && socket.state() == QAbstractSocket::ConnectedState; sent += chunk.size()) {
            socket.write(chunk);
            socket.waitForBytesWritten(2000);
            answer += socket.readAll();
        }
        answer += httpFrontReadToClose(socket);
        EXPECT_EQ(httpFrontParseReply(answer).status, 413) << i;
    }
    const qint64 after = httpFrontResidentKib(_pid);
    EXPECT_LT(after - before, 32 * 1024) << "resident grew from " << before << " KiB to " << after << " KiB";
    EXPECT_TRUE(httpFrontPingAnswers(port()));
}

TEST_F(HttpFrontTest, IdleConnectionsAreClosed) {
    start({QStringLiteral("--idle-ms"), QStringLiteral("300")});
    struct Case {
        const char* name;
        QByteArray sent;
    };
    const std::vector<Case> cases = {
        {"nothing", ""},
        {"half a request line", "POST /common/pi"},
        {"headers without their end", "POST /common/ping HTTP/1.1\r\nHost: " + httpFrontHostOf(port()) + "\r\n"},
        {"half a body", "POST /common/ping HTTP/1.1\r\nHost: " + httpFrontHostOf(port()) + "\r\nContent-Length: 10\r\n\r\nabc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(c.sent);
        socket.waitForBytesWritten(2000);
        QElapsedTimer waited;
        waited.start();
        const QByteArray answer = httpFrontReadToClose(socket);
        EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
        EXPECT_TRUE(answer.isEmpty());
        EXPECT_GE(waited.elapsed(), 200);
    }
    EXPECT_TRUE(httpFrontPingAnswers(port()));
}

TEST_F(HttpFrontTest, ServesAtMost64ConnectionsAtOnce) {
    start();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QStringLiteral("127.0.0.1"), port());
        ASSERT_TRUE(held.back()->waitForConnected(5000)) << i;
        held.back()->write("GET /");  // started, never finished
        held.back()->waitForBytesWritten(2000);
    }
    // The 65th waits in the queue while 64 are open...
    QTcpSocket waiting;
    waiting.connectToHost(QStringLiteral("127.0.0.1"), port());
    ASSERT_TRUE(waiting.waitForConnected(5000));
    waiting.write(httpFrontPing(httpFrontHostOf(port())));
    waiting.waitForBytesWritten(2000);
    EXPECT_FALSE(waiting.waitForReadyRead(500));
    // ...and is served as soon as one of them ends.
    held.front()->abort();
    const HttpFrontRawReply reply = httpFrontParseReply(httpFrontReadToClose(waiting));
    EXPECT_EQ(reply.status, 200);
}

}  // namespace
