#pragma once

#include <QString>
#include <QStringList>

// Values shared with the server that the client carries with it: the proof
// of the login that embedded web pages receive, the developer accounts that
// see diagnostic lines, the hosts of the application's own web pages, and
// the addresses used until the server's client configuration names others.
// The defaults live here, in one place; start-up or tests may replace them.
struct ClientSettings {
    // Web login proof: uid = prefix + user id + suffix, and the MD5 of
    // salt word + user id + salt number + time.
    QString webLoginSaltWord = QStringLiteral("zkwb");
    QString webLoginSaltNumber = QStringLiteral("5731");
    QString webLoginUidPrefix = QStringLiteral("ztuw");
    QString webLoginUidSuffix = QStringLiteral("zx");
    // Login user ids that see the diagnostic lines of the settings page.
    QStringList developerAccounts = {QStringLiteral("10000000000001"), QStringLiteral("100000000000000000001"),
                                     QStringLiteral("100000000000000000002")};
    // Hosts (and their sub-domains) of the application's own web pages: the
    // only pages whose user agent carries the login proof.
    QStringList appWebHosts = {QStringLiteral("zeltoapp.com")};
    // Guide pages of the documentation site.
    QString shareBookGuideUrl = QStringLiteral("https://docs.zeltoapp.com/guide/sharebook.html");
    QString repeatTaskGuideUrl = QStringLiteral("https://docs.zeltoapp.com/guide/repeattask.html");
    QString installmentGuideUrl = QStringLiteral("https://docs.zeltoapp.com/guide/installment.html");
    // Base address of the public cover images of books.
    QString publicImageHost = QStringLiteral("https://img.zeltoapp.com/");
    // The web site: the base address the goto links give the embedded web
    // page, and the host written into the internal links of buildGotoUrl.
    QString webSiteBaseUrl = QStringLiteral("https://www.zeltoapp.com/");
    QString gotoLinkHost = QStringLiteral("www.zeltoapp.com");
    // The documentation site (its change log for the desktop).
    QString docsSiteBaseUrl = QStringLiteral("https://docs.zeltoapp.com");
    // Where the desktop program is downloaded: the store link of the rating
    // banner opens it (there is no app store to rate in).
    QString downloadPageUrl = QStringLiteral("https://www.zeltoapp.com/download.html");
    // WeChat's open platform, whose QR-connect page signs in on the web.
    QString wechatConnectHost = QStringLiteral("https://open.weixin.qq.com/");
    // The sign-in return page the WeChat sign-in sends the user back to.
    QString wechatAuthReturnUrl = QStringLiteral("https://www.zeltoapp.com/service/wechatauth.html");
    // Where the embedded browser's runtime can be downloaded.
    QString webViewDownloadHost = QStringLiteral("https://developer.microsoft.com");
    // The illustrator of the random avatars: the handle the credit line
    // names and the profile page a tap on it opens.
    QString avatarIllustratorHandle = QStringLiteral("zelto-art");
    QString avatarIllustratorProfileUrl = QStringLiteral("https://www.zeltoapp.com/art/zelto-art.html");
    // Opens the maker's profile in a social-network app.
    QString socialProfileLink = QStringLiteral("xhsdiscover://user/zeltoapp");

    static const ClientSettings& current();
    static void override(const ClientSettings& settings);
    // Back to the defaults above.
    static void reset();
};
