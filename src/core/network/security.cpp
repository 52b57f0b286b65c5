/*
 * Builds the id and token that sign a request by joining texts and hashing them with MD5. The id
 * comes first: buildRequestToken mixes in both the id itself and its digest from _encreqid. The
 * hashes read the process-wide settings, so replacing those between the two calls changes the
 * token for the same id.
 */
#include "core/network/security.h"

#include "core/functions/functions.h"

namespace {

SigningSettings& settings() {
    static SigningSettings s;
    return s;
}

}  // namespace

const SigningSettings& SigningSettings::current() { return settings(); }
void SigningSettings::override(const SigningSettings& s) { settings() = s; }
void SigningSettings::reset() { settings() = SigningSettings(); }

QString Security::buildRequestId(const QString& pkg, qint64 timeMs, qint64 buildNumber, const QString& ctrl,
                                 const QString& act) {
    const SigningSettings& s = SigningSettings::current();
    // The numbers are added before they become text: 1000, 20 and 5 give "1025".
    return functions::md5_encode(pkg + QString::number(timeMs + buildNumber + s.reqidNumber) + ctrl + act +
                                 s.reqidText);
}

QString Security::_encreqid(const QString& requestId) {
    return functions::md5_encode(requestId + SigningSettings::current().digestText);
}

QString Security::buildRequestToken(const QString& requestId, const QString& ctrl, const QString& act) {
    return functions::md5_encode(requestId + SigningSettings::current().tokenDigits + ctrl + _encreqid(requestId) +
                                 act);
}
