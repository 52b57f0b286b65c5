#include "core/network/shared_http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <memory>

#include "core/network/proxy/proxy_http_overrides.h"
#include "core/server_host_config.h"

namespace {

struct SharedState {
    QPointer<QNetworkAccessManager> client;
    QString baseUrl;
    // The environment's API host when the client was made.
    QString environmentHost;
};

// The environment's API host overrides every setting (see ServerHostConfig).
QString sharedHttpEnvironmentHost() { return qEnvironmentVariable("ZELTO_API_HOST"); }

SharedState& sharedHttpState() {
    static SharedState s;
    return s;
}

// Deletes the client once none of its replies is left.
void retire(QNetworkAccessManager* client) {
    const auto replies = client->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    if (replies.isEmpty()) {
        client->deleteLater();
        return;
    }
    auto left = std::make_shared<qsizetype>(replies.size());
    for (QNetworkReply* reply : replies) {
        QObject::connect(reply, &QObject::destroyed, client, [client, left] {
            if (--*left == 0) client->deleteLater();
        });
    }
}

}  // namespace

QNetworkAccessManager* SharedHttpClient::client() {
    SharedState& s = sharedHttpState();
    // The environment's host can change under a client without any choice
    // being made: a client left on the old host would send every request
    // there, and every batch of a sync would fail. It follows the change.
    const QString environmentHost = sharedHttpEnvironmentHost();
    if (s.client && s.environmentHost != environmentHost) drop();
    if (!s.client) {
        s.environmentHost = environmentHost;
        s.baseUrl = ServerHostConfig::getCurrentHost();
        QNetworkAccessManager* made = ProxyHttpOverrides::createHttpClient().release();
        // The application owns it, so it never outlives the event loop.
        made->setParent(QCoreApplication::instance());
        s.client = made;
    }
    return s.client;
}

QString SharedHttpClient::baseUrl() {
    client();
    return sharedHttpState().baseUrl;
}

bool SharedHttpClient::exists() { return !sharedHttpState().client.isNull(); }

void SharedHttpClient::drop() {
    SharedState& s = sharedHttpState();
    if (QNetworkAccessManager* old = s.client) retire(old);
    s.client.clear();
    s.baseUrl.clear();
}

void SharedHttpClient::resetForTests() { drop(); }
