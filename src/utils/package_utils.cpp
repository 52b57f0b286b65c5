#include "utils/package_utils.h"

#include <QCoreApplication>

#include "core/functions/functions.h"
#include "utils/client_settings.h"
#include "utils/clock.h"
#include "utils/login_session.h"

namespace {

const QString kClientQuery = QStringLiteral("&ztclient=zelto&ztvc=1345&os=7");

QList<QPair<QString, QString>> initWebParams() {
    const PackageInfo info = PackageUtils::getPackageInfoCompat();
    return {
        {QStringLiteral("ztclient"), QStringLiteral("zelto")},
        {QStringLiteral("os"), QStringLiteral("7")},
        {QStringLiteral("ztmk"), PackageUtils::getMarket()},
        {QStringLiteral("ztvc"), info.buildNumber},
        {QStringLiteral("ztpkg"), info.packageName},
    };
}

QString loginPart() {
    const LoginSession& session = LoginSession::current();
    if (!session.isLoggedIn()) return QString();
    const ClientSettings& settings = ClientSettings::current();
    const QString s = QString::number(zelto::clock::nowSeconds());
    const QString u = session.loginUserId();
    return QStringLiteral("uid=") + settings.webLoginUidPrefix + u + settings.webLoginUidSuffix +
           QStringLiteral(";uenc=") + functions::md5_encode(settings.webLoginSaltWord + u + settings.webLoginSaltNumber + s) +
           QStringLiteral(";time=") + s;
}

}  // namespace

PackageInfo PackageUtils::getPackageInfoCompat() {
    return PackageInfo{QCoreApplication::applicationName(), QString::fromLatin1(kPackageName),
                       QString::fromLatin1(kVersion), QString::fromLatin1(kBuildNumber), QString()};
}

QString PackageUtils::getMarket() { return QString::fromLatin1(kMarket); }

QString PackageUtils::beautyWebUrl(const QString& address) {
    if (address.contains(QLatin1Char('?'))) return address + kClientQuery;
    return address + QLatin1Char('?') + kClientQuery;
}

const QList<QPair<QString, QString>>& PackageUtils::webParams() {
    static const QList<QPair<QString, QString>> params = initWebParams();
    return params;
}

bool PackageUtils::isAppWebPage(const QUrl& pageUrl) {
    if (!pageUrl.isValid() || pageUrl.scheme().toLower() != QLatin1String("https")) return false;
    const QString host = pageUrl.host().toLower();
    if (host.isEmpty()) return false;
    for (const QString& entry : ClientSettings::current().appWebHosts) {
        const QString own = entry.trimmed().toLower();
        if (own.isEmpty()) continue;
        if (host == own || host.endsWith(QLatin1Char('.') + own)) return true;
    }
    return false;
}

QString PackageUtils::getWebViewUserAgent(const QUrl& pageUrl) {
    const QString login = isAppWebPage(pageUrl) ? loginPart() : QString();
    QString agent;
    for (const auto& [name, value] : webParams()) agent += QLatin1Char(';') + name + QLatin1Char('=') + value;
    return agent + QLatin1Char(';') + login + QLatin1Char(';');
}
