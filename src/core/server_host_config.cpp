/*
 * Resolves the API host, the resource host and the HTTP proxy, and keeps the answers in one
 * process-wide state. A getter fills its part of that state on first use, from the stored system
 * preferences and, for the hosts, the built-in settings as the fallback. The setters check a value
 * before they change anything, so a refused one leaves state and store as they were. Changing the
 * user's host or the proxy also drops the shared HTTP client, after the new value is in place.
 */
#include "core/server_host_config.h"

#include <QUrl>
#include <memory>

#include "core/global/location_host_config.h"
#include "core/host_settings.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "core/network/host_policy.h"
#include "core/network/proxy/proxy_http_overrides.h"
#include "core/network/shared_http_client.h"
#include "utils/logger.h"

namespace {

const char* const kApiHostKey = "api_host";
const char* const kResHostKey = "configkit_res_host";
const char* const kProxyKey = "server_proxy";
const char* const kApiHostEnv = "ZELTO_API_HOST";

// A null pointer or an empty optional means "not resolved yet". An optional that holds an empty
// text is a resolved answer: with no proxy saved, the store is read once and not again.
struct HostState {
    std::unique_ptr<LocationHostConfig> china;
    std::unique_ptr<LocationHostConfig> overseas;
    std::optional<QString> resHost;
    std::optional<QString> proxy;
    // The last value of ZELTO_API_HOST that was refused, so it is logged once.
    QString refusedEnvHost;
};

HostState& serverHostState() {
    static HostState s;
    return s;
}

// A key stored with another type counts as absent, so callers fall back to their default instead
// of letting the exception out of a getter.
std::optional<QString> readText(const QString& key) {
    try {
        return KV::getSysString(key);
    } catch (const KVTypeError&) {
        return std::nullopt;
    }
}

// The allowed host of ZELTO_API_HOST, with a trailing "/"; none when unset.
std::optional<QString> environmentHost() {
    // Read again on each call, unlike the stored settings, so a changed variable takes effect
    // without a reset. A value of blanks only counts as unset.
    QString value = qEnvironmentVariable(kApiHostEnv).trimmed();
    if (value.isEmpty()) return std::nullopt;
    if (!value.endsWith(QLatin1Char('/'))) value.append(QLatin1Char('/'));
    if (HostPolicy::isAllowedServerHost(value)) return value;
    HostState& s = serverHostState();
    if (s.refusedEnvHost != value) {
        s.refusedEnvHost = value;
        // Called only for its log entry; the decision was already taken above. The comparison uses
        // the text with its "/", so "abc" and "abc/" are the same refused value.
        HostPolicy::checkServerHost(value, QString::fromLatin1(kApiHostEnv));
    }
    return std::nullopt;
}

// Tries the environment, then the stored host, then the built-in one, and caches the result. A
// later change of the variable is therefore not seen until the state is reset.
QString resHost() {
    HostState& s = serverHostState();
    if (!s.resHost) {
        // ZELTO_RES_HOST, when it holds an allowed server address, stands in
        // for the resource host (a local server's random avatars).
        QString value = qEnvironmentVariable("ZELTO_RES_HOST").trimmed();
        // The empty test matters: without it an unset variable would become "/" and no longer fall
        // through to the stored host.
        if (!value.isEmpty() && !value.endsWith(QLatin1Char('/'))) value.append(QLatin1Char('/'));
        if (!value.isEmpty() && !HostPolicy::checkServerHost(value, QStringLiteral("ZELTO_RES_HOST"))) value.clear();
        if (value.isEmpty()) value = readText(QString::fromLatin1(kResHostKey)).value_or(QString());
        if (value.isEmpty() || !HostPolicy::checkResourceHost(value, QStringLiteral("stored resource host")))
            value = HostSettings::current().resHost;
        s.resHost = value;
    }
    return *s.resHost;
}

}  // namespace

