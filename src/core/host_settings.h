#pragma once

#include <QString>

// The hosts the client carries with it, used until the remote configuration
// or the user chooses others. Each is an absolute address ending in "/". The
// defaults live here, in one place; start-up or tests may replace them before
// the host sets are first used (ServerHostConfig builds them once).
struct HostSettings {
    // The mainland set: its main API host and the alternative the user can
    // switch to.
    QString mainlandApiHost = QStringLiteral("https://api.zeltoapp.com/");
    QString mainlandAltApiHost = QStringLiteral("https://api2.zeltoapp.com/");
    // The one host of the overseas set.
    QString overseasApiHost = QStringLiteral("https://global.zeltoapp.com/");
    // Static resources: default covers, icons and images.
    QString resHost = QStringLiteral("https://res.zeltoapp.com/");
    // Bill images, by their storage keys.
    QString billImageHost = QStringLiteral("https://billimg.zeltoapp.com/");

    static const HostSettings& current();
    static void override(const HostSettings& settings);
    // Back to the defaults above.
    static void reset();
};
