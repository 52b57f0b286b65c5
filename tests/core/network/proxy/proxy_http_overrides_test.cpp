/*
 * Checks which proxy an HTTP client uses, given the saved setting, a test proxy and the host of
 * the request. A client without a usable proxy reports NoProxy itself, while one with a proxy
 * carries a factory that decides for each address. expectProxy asks that factory without sending
 * anything, whereas the loopback test also sends requests and counts the connections reaching two
 * local sockets. Settings are saved before the client is asked, and restart() shows what survives
 * in storage.
 */
#include "core/network/proxy/proxy_http_overrides.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

#include "core/host_test_support.h"
#include "support/qt_printers.h"

namespace {

class ProxyTest : public HostConfigTest {};

// The proxy the client picks for an address on another machine.
void expectProxy(const QNetworkAccessManager& client, const char* host, int port) {
    // The assertion ends the function when there is no factory, before the next statement
    // dereferences it.
    ASSERT_NE(client.proxyFactory(), nullptr);
    const QList<QNetworkProxy> proxies =
        client.proxyFactory()->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("https://api.example.com/x"))));
    ASSERT_EQ(proxies.size(), 1);
    const QNetworkProxy& proxy = proxies.front();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), QString::fromLatin1(host));
    EXPECT_EQ(proxy.port(), port);
}

// Counts the connections made to it; never answers.
class ListeningSocket {
public:
    ListeningSocket() {
        // No port is given, so the system picks a free one, and port() has to be read after this
        // call.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            // The loop empties the queue, so connections that arrive together are each counted.
            // The sockets belong to the server and go when it does.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                ++connections;
                socket->setParent(&_server);
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    int connections = 0;

private:
    QTcpServer _server;
};

// Sends a GET and runs the event loop until `done` holds or 5 s pass.
void getUntil(QNetworkAccessManager& client, const QString& url, const std::function<bool()>& done) {
    // The listening sockets never answer, so the end of the request cannot be awaited and `done`
    // watches for the connection instead. Running out of time raises no failure here: the caller's
    // own check has to notice.
    std::unique_ptr<QNetworkReply> reply(client.get(QNetworkRequest(QUrl(url))));
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The request is still open at this point, so it is stopped before the pointer deletes the
    // reply.
    reply->abort();
}

TEST_F(ProxyTest, NewClientsFollowTheSavedProxy) {
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);

    EXPECT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("10.0.0.2:3128")));
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("10.0.0.2:3128"));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "10.0.0.2", 3128);
    // The shared client must follow the saved proxy too, not only clients made by
    // createHttpClient.
    expectProxy(*SharedHttpClient::client(), "10.0.0.2", 3128);

    restart();
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("10.0.0.2:3128"));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "10.0.0.2", 3128);

    // None and the empty text both turn it off.
    EXPECT_TRUE(ServerHostConfig::setServerProxy(std::nullopt));
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
    // Turning the proxy off removes the key instead of storing an empty text.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("server_proxy")));
    // An IPv6 host needs brackets in the setting to set its colons apart from the port; the
    // proxy's host name comes back without them.
    EXPECT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("[::1]:8080")));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "::1", 8080);
    EXPECT_TRUE(ServerHostConfig::setServerProxy(QString()));
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QString());
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
}

// A plain-http request to this machine carries the login token and its
// body in clear: it never goes through the saved proxy, whatever the
// loopback spelling; other addresses still do.
TEST_F(ProxyTest, LoopbackRequestsNeverGoThroughTheProxy) {
    ListeningSocket proxy;
    ListeningSocket local;
    ASSERT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("127.0.0.1:%1").arg(proxy.port())));
    QNetworkAccessManager& client = *SharedHttpClient::client();

    for (const QString& host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        // The count runs on across both hosts, so each round compares with its own start: 0 to 1,
        // then 1 to 2. The proxy's count must stay 0 throughout.
        const int before = local.connections;
        getUntil(client, QStringLiteral("http://%1:%2/account/login").arg(host).arg(local.port()),
                 [&] { return local.connections > before; });
        EXPECT_EQ(local.connections, before + 1) << "the request went straight to the local server";
        EXPECT_EQ(proxy.connections, 0) << "and never to the proxy";
    }
    for (const char* query : {"http://127.8.9.10/", "http://[::1]:9/", "https://LOCALHOST/x"}) {
        const auto answer = client.proxyFactory()->queryProxy(QNetworkProxyQuery(QUrl(QString::fromLatin1(query))));
        ASSERT_EQ(answer.size(), 1);
        EXPECT_EQ(answer.front().type(), QNetworkProxy::NoProxy) << query;
    }

    // Another machine: through the proxy, as before.
    getUntil(client, QStringLiteral("http://api.example.com/x"), [&] { return proxy.connections > 0; });
    // The count was 0 until now, so exactly 1 shows that this request reached the proxy and that
    // the loopback ones did not.
    EXPECT_EQ(proxy.connections, 1);
}

TEST_F(ProxyTest, MalformedProxyIsRefusedAndThePreviousStays) {
    ASSERT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("proxy.lan:8080")));
    // In order: no port, port 0, a port above 65535, a path after the port, a user and password,
    // no host, an IPv6 address without brackets, and a space in the host.
    for (const char* bad : {"proxy.lan", "proxy.lan:0", "proxy.lan:70000", "proxy.lan:80/x", "user:pw@proxy.lan:80",
                            ":8080", "::1:8080", "a b:80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ServerHostConfig::setServerProxy(QString::fromLatin1(bad)));
        EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("proxy.lan:8080"));
    }
    // The stored text is read directly as well, so a refused value cannot have reached storage
    // behind an unchanged getter.
    EXPECT_EQ(KV::getSysString(QStringLiteral("server_proxy")), QStringLiteral("proxy.lan:8080"));
}

TEST_F(ProxyTest, TestProxyServesExactlyOneClient) {
    ASSERT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("proxy.lan:8080")));
    // The test proxy wins over the saved one, and creating a client uses it up: it then reads as
    // none, and the second client falls back to the saved proxy.
    ProxyHttpOverrides::setTestProxy(QStringLiteral("127.0.0.1:3128"));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "127.0.0.1", 3128);
    EXPECT_EQ(ProxyHttpOverrides::testProxy(), std::nullopt);
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "proxy.lan", 8080);
}

TEST_F(ProxyTest, StoredGarbageConnectsDirectly) {
    // Writing straight to storage bypasses the check in setServerProxy, which would refuse this
    // text. Log capture starts after the restart, so the line expected below comes from creating
    // the client.
    put("server_proxy", "not a proxy");
    restart();
    logger::captureForTests(true);
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_FALSE(logger::capturedLines().isEmpty());
}

}  // namespace
