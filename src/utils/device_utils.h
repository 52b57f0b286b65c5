#pragma once

#include <QString>
#include <functional>

#include "generated/l10n/app_locale.h"

// Questions about the device: its time zone and its locale.
class DeviceUtils {
public:
    // The local zone's offset from UTC in seconds: at 00:00 local of the 1st
    // of year-month when both are positive, at 1 January of the year when
    // only the year is, else now.
    static int getTimeZoneOffsetInSec(int year = -1, int month = -1);

    // Whether the platform locale's country is mainland China ("CN").
    static bool locationIsChineseMainland();
    // The same for a locale name such as "zh_CN", "zh-Hans-cn" or "en".
    static bool locationIsChineseMainland(const QString& platformLocaleName);
    // The country code of a locale name in upper case; empty when it has none.
    static QString countryCodeOf(const QString& localeName);

    // Whether the application's current locale speaks Chinese ("zh").
    static bool languageIsChinese();
    // The application's current locale with renamed language and country
    // codes replaced by their current ones ("iw" by "he", "BU" by "MM").
    static AppLocale currentAppLocale();
    // Where the application's current locale comes from; the language
    // manager installs itself here. Empty: the default QLocale.
    static void setAppLocaleSource(std::function<AppLocale()> source);

    // The platform's tablet check: never a tablet on the desktop.
    static bool isPad() { return false; }
    // The tablet flag, set once at start-up from isPad(); controls enlarge
    // some sizes by 1.4 while it is true.
    static bool isTablet() { return _isTablet; }
    static void setTablet(bool tablet) { _isTablet = tablet; }

private:
    static inline bool _isTablet = false;
};
