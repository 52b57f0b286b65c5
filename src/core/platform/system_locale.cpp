#include "core/platform/system_locale.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The locale name the session's messages follow, chosen as the C library
// chooses it on Unix: LC_ALL, else LC_MESSAGES, else LANG; none of them set
// is the C locale.
QString sessionMessagesLocaleName() {
#ifdef Q_OS_UNIX
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("C");
#else
    return QLocale::system().name();
#endif
}

class SessionSystemLocale final : public SystemLocale {
public:
    AppLocale locale() const override { return fromName(sessionMessagesLocaleName()); }
};

SystemLocale*& installedSystemLocale() {
    static SystemLocale* locale = nullptr;
    return locale;
}

}  // namespace

SystemLocale& SystemLocale::current() {
    if (SystemLocale* installed = installedSystemLocale()) return *installed;
    static SessionSystemLocale session;
    return session;
}

void SystemLocale::install(SystemLocale* locale) { installedSystemLocale() = locale; }

AppLocale SystemLocale::fromName(const QString& name) {
    QString plain = name;
    const qsizetype cut = plain.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) plain.truncate(cut);
    // The C and POSIX locales (C.UTF-8 among them) mean untranslated text,
    // which is English.
    if (plain == QLatin1String("C") || plain == QLatin1String("POSIX")) return AppLocale(QStringLiteral("en"));
    const QStringList parts = plain.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    AppLocale locale;
    locale.languageCode = parts.value(0).toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.size() == 4 && locale.scriptCode.isNull() && locale.countryCode.isNull()) {
            locale.scriptCode = part.left(1).toUpper() + part.mid(1).toLower();
        } else if ((part.size() == 2 || part.size() == 3) && locale.countryCode.isNull()) {
            locale.countryCode = part.toUpper();
        }
    }
    return locale;
}
