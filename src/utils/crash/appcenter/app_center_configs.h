#pragma once

#include <QString>

// The settings of the outside crash-report service: its host and the
// application token it knows this build by ("app-secret"). The defaults live
// here; start-up or tests may replace them. The token never goes into a log.
struct AppCenterConfigs {
    // Absolute address ending in "/"; the logs go to "logs" below it.
    QString serviceHost = QStringLiteral("https://reports.zeltoapp.com/");
    // A GUID in its 36-character text form.
    QString apiToken = QStringLiteral("8f3c2a71-5d4e-4b9a-a6c0-2e7f19d3b845");

    static const AppCenterConfigs& current();
    static void override(const AppCenterConfigs& configs);
    static void reset();

    static QString getApiToken();
    // The log endpoint: the host, "logs" and the query "Api-Version=1.0.0".
    static QString logEndpoint();
};
