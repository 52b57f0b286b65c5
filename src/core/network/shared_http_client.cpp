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
};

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
    // The API host can move under a client without a choice being made (the
    // environment's host, a stored host written meanwhile): a client left on
    // the old host would send every request there, and a sync would fail on
    // every batch. The client always works on the host current now.
    if (s.client && s.baseUrl != ServerHostConfig::getCurrentHost()) drop();
    if (!s.client) {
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
