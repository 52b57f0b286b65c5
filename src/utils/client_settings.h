#pragma once

#include <QString>
#include <QStringList>

// Values shared with the server that the client carries with it: the proof
// of the login that embedded web pages receive, the developer accounts that
// see diagnostic lines, and the hosts of the application's own web pages.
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

    static const ClientSettings& current();
    static void override(const ClientSettings& settings);
    // Back to the defaults above.
    static void reset();
};
