/*
 * Decides whether an address may be used as a server or resource host. Both rules start from the
 * strict parse in parsed() and then look at the scheme; the check methods add a log line on
 * refusal, with the address passed through forLog.
 */
#include "core/network/host_policy.h"

#include <QHostAddress>
#include <QUrl>

#include "utils/logger.h"

namespace {

// The address parsed strictly, or an invalid URL when it is not a plain
// absolute address with a host.
QUrl parsed(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    // An address such as "api/v1" is valid as a relative one but has no host, so it is refused
    // here.
    if (!u.isValid() || u.host().isEmpty()) return QUrl();
    if (!u.userInfo().isEmpty() || u.hasQuery() || u.hasFragment()) return QUrl();
    return u;
}

}  // namespace

bool HostPolicy::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool HostPolicy::isAllowedServerHost(const QString& url) {
    const QUrl u = parsed(url);
    if (!u.isValid()) return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && isLoopbackHost(u.host());
}

bool HostPolicy::isAllowedResourceHost(const QString& url) {
    const QUrl u = parsed(url);
    if (!u.isValid()) return false;
    const QString scheme = u.scheme().toLower();
    // The scheme still needs a test, because the strict parse also accepts others, such as ftp.
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool HostPolicy::checkServerHost(const QString& url, const QString& purpose) {
    if (isAllowedServerHost(url)) return true;
    logger::loge(QStringLiteral("refused %1 \"%2\": a server host must be https (plain http only on loopback)")
                     .arg(purpose, forLog(url)));
    return false;
}

bool HostPolicy::checkResourceHost(const QString& url, const QString& purpose) {
    if (isAllowedResourceHost(url)) return true;
    logger::loge(QStringLiteral("refused %1 \"%2\": a resource host must be an http or https address")
                     .arg(purpose, forLog(url)));
    return false;
}

QString HostPolicy::forLog(const QString& url) {
    // Parsed in the tolerant mode, so that addresses the strict checks refused can often still be
    // shown.
    const QUrl u(url);
    // An address that cannot be read may hide anything: only its length.
    if (!u.isValid()) return QStringLiteral("(an unreadable address of %1 characters)").arg(url.size());
    return u.toDisplayString(QUrl::RemoveUserInfo).left(200);
}
