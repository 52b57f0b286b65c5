#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The identity of this build.
struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString buildSignature;
};

// The package identity of this build and what web pages receive of it.
class PackageUtils {
public:
    static constexpr const char* kPackageName = "com.dorviktech.zelto.fltwin";
    static constexpr const char* kVersion = "4.2.2";
    static constexpr const char* kBuildNumber = "1345";
    static constexpr const char* kMarket = "fltwin";

    // The application name of the platform with the fixed identity above.
    static PackageInfo getPackageInfoCompat();
    // The distribution channel.
    static QString getMarket();

    // The address with the client query parameters appended: after "&" when
    // it already has a "?", else after "?".
    static QString beautyWebUrl(const QString& address);

    // The addition to the user agent of an embedded web page showing
    // pageUrl: ";name=value" for each web parameter, then ";", the login part
    // and ";". The login part (the login proof of the logged-in user) is only
    // given to HTTPS pages on the application's own web hosts; any other page
    // gets it empty.
    static QString getWebViewUserAgent(const QUrl& pageUrl);

    // The web parameters in order: ztclient, os, ztmk, ztvc, ztpkg.
    static const QList<QPair<QString, QString>>& webParams();

    // Whether the address is an HTTPS page on one of the application's own
    // web hosts (or a sub-domain of one).
    static bool isAppWebPage(const QUrl& pageUrl);
};
