/*
 * Tests the proxy settings presenter: checking the fields, saving or removing the proxy, and
 * trying it out. For the trial, a loopback server plays the proxy and answers by itself, so its
 * fixed status decides the outcome and the request line it keeps shows which address was asked
 * for. The API host is set to a local address that these tests serve nothing on, and this has to
 * happen before a trial starts.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "core/host_test_support.h"
#include "generated/l10n/s.h"
#include "settings/proxy_settings_presenter_impl.h"

namespace {

// A loopback HTTP proxy that answers every request itself with the status
// and keeps the request lines it was sent.
class ProxySettingsLoopbackProxy {
public:
    explicit ProxySettingsLoopbackProxy(int status) : _status(status) {
        // Port 0 lets the system pick a free port, so tests must ask port() for the real one.
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so the bytes are collected until the blank
                    // line that ends the headers. The buffer is shared by all connections, so
                    // requests have to come one at a time.
                    _buffer += socket->readAll();
                    if (!_buffer.contains("\r\n\r\n")) return;
                    lines.append(QString::fromLatin1(_buffer.left(_buffer.indexOf("\r\n"))));
                    _buffer.clear();
                    // The length of 2 is that of the body "[]"; the two have to change together.
                    socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(_status) +
                                  " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString port() const { return QString::number(_server.serverPort()); }
    QStringList lines;

private:
    int _status;
    QTcpServer _server;
    QByteArray _buffer;
};

class ProxySettingsTest : public HostConfigTest {
protected:
    void SetUp() override {
        HostConfigTest::SetUp();
        S::load(AppLocale(QStringLiteral("en")));
        // Removes the delay of the connection test so the tests need not sit through it; TearDown
        // takes the override back.
        ProxySettingsPresenterImpl::setTestDelayForTests(0);
    }
    void TearDown() override {
        ProxySettingsPresenterImpl::setTestDelayForTests(std::nullopt);
        HostConfigTest::TearDown();
    }
};

TEST_F(ProxySettingsTest, HostAndPortChecks) {
    struct Case {
        const char* text;
        bool ok;
    };
    for (const Case c : {Case{"127.0.0.1", true}, Case{"proxy.example.com", true}, Case{"localhost", false},
                         Case{" 127.0.0.1", false}, Case{"", false}, Case{"   ", false}}) {
        // The check returns an error text or nothing, so the negation means "accepted".
        EXPECT_EQ(!ProxySettingsPresenterImpl::validateHost(QString::fromLatin1(c.text)), c.ok) << c.text;
    }
    EXPECT_EQ(*ProxySettingsPresenterImpl::validateHost(QString()), QStringLiteral("Please enter a domain or IP address"));
    EXPECT_EQ(*ProxySettingsPresenterImpl::validateHost(QStringLiteral("word")),
              QStringLiteral("Please enter a correct domain or IP address"));
    for (const Case c : {Case{"1", true}, Case{"8080", true}, Case{"65535", true}, Case{"0", false},
                         Case{"70000", false}, Case{"", false}, Case{"12a", false}}) {
        EXPECT_EQ(!ProxySettingsPresenterImpl::validatePort(QString::fromLatin1(c.text)), c.ok) << c.text;
    }
}

TEST_F(ProxySettingsTest, SaveAndRemoveWithTheirToasts) {
    {
        ProxySettingsPresenterImpl presenter;
        EXPECT_FALSE(presenter.hasValue());
        // The proxy is off and none is stored, so there is nothing to remove and no message to
        // show.
        EXPECT_EQ(presenter.save(QString(), QString()), std::nullopt);  // nothing was saved
        presenter.switchProtocol();
        // Saving trims both fields, although validateHost() refuses a host with a leading space.
        EXPECT_EQ(presenter.save(QStringLiteral(" 10.0.0.2 "), QStringLiteral("3128 ")), QStringLiteral("Proxy saved"));
    }
    EXPECT_EQ(KV::getSysString(QStringLiteral("server_proxy")), QStringLiteral("10.0.0.2:3128"));
    ProxySettingsPresenterImpl reopened;
    EXPECT_TRUE(reopened.hasValue());
    EXPECT_EQ(reopened.initialHost(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(reopened.initialPort(), QStringLiteral("3128"));
    // A stored proxy opens the page switched on, so this turns it off. Saving then removes the
    // entry even though the fields are still filled in.
    reopened.switchProtocol();
    EXPECT_EQ(reopened.save(QStringLiteral("10.0.0.2"), QStringLiteral("3128")), QStringLiteral("Proxy canceled"));
    EXPECT_FALSE(KV::getSysString(QStringLiteral("server_proxy")).has_value());
}

TEST_F(ProxySettingsTest, TestGoesThroughTheTypedProxyOnly) {
    qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
    ProxySettingsLoopbackProxy proxy(200);
    ProxySettingsPresenterImpl presenter;
    presenter.switchProtocol();
    // The task starts running when it is called, so the first test is already under way at the
    // second press.
    auto first = presenter.startTest(QStringLiteral("127.0.0.1"), proxy.port());
    // A second press while it runs does nothing.
    auto second = presenter.startTest(QStringLiteral("127.0.0.1"), proxy.port());
    QCoro::waitFor(std::move(second));
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(presenter.testResult(), ProxySettingsPresenterImpl::kTestOk);
    EXPECT_FALSE(presenter.testing());
    // Exactly one request shows that the second press sent none. The full URL in the request line
    // is the form HTTP uses towards a proxy.
    ASSERT_EQ(proxy.lines.size(), 1);
    EXPECT_EQ(proxy.lines.front(), QStringLiteral("GET http://127.0.0.1:9/clientweb/currencylist HTTP/1.1"));
    // Trying out a proxy must neither save it nor leave the override in force.
    EXPECT_FALSE(KV::getSysString(QStringLiteral("server_proxy")).has_value());
    EXPECT_FALSE(ProxyHttpOverrides::testProxy().has_value());
}

TEST_F(ProxySettingsTest, TestFailures) {
    qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
    // This proxy can be reached and does answer, so the failure comes from the status 502 and not
    // from the connection.
    ProxySettingsLoopbackProxy refusing(502);
    ProxySettingsPresenterImpl presenter;
    QCoro::waitFor(presenter.startTest(QStringLiteral("127.0.0.1"), refusing.port()));
    EXPECT_EQ(presenter.testResult(), ProxySettingsPresenterImpl::kTestFailed);
    // Empty fields: only the colon, no proxy at all.
    ProxySettingsPresenterImpl empty;
    QCoro::waitFor(empty.startTest(QString(), QString()));
    EXPECT_EQ(empty.testResult(), ProxySettingsPresenterImpl::kTestFailed);
}

}  // namespace
