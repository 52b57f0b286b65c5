#include "core/network/proxy/proxy_http_overrides.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QPointer>

#include "core/host_test_support.h"
#include "support/qt_printers.h"

namespace {

class ProxyTest : public HostConfigTest {};

void expectProxy(const QNetworkAccessManager& client, const char* host, int port) {
    const QNetworkProxy proxy = client.proxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), QString::fromLatin1(host));
    EXPECT_EQ(proxy.port(), port);
}

TEST_F(ProxyTest, NewClientsFollowTheSavedProxy) {
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);

    EXPECT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("10.0.0.2:3128")));
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("10.0.0.2:3128"));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "10.0.0.2", 3128);
    expectProxy(*SharedHttpClient::client(), "10.0.0.2", 3128);

    restart();
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("10.0.0.2:3128"));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "10.0.0.2", 3128);

    // None and the empty text both turn it off.
    EXPECT_TRUE(ServerHostConfig::setServerProxy(std::nullopt));
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_FALSE(KV::containsKey(QStringLiteral("server_proxy")));
    EXPECT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("[::1]:8080")));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "::1", 8080);
    EXPECT_TRUE(ServerHostConfig::setServerProxy(QString()));
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QString());
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
}

TEST_F(ProxyTest, MalformedProxyIsRefusedAndThePreviousStays) {
    ASSERT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("proxy.lan:8080")));
    for (const char* bad : {"proxy.lan", "proxy.lan:0", "proxy.lan:70000", "proxy.lan:80/x", "user:pw@proxy.lan:80",
                            ":8080", "::1:8080", "a b:80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ServerHostConfig::setServerProxy(QString::fromLatin1(bad)));
        EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("proxy.lan:8080"));
    }
    EXPECT_EQ(KV::getSysString(QStringLiteral("server_proxy")), QStringLiteral("proxy.lan:8080"));
}

TEST_F(ProxyTest, TestProxyServesExactlyOneClient) {
    ASSERT_TRUE(ServerHostConfig::setServerProxy(QStringLiteral("proxy.lan:8080")));
    ProxyHttpOverrides::setTestProxy(QStringLiteral("127.0.0.1:3128"));
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "127.0.0.1", 3128);
    EXPECT_EQ(ProxyHttpOverrides::testProxy(), std::nullopt);
    expectProxy(*ProxyHttpOverrides::createHttpClient(), "proxy.lan", 8080);
}

TEST_F(ProxyTest, StoredGarbageConnectsDirectly) {
    put("server_proxy", "not a proxy");
    restart();
    logger::captureForTests(true);
    EXPECT_EQ(ProxyHttpOverrides::createHttpClient()->proxy().type(), QNetworkProxy::NoProxy);
    EXPECT_FALSE(logger::capturedLines().isEmpty());
}

}  // namespace
