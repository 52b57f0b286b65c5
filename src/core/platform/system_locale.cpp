#include "core/platform/system_locale.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

class SessionSystemLocale final : public SystemLocale {
public:
    AppLocale locale() const override { return fromName(QLocale::system().name()); }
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
