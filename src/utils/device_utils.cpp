/*
 * Answers questions about the local UTC offset and the locale. The mainland check reads the
 * platform's locale name, while the language check and the current locale ask the installed source
 * on each call, or the default QLocale when there is none. Retired codes are replaced by current
 * ones before a result is compared or returned.
 */
#include "utils/device_utils.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include "utils/clock.h"

namespace {

// A static inside a function is built on first use, so the source can be set or read while other
// statics are still being initialised.
std::function<AppLocale()>& appLocaleSource() {
    static std::function<AppLocale()> source;
    return source;
}

// Codes the platform may still report for a renamed country or language.
QString canonicalCountry(const QString& code) {
    if (code == QLatin1String("UK")) return QStringLiteral("GB");
    if (code == QLatin1String("ZR")) return QStringLiteral("CD");
    if (code == QLatin1String("BU")) return QStringLiteral("MM");
    if (code == QLatin1String("TP")) return QStringLiteral("TL");
    return code;
}

QString canonicalLanguage(const QString& code) {
    // Lower-casing first lets "IW" match too; canonicalCountry compares as given, so its callers
    // upper-case the code.
    const QString lower = code.toLower();
    if (lower == QLatin1String("iw")) return QStringLiteral("he");
    if (lower == QLatin1String("in")) return QStringLiteral("id");
    if (lower == QLatin1String("ji")) return QStringLiteral("yi");
    return lower;
}

}  // namespace

int DeviceUtils::getTimeZoneOffsetInSec(int year, int month) {
    // The offset is that of the given date, so a zone with daylight saving can answer differently
    // for January and July. A month without a positive year is ignored.
    if (year > 0 && month > 0) return QDateTime(QDate(year, month, 1), QTime(0, 0)).offsetFromUtc();
    if (year > 0) return QDateTime(QDate(year, 1, 1), QTime(0, 0)).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).offsetFromUtc();
}

QString DeviceUtils::countryCodeOf(const QString& localeName) {
    // Drop the encoding and modifier parts of POSIX names ("zh_CN.UTF-8@x").
    QString name = localeName;
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) name.truncate(cut);
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    static const QRegularExpression region(QStringLiteral("^([A-Za-z]{2}|[0-9]{3})$"));
    // Part 0 is the language, so "CN" alone has no country. In "zh-Hans-cn" the four-letter script
    // is passed over and "cn" gives "CN"; "es_419" gives "419".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (region.match(parts.at(i)).hasMatch()) return canonicalCountry(parts.at(i).toUpper());
        if (parts.at(i).size() != 4) break;  // only a script may stand before the region
    }
    return QString();
}

bool DeviceUtils::locationIsChineseMainland() { return locationIsChineseMainland(QLocale::system().name()); }

bool DeviceUtils::locationIsChineseMainland(const QString& platformLocaleName) {
    return countryCodeOf(platformLocaleName) == QLatin1String("CN");
}

bool DeviceUtils::languageIsChinese() {
    QString language;
    // An empty std::function tests false; calling it would throw.
    if (const auto& source = appLocaleSource()) language = source().languageCode;
    else language = QLocale::languageToCode(QLocale().language());
    return canonicalLanguage(language) == QLatin1String("zh");
}

AppLocale DeviceUtils::currentAppLocale() {
    AppLocale locale;
    if (const auto& source = appLocaleSource()) {
        locale = source();
    } else {
        const QLocale platform;
        locale.languageCode = QLocale::languageToCode(platform.language());
        if (platform.territory() != QLocale::AnyTerritory)
            locale.countryCode = QLocale::territoryToCode(platform.territory());
    }
    locale.languageCode = canonicalLanguage(locale.languageCode);
    if (locale.hasCountry()) locale.countryCode = canonicalCountry(locale.countryCode.toUpper());
    return locale;
}

// Replaces the earlier source; an empty function brings the QLocale fallback back.
void DeviceUtils::setAppLocaleSource(std::function<AppLocale()> source) { appLocaleSource() = std::move(source); }
