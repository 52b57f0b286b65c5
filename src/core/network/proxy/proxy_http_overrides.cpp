#include "core/network/proxy/proxy_http_overrides.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include "core/server_host_config.h"
#include "utils/logger.h"

namespace {

std::optional<QString>& pendingTestProxy() {
    static std::optional<QString> proxy;
    return proxy;
}

}  // namespace

std::optional<QNetworkProxy> ProxyHttpOverrides::parseProxy(const QString& hostAndPort) {
    const QString text = hostAndPort.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    const int port = url.port();
    if (port < 1 || port > 65535) return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), static_cast<quint16>(port));
}

std::unique_ptr<QNetworkAccessManager> ProxyHttpOverrides::createHttpClient() {
    auto client = std::make_unique<QNetworkAccessManager>();
    QString rule;
    if (auto& test = pendingTestProxy(); test && !test->isEmpty()) {
        rule = *test;
        test.reset();
    } else {
        rule = ServerHostConfig::getServerProxy();
    }
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (!rule.isEmpty()) {
        if (auto parsed = parseProxy(rule)) proxy = *parsed;
        else logger::loge(QStringLiteral("the proxy setting is not host:port; connecting directly"));
    }
    client->setProxy(proxy);
    return client;
}

void ProxyHttpOverrides::setTestProxy(const std::optional<QString>& hostAndPort) {
    pendingTestProxy() = hostAndPort;
}

std::optional<QString> ProxyHttpOverrides::testProxy() { return pendingTestProxy(); }

void ProxyHttpOverrides::resetForTests() { pendingTestProxy().reset(); }
