/*
 * Uploads one crash log per call: post checks the service host, builds the request and its JSON
 * body, waits for the reply and lets parseResponse decide from status and body whether it
 * succeeded. The network client is made at first use and shared by later calls until resetForTests
 * drops it.
 */
#include "core/network/app_center_upload_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>

#include "core/network/host_policy.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "utils/crash/appcenter/app_center_configs.h"
#include "utils/crash/appcenter/appcenter_log.h"
#include "utils/logger.h"

namespace {

constexpr int kAppCenterTimeoutMs = 15000;

// Returned by reference so that the getter can fill the pointer and resetForTests can empty it;
// the next upload after a reset makes a new client.
std::unique_ptr<QNetworkAccessManager>& appCenterClient() {
    static std::unique_ptr<QNetworkAccessManager> client;
    return client;
}

QNetworkAccessManager* appCenterGetHttpClient() {
    auto& client = appCenterClient();
    if (!client) {
        client = ProxyHttpOverrides::createHttpClient();
        client->setTransferTimeout(kAppCenterTimeoutMs);
    }
    return client.get();
}

}  // namespace

bool AppCenterUploadHttp::parseResponse(int status, const QByteArray& body) {
    logger::logd(QStringLiteral("AppCenter upload Response:") + QString::number(status) + QLatin1Char(' ') +
                 QString::fromUtf8(body.left(2000)));
    if (status != 200) return false;
    // With exceptions turned off, unreadable text gives a discarded value, which is not an object
    // and so fails the next check.
    const auto json = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object()) return false;
    const auto it = json.find("status");
    return it != json.end() && it->is_string() && it->get<std::string>() == "Success";
}

// Both arguments are taken by value, so the coroutine holds its own copies while it is suspended.
QCoro::Task<bool> AppCenterUploadHttp::post(AppCenterLog log, QString installId) {
    try {
        const QString endpoint = AppCenterConfigs::logEndpoint();
        if (!HostPolicy::checkServerHost(AppCenterConfigs::current().serviceHost, QStringLiteral("crash-report service")))
            co_return false;
        QNetworkRequest request{QUrl(endpoint)};
        request.setTransferTimeout(kAppCenterTimeoutMs);
        request.setRawHeader("app-secret", AppCenterConfigs::getApiToken().toUtf8());
        request.setRawHeader("install-id", installId.toUtf8());
        request.setRawHeader("Content-Type", "application/json");
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["logs"] = nlohmann::ordered_json::array({log.toJson()});
        const QByteArray payload = QByteArray::fromStdString(body.dump());
        std::unique_ptr<QNetworkReply> reply(appCenterGetHttpClient()->post(request, payload));
        co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // Without an HTTP answer the status attribute is invalid and reads as 0, so this logs
        // transport failures; a 500 also sets error() but is logged by parseResponse alone.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            logger::loge(QStringLiteral("AppCenter upload failed: ") + reply->errorString());
        co_return parseResponse(status, answer);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("AppCenter upload failed: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

void AppCenterUploadHttp::resetForTests() { appCenterClient().reset(); }
