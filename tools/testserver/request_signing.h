#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "server_request.h"
#include "signing_values.h"

// Checks the two signing headers of an API request, computed by the client
// as MD5 digests (32 lower-case hex digits) of UTF-8 text:
//   Reqidv2 = md5(Pkg + decimal(timeMs + VS + reqidNumber) + Ctrl + Act + reqidText)
//   digest  = md5(Reqidv2 + digestText)
//   Tok     = md5(Reqidv2 + tokenDigits + Ctrl + digest + Act)
// where Pkg, VS (the build number), Ctrl and Act are the request's headers
// and Ctrl + "/" + Act must be the request's path.
//
// The server cannot know the client's timeMs, so Reqidv2 is only checked for
// its form, unless a time window is given: then some time within the window
// around the server's clock must reproduce it.
class RequestSigning {
public:
    RequestSigning(SigningValues values, std::optional<qint64> windowMs, std::function<qint64()> nowMs);

    // "ok", or why the request is not signed correctly.
    QString check(const ServerRequest& request) const;

    QString requestId(const QString& pkg, qint64 timeMs, qint64 buildNumber, const QString& ctrl,
                      const QString& act) const;
    QString requestToken(const QString& requestId, const QString& ctrl, const QString& act) const;

    static QString md5(const QString& text);

private:
    SigningValues _values;
    std::optional<qint64> _windowMs;
    std::function<qint64()> _nowMs;
};
