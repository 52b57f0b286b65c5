#pragma once

#include <QString>
#include <QStringList>

// Where the remote configuration comes from and which hosts it may name.
// The defaults live here; start-up or tests may replace them. The
// environment variable ZELTO_CONFIGKIT_URL, when it holds an allowed server
// address, replaces the default URL, so a local server can stand in.
struct ConfigKitSettings {
    // Fetched while no other configuration URL is stored.
    QString defaultUrl = QStringLiteral("https://conf.zeltoapp.com/zt.json");
    // Hosts (and their sub-domains) that a configuration document may name
    // as API host, resource host or configuration URL. Loopback addresses
    // are accepted too, for a local server.
    QStringList allowedHostDomains = {QStringLiteral("zeltoapp.com")};

    static const ConfigKitSettings& current();
    static void override(const ConfigKitSettings& settings);
    static void reset();
};
