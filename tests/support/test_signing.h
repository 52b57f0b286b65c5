#pragma once

// Signs a request for zelto-server by the rule itself, written out here
// so tests check the server (and the client) against the rule, not against
// either side's own code.
#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPair>

namespace test_signing {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// The server's default signing values.
constexpr qint64 kReqidNumber = 53819264;
inline const char* const kReqidText = "zt7Qm2vXa9LkP4wRs6Nd";
inline const char* const kDigestText = "hR3kW8pZy5TqLc";
inline const char* const kTokenDigits = "6042917";
inline const char* const kPkg = "com.example.zelto";
inline const char* const kBuild = "1345";

inline QByteArray md5(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The headers of a signed request as the client makes them at timeMs.
inline Headers signedHeaders(const QByteArray& ctrl, const QByteArray& act, qint64 timeMs = 1700000000000) {
    const QByteArray reqid = md5(kPkg + QByteArray::number(timeMs + QByteArray(kBuild).toLongLong() + kReqidNumber) +
                                 ctrl + act + kReqidText);
    const QByteArray digest = md5(reqid + kDigestText);
    const QByteArray tok = md5(reqid + kTokenDigits + ctrl + digest + act);
    return {{"Accept", "application/json"}, {"VS", kBuild},    {"Pkg", kPkg},      {"Ctrl", ctrl},
            {"Act", act},                   {"Reqidv2", reqid}, {"Tok", tok},
            {"Content-Type", "application/x-www-form-urlencoded"}};
}

}  // namespace test_signing
