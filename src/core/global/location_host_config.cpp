/*
 * Finds the host of a set by falling back from the user's choice to the configuration host and
 * then to the default given at construction. Values read from the preference store are held in the
 * optionals, and a save updates the held value along with the store, so it takes effect at once.
 */
#include "core/global/location_host_config.h"

#include "core/kv/kv.h"
#include "core/network/host_policy.h"

namespace {

QString withSlash(QString url) {
    if (!url.endsWith(QLatin1Char('/'))) url.append(QLatin1Char('/'));
    return url;
}

// A stored text, or none when it is absent or not a text.
std::optional<QString> readText(const QString& key) {
    try {
        // A value of another type counts as absent, so a damaged entry cannot stop the host
        // lookup.
        return KV::getSysString(key);
    } catch (const KVTypeError&) {
        return std::nullopt;
    }
}

}  // namespace

LocationHostConfig::LocationHostConfig(QString location, QString defaultHost, QStringList hosts)
    : _location(std::move(location)), _defaultHost(std::move(defaultHost)), _hosts(std::move(hosts)) {}

QString LocationHostConfig::selectHostKey() const { return _location + QStringLiteral("select_api_host"); }

QString LocationHostConfig::configHostKey() const {
    return QStringLiteral("configkit_") + _location + QStringLiteral("_api_host");
}

QString LocationHostConfig::getCurrentHost() {
    const QString selected = getSelectHost();
    return selected.isEmpty() ? getConfigHost() : selected;
}

QString LocationHostConfig::getSelectHost() {
    // An empty held text means the store was already read and has no usable choice, so it is not
    // read or checked again.
    if (_selectHost) return *_selectHost;
    QString value = readText(selectHostKey()).value_or(QString());
    if (!value.isEmpty()) {
        // This runs only for a non-empty text, since an empty one would turn into "/" and no
        // longer mean "no choice".
        value = withSlash(value);
        if (!HostPolicy::checkServerHost(value, QStringLiteral("stored select host"))) value.clear();
    }
    _selectHost = value;
    return value;
}

QString LocationHostConfig::getConfigHost() {
    if (_configHost && !_configHost->isEmpty()) return *_configHost;
    QString value = withSlash(readText(configHostKey()).value_or(_defaultHost));
    // The default is the last resort and is used even though the policy is not asked about it
    // again.
    if (!HostPolicy::checkServerHost(value, QStringLiteral("stored configuration host"))) value = withSlash(_defaultHost);
    _configHost = value;
    return value;
}

bool LocationHostConfig::saveConfigHost(const QString& url) {
    if (!HostPolicy::checkServerHost(url, QStringLiteral("configuration host"))) return false;
    _configHost = url;
    KV::saveSysString(configHostKey(), url);
    return true;
}

bool LocationHostConfig::saveSelectHost(const QString& url) {
    if (!url.isEmpty() && !HostPolicy::checkServerHost(url, QStringLiteral("select host"))) return false;
    // Holding the empty text makes getCurrentHost fall back to the configuration host from the
    // next call on.
    _selectHost = url;
    if (url.isEmpty()) KV::removeSys(selectHostKey());
    else KV::saveSysString(selectHostKey(), url);
    return true;
}
