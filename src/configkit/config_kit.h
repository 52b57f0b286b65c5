#pragma once

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "configkit/configkit_data.h"

// Fetches the remote configuration at most once per interval from a
// rotating list of configuration URLs, hands its hosts to the host choice,
// and returns what applies to this build now: the notice (counted as shown)
// and the upgrade offer. Every failure gives no data, silently. Make one
// per fetch. UI thread only.
class ConfigKit {
public:
    static constexpr int kMaxTries = 3;
    static constexpr int kTimeoutMs = 8000;

    QCoro::Task<std::optional<ConfigKitData>> pull();
    QCoro::Task<std::optional<ConfigKitData>> _doHttpRequest();
    QCoro::Task<std::optional<ConfigKitData>> _doHttpRequestOnce(QString url, int tryNumber);
    // The stored "configkit_cur_url4", else the default URL.
    static QString _getRequestUrl();
    static void debugLog(const QString& text);

    // The "user-agent" of the configuration fetches.
    static QString userAgent();
    // Whether a host or URL named by a document may be used: HTTPS (HTTP
    // only on loopback) on one of the allowed domains or a loopback address.
    // A refusal is logged with what the address was meant for.
    static bool acceptHost(const QString& url, const QString& purpose);

private:
    static std::optional<QStringList> readUrlList();
};
