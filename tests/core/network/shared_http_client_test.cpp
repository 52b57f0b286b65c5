#include "core/network/shared_http_client.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <functional>

#include "core/host_test_support.h"
#include "support/qt_printers.h"

namespace {

class SharedClientTest : public HostConfigTest {};

struct ChangeCase {
    const char* name;
    std::function<void()> change;
    bool drops;
    // What the next client is made with.
    std::function<void(QNetworkAccessManager&)> check;
};

TEST_F(SharedClientTest, DroppedOnHostLocationAndProxyChangesOnly) {
    const std::vector<ChangeCase> cases = {
        {"host choice", [] { ServerHostConfig::updateSelectHost(QStringLiteral("https://sel.example.com/")); }, true,
         [](QNetworkAccessManager&) { EXPECT_EQ(SharedHttpClient::baseUrl(), QStringLiteral("https://sel.example.com/")); }},
        {"location", [] { ImageHostConfig::updateLocation(true); }, true,
         [](QNetworkAccessManager&) { EXPECT_EQ(SharedHttpClient::baseUrl(), HostSettings::current().overseasApiHost); }},
        {"proxy", [] { ServerHostConfig::setServerProxy(QStringLiteral("10.1.1.1:8888")); }, true,
         [](QNetworkAccessManager& client) {
             ASSERT_NE(client.proxyFactory(), nullptr);
             const auto proxies = client.proxyFactory()->queryProxy(QNetworkProxyQuery(QUrl(QStringLiteral("https://a.example/"))));
             ASSERT_EQ(proxies.size(), 1);
             EXPECT_EQ(proxies.front().hostName(), QStringLiteral("10.1.1.1"));
         }},
        {"configuration host", [] { ServerHostConfig::updateConfigHost(QStringLiteral("https://cfg.example.com/")); },
         false, [](QNetworkAccessManager&) { EXPECT_EQ(SharedHttpClient::baseUrl(), HostSettings::current().mainlandApiHost); }},
        {"refused host choice", [] { ServerHostConfig::updateSelectHost(QStringLiteral("http://plain.example.com/")); },
         false, [](QNetworkAccessManager&) { EXPECT_EQ(SharedHttpClient::baseUrl(), HostSettings::current().mainlandApiHost); }},
        {"resource host", [] { ServerHostConfig::updateResHost(QStringLiteral("https://res2.example.com/")); }, false,
         [](QNetworkAccessManager&) {}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        QPointer<QNetworkAccessManager> before = SharedHttpClient::client();
        ASSERT_FALSE(before.isNull());
        EXPECT_EQ(before->proxy().type(), QNetworkProxy::NoProxy);
        c.change();
        EXPECT_EQ(SharedHttpClient::exists(), !c.drops);
        QNetworkAccessManager* after = SharedHttpClient::client();
        EXPECT_EQ(after != before.data(), c.drops);
        c.check(*after);
    }
}

TEST_F(SharedClientTest, FollowsTheEnvironmentsHostWhenItChanges) {
    freshStart();
    const bool hadHost = qEnvironmentVariableIsSet("ZELTO_API_HOST");
    const QByteArray previous = qgetenv("ZELTO_API_HOST");
    qputenv("ZELTO_API_HOST", "http://127.0.0.1:9/");
    QPointer<QNetworkAccessManager> before = SharedHttpClient::client();
    EXPECT_EQ(SharedHttpClient::baseUrl(), QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(SharedHttpClient::client(), before.data());  // kept while the host stays

    qputenv("ZELTO_API_HOST", "http://127.0.0.1:10/");
    EXPECT_NE(SharedHttpClient::client(), before.data());
    EXPECT_EQ(SharedHttpClient::baseUrl(), QStringLiteral("http://127.0.0.1:10/"));
    if (hadHost) {
        qputenv("ZELTO_API_HOST", previous);
    } else {
        qunsetenv("ZELTO_API_HOST");
    }
}

TEST_F(SharedClientTest, DroppedClientOutlivesItsRequestsInFlight) {
    // A server that accepts and never answers.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/slow").arg(server.serverPort()));

    QPointer<QNetworkAccessManager> old = SharedHttpClient::client();
    QPointer<QNetworkReply> reply = old->get(QNetworkRequest(url));
    SharedHttpClient::drop();
    processDeferredDeletes();
    ASSERT_FALSE(old.isNull()) << "a dropped client must not cut its running requests";
    EXPECT_FALSE(reply->isFinished());
    EXPECT_NE(SharedHttpClient::client(), old.data());

    reply->abort();
    delete reply.data();
    processDeferredDeletes();
    EXPECT_TRUE(old.isNull());
}

}  // namespace
