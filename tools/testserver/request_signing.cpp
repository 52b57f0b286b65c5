/*
 * Recomputes the MD5 digests that a client puts in its headers and compares them with what was
 * sent. check returns at the first mismatch, going from header presence, path and form to the
 * token. The search for a matching time, which costs many digests, comes last and only with a
 * window.
 */
#include "request_signing.h"

#include <QCryptographicHash>
#include <QRegularExpression>

RequestSigning::RequestSigning(SigningValues values, std::optional<qint64> windowMs, std::function<qint64()> nowMs)
    : _values(std::move(values)), _windowMs(windowMs), _nowMs(std::move(nowMs)) {}

QString RequestSigning::md5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString RequestSigning::requestId(const QString& pkg, qint64 timeMs, qint64 buildNumber, const QString& ctrl,
                                  const QString& act) const {
    // The three numbers are added before they become text: time 1000, build 20 and reqidNumber 3
    // put "1023" into the digest, not the numbers side by side.
    return md5(pkg + QString::number(timeMs + buildNumber + _values.reqidNumber) + ctrl + act + _values.reqidText);
}

QString RequestSigning::requestToken(const QString& requestId, const QString& ctrl, const QString& act) const {
    const QString digest = md5(requestId + _values.digestText);
    return md5(requestId + _values.tokenDigits + ctrl + digest + act);
}

QString RequestSigning::check(const ServerRequest& request) const {
    for (const char* name : {"Pkg", "VS", "Ctrl", "Act", "Reqidv2", "Tok"}) {
        if (!request.hasHeader(QString::fromLatin1(name)))
            return QStringLiteral("missing header ") + QString::fromLatin1(name);
    }
    const QString ctrl = request.header(QStringLiteral("Ctrl"));
    const QString act = request.header(QStringLiteral("Act"));
    if (ctrl + QLatin1Char('/') + act != request.path) return QStringLiteral("Ctrl/Act do not match the path");

    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    const QString reqid = request.header(QStringLiteral("Reqidv2"));
    if (!hex32.match(reqid).hasMatch()) return QStringLiteral("Reqidv2 is not an MD5 digest");
    // The token is built from the Reqidv2 that was sent, so it can be checked without knowing the
    // client's time.
    if (request.header(QStringLiteral("Tok")) != requestToken(reqid, ctrl, act)) return QStringLiteral("wrong Tok");

    if (_windowMs) {
        bool ok = false;
        const qint64 build = request.header(QStringLiteral("VS")).toLongLong(&ok);
        if (!ok) return QStringLiteral("VS is not a build number");
        const QString pkg = request.header(QStringLiteral("Pkg"));
        const qint64 now = _nowMs();
        bool found = false;
        // Searches outwards from now in steps of 1 ms: a window of 2 tries now, now-1, now+1,
        // now-2 and now+2. A request that matches no time costs 2 * window + 1 digests.
        for (qint64 d = 0; d <= *_windowMs && !found; ++d) {
            found = requestId(pkg, now - d, build, ctrl, act) == reqid ||
                    (d > 0 && requestId(pkg, now + d, build, ctrl, act) == reqid);
        }
        if (!found) return QStringLiteral("Reqidv2 matches no time in the window");
    }
    return QStringLiteral("ok");
}
