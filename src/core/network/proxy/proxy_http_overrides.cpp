/*
 * Decides for each HTTP client it builds whether requests go through a proxy or directly.
 * createHttpClient takes the rule text from the pending test value or else from the saved setting,
 * lets parseProxy turn it into a proxy, and attaches either a plain no-proxy setting or a factory
 * that picks per request. The pending value is process-wide, so a test has to set it before its
 * client is made.
 */
#include "core/network/proxy/proxy_http_overrides.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QUrl>

#include "core/network/host_policy.h"
#include "core/server_host_config.h"
#include "utils/logger.h"

namespace {

std::optional<QString>& pendingTestProxy() {
    static std::optional<QString> proxy;
    return proxy;
}

// The chosen proxy for every address but the loopback ones: a request to a
// server on this machine (plain http, with the login token) must never pass
// through a proxy in clear.
class LoopbackDirectProxyFactory final : public QNetworkProxyFactory {
public:
    explicit LoopbackDirectProxyFactory(const QNetworkProxy& proxy) : _proxy(proxy) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        if (HostPolicy::isLoopbackHost(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return {_proxy};
    }

private:
    QNetworkProxy _proxy;
};

}  // namespace

std::optional<QNetworkProxy> ProxyHttpOverrides::parseProxy(const QString& hostAndPort) {
    const QString text = hostAndPort.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The text is read as a URL authority, which handles bracketed IPv6: "myhost:3128" gives that
    // host and port, while "user@myhost:3128" is refused for its user info.
    url.setAuthority(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    // port() is -1 when the text names none, so a bare host fails the range check, which also
    // keeps the cast to quint16 lossless.
    const int port = url.port();
    if (port < 1 || port > 65535) return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), static_cast<quint16>(port));
}

void ProxyHttpOverrides::install() {
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Read only for the log line, which leaves the setting's text out.
    const QString rule = ServerHostConfig::getServerProxy();
    logger::logd(rule.isEmpty() ? QStringLiteral("HTTP clients connect directly")
                                : QStringLiteral("HTTP clients use the proxy setting"));
}

std::unique_ptr<QNetworkAccessManager> ProxyHttpOverrides::createHttpClient() {
    auto client = std::make_unique<QNetworkAccessManager>();
    QString rule;
    // An empty test value falls through to the saved setting and is not cleared.
    if (auto& test = pendingTestProxy(); test && !test->isEmpty()) {
        rule = *test;
        // Cleared before parsing, so a malformed test value is used up too: its client connects
        // directly and does not fall back to the saved proxy.
        test.reset();
    } else {
        rule = ServerHostConfig::getServerProxy();
    }
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (!rule.isEmpty()) {
        if (auto parsed = parseProxy(rule)) proxy = *parsed;
        else logger::loge(QStringLiteral("the proxy setting is not host:port; connecting directly"));
    }
    if (proxy.type() == QNetworkProxy::NoProxy) client->setProxy(proxy);
    else client->setProxyFactory(new LoopbackDirectProxyFactory(proxy));  // the client owns it
    return client;
}

void ProxyHttpOverrides::setTestProxy(const std::optional<QString>& hostAndPort) {
    pendingTestProxy() = hostAndPort;
}

std::optional<QString> ProxyHttpOverrides::testProxy() { return pendingTestProxy(); }

void ProxyHttpOverrides::resetForTests() { pendingTestProxy().reset(); }
