/*
 * Fetches the configuration document and applies it, with pull() as the entry. pull() first checks
 * the stored interval, then _doHttpRequest() tries one URL after another through
 * _doHttpRequestOnce() until one gives data. Accepted hosts go to ServerHostConfig, and a version
 * or notice that does not apply to this build is cleared from the result. The KV entries carry the
 * state between fetches: the URL that last worked after a switch, the list of alternatives, the
 * interval and the time of the last success.
 */
#include "configkit/config_kit.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>

#include "configkit/config_kit_reader.h"
#include "configkit/config_kit_settings.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/host_policy.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/server_host_config.h"
#include "utils/logger.h"
#include "utils/package_utils.h"

namespace {

const QString kConfigKitIntervalKey = QStringLiteral("configkit_request_interval");
const QString kConfigKitUpgradeTimeKey = QStringLiteral("configkit_upgrade_time");
const QString kConfigKitCurUrlKey = QStringLiteral("configkit_cur_url4");
const QString kConfigKitAllUrlsKey = QStringLiteral("configkit_all_urls");

// Gives -1 for a missing value or one of another type, which pull() takes as no interval and
// fetches.
qint64 configKitStoredInterval() {
    try {
        return KV::getSysInt(kConfigKitIntervalKey, -1).value_or(-1);
    } catch (const KVTypeError&) {
        return -1;
    }
}

bool configKitOnAllowedDomain(const QString& host) {
    const QString lower = host.toLower();
    for (const QString& domain : ConfigKitSettings::current().allowedHostDomains) {
        const QString d = domain.toLower();
        // The added dot keeps the match on whole labels: with example.com allowed, api.example.com
        // passes and myexample.com does not.
        if (lower == d || lower.endsWith(QLatin1Char('.') + d)) return true;
    }
    return false;
}

QString configKitDefaultUrl() {
    // The environment variable comes first, but an address the host policy refuses is passed over
    // and the settings decide.
    const QString env = qEnvironmentVariable("ZELTO_CONFIGKIT_URL");
    if (!env.isEmpty() && HostPolicy::isAllowedServerHost(env)) return env;
    const ConfigKitSettings& settings = ConfigKitSettings::current();
    // The built-in address is the remote service's. A local server (an API
    // host on the loopback, as run.sh starts it) serves its own document:
    // the fetch stays on that server, in plain HTTP, and never loads the TLS
    // stack for an address that only the remote service answers.
    if (settings.defaultUrl == ConfigKitSettings().defaultUrl) {
        const QString api = ServerHostConfig::getCurrentHost();
        // The file name is appended as it is, so the host has to end with a slash.
        if (HostPolicy::isLoopbackHost(QUrl(api).host()) && HostPolicy::isAllowedServerHost(api))
            return api + QStringLiteral("zt.json");
    }
    return settings.defaultUrl;
}

}  // namespace

void ConfigKit::debugLog(const QString& text) { logger::logd(QStringLiteral("UpKit=====") + text); }

bool ConfigKit::acceptHost(const QString& url, const QString& purpose) {
    // Strict parsing leaves a malformed address invalid, with an empty host, instead of repairing
    // it.
    const QUrl parsed(url, QUrl::StrictMode);
    // The host policy must agree in every case; a loopback host is excused from the domain list
    // alone.
    const bool allowed = HostPolicy::isAllowedServerHost(url) &&
                         (HostPolicy::isLoopbackHost(parsed.host()) || configKitOnAllowedDomain(parsed.host()));
    if (!allowed)
        logger::loge(QStringLiteral("ConfigKit: refused the ") + purpose + QStringLiteral(" ") + HostPolicy::forLog(url) +
                     QStringLiteral(": not an HTTPS address on an allowed domain"));
    return allowed;
}

QString ConfigKit::userAgent() {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    // Version 1.2 with build 45 gives ";Zelto/1.2(45);Platform/windows;" after the Qt version.
    return QStringLiteral("Qt/") + QString::fromLatin1(qVersion()) + QStringLiteral(";Zelto/") + info.version +
           QLatin1Char('(') + info.buildNumber + QStringLiteral(");Platform/windows;");
}

QString ConfigKit::_getRequestUrl() {
    std::optional<QString> stored;
    try {
        stored = KV::getSysString(kConfigKitCurUrlKey);
    } catch (const KVTypeError&) {
        // A value of another type counts as not stored, so the default URL is used.
        stored.reset();
    }
    return stored && !stored->isEmpty() ? *stored : configKitDefaultUrl();
}

