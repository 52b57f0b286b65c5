#include "utils/logger.h"

#include "utils/client_settings.h"
#include "utils/login_session.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <mutex>

namespace {

// Lines may come from a worker thread too (the database's checkpointer,
// SQLite's own log), so the state is read and changed under a lock.
struct LoggerState {
    std::mutex mutex;
    bool capture = false;
    QStringList lines;
    bool enabled;
    LoggerState() {
#ifdef NDEBUG
        enabled = qEnvironmentVariableIsSet("ZELTO_LOG");
#else
        enabled = true;
#endif
    }
};

LoggerState& loggerState() {
    static LoggerState s;
    return s;
}

void write(const char* level, const QString& message) {
    LoggerState& s = loggerState();
    std::lock_guard lock(s.mutex);
    if (!s.capture && !s.enabled) return;
    const QString line = QStringLiteral("[%1] %2").arg(QLatin1String(level), logger::redact(message));
    if (s.capture) {
        s.lines.append(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace

namespace logger {

void logd(const QString& message) { write("D", message); }

void loge(const QString& error) { write("E", error); }

bool enabled() {
    LoggerState& s = loggerState();
    std::lock_guard lock(s.mutex);
    return s.capture || s.enabled;
}

bool showDebugInfo() {
    const QString userId = LoginSession::current().loginUserId();
    return !userId.isEmpty() && ClientSettings::current().developerAccounts.contains(userId);
}

namespace {

QString redactOnce(const QString& text, int depth);

// A run of percent-encoded text (a form value, a query value): decoded,
// redacted like any other text and encoded again when that hid something,
// so JSON sent inside a form field ("v") loses its secrets too.
QString redactPercentEncoded(const QString& text, int depth) {
    static const QRegularExpression run(
        QStringLiteral("[A-Za-z0-9._~!*'()+%-]*%[0-9A-Fa-f]{2}[A-Za-z0-9._~!*'()+%-]*"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString encoded = m.captured();
        const QString decoded = QUrl::fromPercentEncoding(encoded.toLatin1());
        const QString hidden = redactOnce(decoded, depth + 1);
        out += hidden == decoded ? encoded : QString::fromLatin1(QUrl::toPercentEncoding(hidden, QByteArrayLiteral("*")));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString redactOnce(const QString& text, int depth) {
    // Field names whose values are secrets, matched case-insensitively: any
    // name that contains one of these words (x_token, pwdmd5, passwordHash,
    // pagesign, sig, and every code: wxcode, verifycode, auth_code), and a
    // few short names of their own. A status or error code is no secret.
    static const QString names = QStringLiteral(
        "(?!(?:status|err|error)[_-]?code(?![\\w.-]))"
        "(?:[\\w.-]*(?:token|pwd|passw|secret|sig|code)[\\w.-]*|tok|reqidv2|uenc)");
    // JSON written as text inside a JSON string: \"key\":\"value\".
    static const QRegularExpression escapedJson(
        QStringLiteral("(\\\\\"(?:%1)\\\\\"\\s*:\\s*)(\\\\\"(?:[^\\\\]|\\\\[^\"])*\\\\\"|[^,}\\s\\\\]+)").arg(names),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression json(QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\s]+)").arg(names),
                                         QRegularExpression::CaseInsensitiveOption);
    // A form or query field: its value runs up to the next field ("&name=",
    // "; name=", " name="), the end of the line or the end, so a value that
    // holds "&", ";" or a blank is hidden whole.
    static const QRegularExpression form(
        QStringLiteral("((?:^|[?&;\\s])(?:%1)=)(.*?)(?=[?&;\\s]+[\\w.\\[\\]-]+=|[\\r\\n]|$)").arg(names),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression header(QStringLiteral("((?:^|\\n)\\s*(?:%1)\\s*:\\s*)([^\\n]*)").arg(names),
                                           QRegularExpression::CaseInsensitiveOption);
    // User name and password of an address: scheme://user:pass@host.
    static const QRegularExpression userInfo(QStringLiteral("\\b([a-z][a-z0-9+.-]*://)[^/?#@\\s\"']*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Encodings inside encodings, a few levels deep at most.
    constexpr int kMaxDepth = 4;
    QString out = depth < kMaxDepth ? redactPercentEncoded(text, depth) : text;
    out.replace(userInfo, QStringLiteral("\\1"));
    out.replace(escapedJson, QStringLiteral("\\1\\\"***\\\""));
    out.replace(json, QStringLiteral("\\1\"***\""));
    out.replace(form, QStringLiteral("\\1***"));
    out.replace(header, QStringLiteral("\\1***"));
    return out;
}

}  // namespace

QString redact(const QString& text) { return redactOnce(text, 0); }

void captureForTests(bool on) {
    LoggerState& s = loggerState();
    std::lock_guard lock(s.mutex);
    s.capture = on;
    s.lines.clear();
}

QStringList capturedLines() {
    LoggerState& s = loggerState();
    std::lock_guard lock(s.mutex);
    return s.lines;
}

}  // namespace logger
