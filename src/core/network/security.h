#pragma once

#include <QString>
#include <QtGlobal>

// The four values shared with the server for signing requests. They are
// secrets of the protocol: never log them. Start-up or tests may replace
// the defaults.
struct SigningSettings {
    // Added to the time and the build number in the request id (8 digits).
    qint64 reqidNumber = 53819264;
    // Closes the text of the request id (20 characters).
    QString reqidText = QStringLiteral("zt7Qm2vXa9LkP4wRs6Nd");
    // Follows the request id in the request-id digest (14 characters).
    QString digestText = QStringLiteral("hR3kW8pZy5TqLc");
    // Follows the request id in the request token (7 digits).
    QString tokenDigits = QStringLiteral("6042917");

    static const SigningSettings& current();
    static void override(const SigningSettings& settings);
    static void reset();
};

// The two headers that prove a request comes from this client: the request
// id ("Reqidv2") and the request token ("Tok"), MD5 digests in lower-case hex.
class Security {
public:
    // MD5 of pkg, the decimal sum of timeMs, the build number and the
    // request-id number, ctrl, act and the request-id text.
    static QString buildRequestId(const QString& pkg, qint64 timeMs, qint64 buildNumber, const QString& ctrl,
                                  const QString& act);
    // MD5 of the request id, the token digits, ctrl, the request-id digest
    // and act.
    static QString buildRequestToken(const QString& requestId, const QString& ctrl, const QString& act);
    // MD5 of the request id and the digest text.
    static QString _encreqid(const QString& requestId);
};
