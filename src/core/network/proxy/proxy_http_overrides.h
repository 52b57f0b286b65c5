#pragma once

#include <QNetworkProxy>
#include <QString>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// The one place the process makes its HTTP clients. Every client (the
// shared API client, per-call clients, configuration fetches, crash-report
// senders, proxy tests) comes from createHttpClient, so the proxy rule
// applies to all of them:
// 1. a pending test proxy routes the new client through it, once;
// 2. otherwise the saved proxy (ServerHostConfig::getServerProxy) does;
// 3. otherwise the client connects directly (the system proxy is not used).
// Requests to loopback addresses (127.0.0.0/8, ::1, localhost) always
// connect directly, whatever proxy is set.
// UI thread only.
class ProxyHttpOverrides {
public:
    // Puts the rule in force for the process at start-up: no HTTP client
    // follows the system's proxy configuration, even one made elsewhere.
    static void install();

    // A new client with the proxy rule applied; the caller owns it. With a
    // proxy, the client's proxy factory answers it for every address but the
    // loopback ones.
    static std::unique_ptr<QNetworkAccessManager> createHttpClient();

    // A proxy to use for the next client only (host, ":" and port); none
    // clears it. Set by the proxy test just before it makes its client.
    static void setTestProxy(const std::optional<QString>& hostAndPort);
    static std::optional<QString> testProxy();

    // The HTTP proxy for "host:port" ("[::1]:8080" for IPv6); none when the
    // text is not a host and a port from 1 to 65535.
    static std::optional<QNetworkProxy> parseProxy(const QString& hostAndPort);

    static void resetForTests();
};