LocationHostConfig& ServerHostConfig::_getChinaConfig() {
    HostState& s = serverHostState();
    if (!s.china) {
        const HostSettings& builtIn = HostSettings::current();
        QString defaultHost = readText(QString::fromLatin1(kApiHostKey)).value_or(QString());
        if (defaultHost.isEmpty() || !HostPolicy::checkServerHost(defaultHost, QStringLiteral("stored api_host")))
            defaultHost = builtIn.mainlandApiHost;
        // The second choice is the default found above: the stored api_host if it was accepted,
        // otherwise the built-in mainland host.
        s.china = std::make_unique<LocationHostConfig>(QString(), defaultHost,
                                                       QStringList{builtIn.mainlandAltApiHost, defaultHost});
    }
    return *s.china;
}

LocationHostConfig& ServerHostConfig::_getOverseasConfig() {
    HostState& s = serverHostState();
    if (!s.overseas) {
        const QString host = HostSettings::current().overseasApiHost;
        s.overseas = std::make_unique<LocationHostConfig>(QStringLiteral("overseas"), host, QStringList{host});
    }
    return *s.overseas;
}

// The set is chosen anew on each call, so a changed location mark switches hosts without
// rebuilding either set.
LocationHostConfig& ServerHostConfig::_getCurrentConfig() {
    return ImageHostConfig::isOverseas() ? _getOverseasConfig() : _getChinaConfig();
}

QString ServerHostConfig::getCurrentHost() {
    // The override applies to this getter alone. While it is in force, updateSelectHost still
    // saves to the current set, but the host returned here stays the same.
    if (auto host = environmentHost()) return *host;
    return _getCurrentConfig().getCurrentHost();
}

QString ServerHostConfig::getSelectHost() { return _getCurrentConfig().getSelectHost(); }

QList<Host> ServerHostConfig::getSelectHostList() {
    QList<Host> list;
    for (const QString& url : _getCurrentConfig().hosts()) {
        // A host named a.b.c is shown as "client-a". If QUrl finds no host in the text, the name
        // is just "client-"; the url is passed on unchanged either way.
        const QString host = QUrl(url).host();
        list.append(Host{QStringLiteral("client-") + host.section(QLatin1Char('.'), 0, 0), url});
    }
    return list;
}

bool ServerHostConfig::updateSelectHost(const QString& url) {
    if (!_getCurrentConfig().saveSelectHost(url)) return false;
    SharedHttpClient::drop();
    return true;
}

bool ServerHostConfig::updateConfigHost(const QString& url) { return _getChinaConfig().saveConfigHost(url); }

bool ServerHostConfig::updateOverSeasConfigHost(const QString& url) {
    return _getOverseasConfig().saveConfigHost(url);
}

bool ServerHostConfig::updateResHost(const QString& url) {
    if (!HostPolicy::checkResourceHost(url, QStringLiteral("resource host"))) return false;
    // Also replaces a host that came from ZELTO_RES_HOST, for as long as this state lives.
    serverHostState().resHost = url;
    KV::saveSysString(QString::fromLatin1(kResHostKey), url);
    return true;
}

// Plain concatenation: no "/" is added between the two, so the path must fit the way the host
// ends.
QString ServerHostConfig::getResUrl(const QString& path) { return resHost() + path; }

QString ServerHostConfig::getServerProxy() {
    HostState& s = serverHostState();
    if (!s.proxy) s.proxy = readText(QString::fromLatin1(kProxyKey)).value_or(QString());
    return *s.proxy;
}

bool ServerHostConfig::setServerProxy(const std::optional<QString>& value) {
    const QString text = value.value_or(QString()).trimmed();
    if (!text.isEmpty() && !ProxyHttpOverrides::parseProxy(text)) {
        // The text is not logged: a mistyped entry may hold a password.
        logger::loge(QStringLiteral("refused the proxy setting: expected host:port"));
        return false;
    }
    serverHostState().proxy = text;
    // Removing the key and storing a text both agree with the cache: getServerProxy reads a
    // missing key as the empty text.
    if (text.isEmpty()) KV::removeSys(QString::fromLatin1(kProxyKey));
    else KV::saveSysString(QString::fromLatin1(kProxyKey), text);
    SharedHttpClient::drop();
    return true;
}

// Destroys both host sets, so a reference taken from _getChinaConfig or _getOverseasConfig must
// not be used after this.
void ServerHostConfig::resetForTests() { serverHostState() = HostState(); }