std::optional<QStringList> ConfigKit::readUrlList() {
    std::optional<QString> text;
    try {
        text = KV::getSysString(kConfigKitAllUrlsKey);
    } catch (const KVTypeError&) {
        return std::nullopt;
    }
    if (!text || text->isEmpty()) return std::nullopt;
    // With exceptions turned off, broken text gives a discarded value, which fails the array test
    // below.
    const auto json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (!json.is_array()) return std::nullopt;
    QStringList list;
    for (const auto& item : json)
        if (item.is_string()) list.append(QString::fromStdString(item.get<std::string>()));
    // Callers get either at least one URL or none at all, so first() and the modulo in the
    // rotation have something to work on.
    if (list.isEmpty()) return std::nullopt;
    return list;
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::pull() {
    const qint64 interval = configKitStoredInterval();
    // The interval comes from the last applied document. At 0 or below the time mark is not even
    // looked at and each call fetches.
    if (interval > 0 && !functions::isExpired(kConfigKitUpgradeTimeKey, interval, false)) {
        debugLog(QStringLiteral("=========无需检查 config kit, requestInterval=") + QString::number(interval));
        co_return std::nullopt;
    }
    try {
        std::optional<ConfigKitData> data = co_await _doHttpRequest();
        if (!data) co_return std::nullopt;
        // Just the first host of the list is considered; when it is refused, the host in use
        // stays.
        if (data->apiHost && !data->apiHost->isEmpty() && acceptHost(data->apiHost->first(), QStringLiteral("API host")))
            ServerHostConfig::updateConfigHost(data->apiHost->first());
        if (data->overseasHost && !data->overseasHost->isEmpty() &&
            acceptHost(data->overseasHost->first(), QStringLiteral("overseas API host")))
            ServerHostConfig::updateOverSeasConfigHost(data->overseasHost->first());
        if (data->resHost && !data->resHost->isEmpty() && acceptHost(*data->resHost, QStringLiteral("resource host")))
            ServerHostConfig::updateResHost(*data->resHost);

        // toInt() gives 0 for a build number that is not a number, and the version checks then run
        // with 0.
        const int versionCode = PackageUtils::getPackageInfoCompat().buildNumber.toInt();
        if (!data->canUpgrade(versionCode)) data->version.reset();
        if (data->hasNotice(versionCode)) {
            data->notice->markShow();
        } else {
            // Cleared so that a notice still present in the result is one to show.
            data->notice.reset();
            debugLog(QStringLiteral("=========ConfigKit.notice 无效"));
        }
        if (data->upkitUrls && !data->upkitUrls->isEmpty()) {
            nlohmann::ordered_json urls = nlohmann::ordered_json::array();
            for (const QString& url : *data->upkitUrls)
                if (acceptHost(url, QStringLiteral("configuration URL"))) urls.push_back(url.toStdString());
            // Refused URLs drop out one by one. If none is left, the earlier stored list stays as
            // the fallback.
            if (!urls.empty()) KV::saveSysString(kConfigKitAllUrlsKey, QString::fromStdString(urls.dump()));
        }
        // Interval and mark are written last, after the document was applied. A failed fetch
        // returns earlier and does not renew the mark, so it does not hold back the next pull().
        KV::saveSysInt(kConfigKitIntervalKey, data->upkitInterval);
        functions::recordExpire(kConfigKitUpgradeTimeKey, false);
        co_return data;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("=========ConfigKit failed: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::_doHttpRequest() {
    const QString first = _getRequestUrl();
    QString url = first;
    std::optional<QStringList> urls;
    bool urlsRead = false;
    // With the list A, B, C and B as the starting URL, the tries go to B, C and A.
    for (int tryNumber = 1; tryNumber <= kMaxTries; ++tryNumber) {
        debugLog(QStringLiteral("=========开始检查更新 retry=") + QString::number(tryNumber - 1));
        std::optional<ConfigKitData> data = co_await _doHttpRequestOnce(url, tryNumber);
        if (data) {
            // Saved only after a switch, so that the next fetch starts with the URL that answered.
            if (url != first) {
                debugLog(QStringLiteral("=========upkit 记录新的可用域名"));
                KV::saveSysString(kConfigKitCurUrlKey, url);
            }
            co_return data;
        }
        // The list is read after the first failure and then reused; a fetch that succeeds at once
        // does not need it.
        if (!urlsRead || !urls || urls->isEmpty()) {
            urls = readUrlList();
            urlsRead = true;
            if (!urls || urls->isEmpty()) {
                debugLog(QStringLiteral("=========upkit 没有备用域名列表，取消轮询"));
                break;
            }
        }
        const qsizetype index = urls->indexOf(url);
        // A URL outside the list, such as the default, leads to the first entry. Otherwise the
        // next one follows and wraps: of three entries, index 2 leads to (2 + 1) % 3 = 0.
        const QString next = index < 0 ? urls->first() : urls->at((index + 1) % urls->size());
        // Happens when the list holds nothing but the URL that just failed; asking it again is
        // pointless.
        if (next == url) {
            debugLog(QStringLiteral("=========upkit 没有轮询到下一个域名"));
            break;
        }
        url = next;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::_doHttpRequestOnce(QString url, int tryNumber) {
    Q_UNUSED(tryNumber);
    debugLog(QStringLiteral("=========检查更新地址 ") + HostPolicy::forLog(url));
    if (url.isEmpty()) co_return std::nullopt;
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    // Another scheme or an invalid address counts as a failed try, and the caller moves on to the
    // next URL.
    if (!target.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) co_return std::nullopt;

    // A client of its own, not the shared API client.
    std::unique_ptr<QNetworkAccessManager> client = ProxyHttpOverrides::createHttpClient();
    QNetworkRequest request(target);
    request.setTransferTimeout(kTimeoutMs);
    request.setRawHeader("user-agent", userAgent().toUtf8());
    QElapsedTimer elapsed;
    elapsed.start();
    // Declared after client so that it is destroyed first. The manager is the parent of its
    // replies and would otherwise delete this one before the unique_ptr does.
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    co_await reply.get();
    // Without an HTTP answer, as after a timeout, the attribute is empty and toInt() gives 0; the
    // log below then shows the network error instead of a status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        if (status != 0) debugLog(QStringLiteral("=========检查更新失败 statusCode=") + QString::number(status));
        else debugLog(QStringLiteral("=========检查更新失败 ") + reply->errorString());
        co_return std::nullopt;
    }
    const QByteArray body = reply->readAll();
    debugLog(QStringLiteral("=========检查更新结果 耗时=") + QString::number(elapsed.elapsed()) + QStringLiteral("ms ") +
             QString::fromUtf8(body.left(4000)));
    co_return ConfigKitData::fromText(body);
}
