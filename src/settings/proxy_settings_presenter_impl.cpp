/*
 * Backs the proxy settings page: it loads the stored "host:port" value, checks typed fields, saves
 * them and tries them out with one request. switchProtocol() turns the proxy on or off, and save()
 * follows that state. save() does not call the validate methods, so the caller runs them first.
 * startTest() works on the text it is given and stores nothing in the settings.
 */
#include "settings/proxy_settings_presenter_impl.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include "core/network/proxy/proxy_http_overrides.h"
#include "core/server_host_config.h"
#include "generated/l10n/s.h"
#include "utils/domain_ip_text_input_formatter.h"
#include "utils/logger.h"

namespace {

std::optional<int>& proxySettingsTestDelay() {
    static std::optional<int> delay;
    return delay;
}

}  // namespace

ProxySettingsPresenterImpl::ProxySettingsPresenterImpl() {
    _openingValue = ServerHostConfig::getServerProxy();
    _protocol = _openingValue;
    if (!_openingValue.isEmpty()) {
        const QStringList parts = _openingValue.split(QLatin1Char(':'));
        // Only exactly two parts fill the fields: "host:8080" gives host and 8080, while a value
        // with a second colon leaves both empty.
        if (parts.size() == 2) {
            _initialHost = parts.at(0);
            _initialPort = parts.at(1);
        }
    }
}

ProxySettingsPresenterImpl::~ProxySettingsPresenterImpl() { *_alive = false; }

void ProxySettingsPresenterImpl::_changed() {
    if (_listener) _listener();
}

void ProxySettingsPresenterImpl::switchProtocol() {
    _protocol = hasValue() ? QString() : QStringLiteral("HTTP");
    _changed();
}

std::optional<QString> ProxySettingsPresenterImpl::validateHost(const QString& host) {
    if (host.trimmed().isEmpty()) return S::current().proxy_domain_empty();
    if (!DomainIPTextInputFormatter().checkValue(host)) return S::current().proxy_domain_wrong();
    return std::nullopt;
}

std::optional<QString> ProxySettingsPresenterImpl::validatePort(const QString& port) {
    bool ok = false;
    const int value = port.trimmed().toInt(&ok);
    // 0, 65536, an empty field and text that is no number all give the same message; 1 and 65535
    // pass.
    if (!ok || value < 1 || value > 65535) return S::current().proxy_port_empty();
    return std::nullopt;
}

std::optional<QString> ProxySettingsPresenterImpl::save(const QString& host, const QString& port) {
    const std::optional<QString> value =
        hasValue() ? std::optional<QString>(host.trimmed() + QLatin1Char(':') + port.trimmed()) : std::nullopt;
    if (!ServerHostConfig::setServerProxy(value)) return S::current().proxy_domain_wrong();
    // With the proxy off, the cancel message appears only if a proxy was stored when the page
    // opened; otherwise there is nothing to report.
    if (!value || value->isEmpty())
        return _openingValue.isEmpty() ? std::nullopt : std::optional<QString>(S::current().proxy_cancel_success());
    return S::current().proxy_save_success();
}

// host and port are references, so they are read only before the first co_await; the caller's
// strings may be gone after it. Text that parseProxy() rejects ends as a failed test with no
// request sent.
QCoro::Task<> ProxySettingsPresenterImpl::startTest(const QString& host, const QString& port) {
    if (_testing) co_return;
    _testing = true;
    _changed();
    const std::shared_ptr<bool> alive = _alive;
    bool ok = false;
    const auto proxy = ProxyHttpOverrides::parseProxy(host.trimmed() + QLatin1Char(':') + port.trimmed());
    if (proxy) {
        // A client of its own, every address through the typed proxy; the
        // certificate checks stay as they are for every client.
        QNetworkAccessManager client;
        client.setProxy(*proxy);
        QNetworkRequest request(QUrl(ServerHostConfig::getCurrentHost() + QStringLiteral("clientweb/currencylist")));
        request.setTransferTimeout(5000);
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(proxySettingsTestDelay().value_or(300));
        co_await wait;
        if (*alive) {
            QNetworkReply* reply = client.get(request);
            co_await reply;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Without an HTTP response the reply has no status attribute, so its validity is
            // tested before its number.
            ok = status.isValid() && status.toInt() >= 200 && status.toInt() <= 400;
            if (!ok) logger::logd(QStringLiteral("proxy test failed: ") + reply->errorString());
            delete reply;
        }
    }
    // The presenter may be gone after either await, so its members are touched only once this test
    // passes.
    if (!*alive) co_return;
    _testResult = ok ? kTestOk : kTestFailed;
    _testing = false;
    _changed();
}

// std::nullopt brings back the default wait of 300 ms; the value is shared by all instances.
void ProxySettingsPresenterImpl::setTestDelayForTests(std::optional<int> ms) { proxySettingsTestDelay() = ms; }
