#include "utils/logger.h"

#include "utils/client_settings.h"
#include "utils/login_session.h"

#include <QRegularExpression>
#include <QStringList>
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

QString redact(const QString& text) {
    // Field names whose values are secrets, matched case-insensitively: any
    // name that contains one of these words (x_token, pwdmd5, passwordHash,
    // pagesign, sig), and a few short names of their own.
    static const QString names = QStringLiteral(
        "[\\w.-]*(?:token|pwd|passw|secret|sig)[\\w.-]*|tok|reqidv2|code|auth_code|uenc");
    // JSON written as text inside a JSON string: \"key\":\"value\".
    static const QRegularExpression escapedJson(
        QStringLiteral("(\\\\\"(?:%1)\\\\\"\\s*:\\s*)(\\\\\"(?:[^\\\\]|\\\\[^\"])*\\\\\"|[^,}\\s\\\\]+)").arg(names),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression json(QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\s]+)").arg(names),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression form(QStringLiteral("((?:^|[?&;\\s])(?:%1)=)([^&;\\s]*)").arg(names),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression header(QStringLiteral("((?:^|\\n)\\s*(?:%1)\\s*:\\s*)([^\\n]*)").arg(names),
                                           QRegularExpression::CaseInsensitiveOption);
    // User name and password of an address: scheme://user:pass@host.
    static const QRegularExpression userInfo(QStringLiteral("\\b([a-z][a-z0-9+.-]*://)[^/?#@\\s\"']*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(userInfo, QStringLiteral("\\1"));
    out.replace(escapedJson, QStringLiteral("\\1\\\"***\\\""));
    out.replace(json, QStringLiteral("\\1\"***\""));
    out.replace(form, QStringLiteral("\\1***"));
    out.replace(header, QStringLiteral("\\1***"));
    return out;
}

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
