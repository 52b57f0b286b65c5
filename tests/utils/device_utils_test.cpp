/*
 * Checks the UTC offsets, the country taken from a locale name and the test for a Chinese
 * interface language. The results depend on state shared by the whole process: the time zone, the
 * clock and the source of the application locale. Each test therefore puts its own value in place
 * before the calls and takes it away afterwards, through scoped objects or by an explicit reset at
 * the end.
 */
#include "utils/device_utils.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

class ScopedClockMs {
public:
    // The lambda holds its own copy of ms, because it is called long after the constructor has
    // returned.
    explicit ScopedClockMs(qint64 ms) { zelto::clock::setForTests([ms] { return ms; }); }
    ~ScopedClockMs() { zelto::clock::setForTests(nullptr); }
};

TEST(DeviceUtilsTest, TimeZoneOffset) {
    {
        // The inner block ends this zone before the Berlin one begins, so the two overrides never
        // overlap.
        ScopedTimeZone zone("Asia/Shanghai");
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(), 28800);
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024), 28800);
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024, 7), 28800);
    }
    ScopedTimeZone zone("Europe/Berlin");
    // Noon UTC on 15 January is in Berlin's standard time, one hour ahead, hence 3600. With the
    // real clock, the calls that fall back to now would give 7200 in summer.
    ScopedClockMs winter(QDateTime(QDate(2024, 1, 15), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024), 3600);
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(2024, 7), 7200);
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(-1, 7), 3600);  // a month without a year: now
    EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(), 3600);
}

TEST(DeviceUtilsTest, CountryOfLocaleNames) {
    // A script part such as Hans is skipped, an encoding or @ suffix is dropped, UK becomes GB,
    // and a name without a region gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN", "CN"},      {"zh-cn", "CN"},        {"zh_Hans_CN", "CN"}, {"zh-Hant-TW", "TW"},
        {"zh_CN.UTF-8", "CN"}, {"en_GB@euro", "GB"}, {"en", ""},          {"C", ""},
        {"es-419", "419"},    {"en_UK", "GB"},        {"", ""},
    };
    for (const auto& [name, country] : cases) {
        EXPECT_EQ(DeviceUtils::countryCodeOf(QString::fromLatin1(name)), QString::fromLatin1(country)) << name;
    }
    EXPECT_TRUE(DeviceUtils::locationIsChineseMainland(QStringLiteral("zh-cn")));
    EXPECT_TRUE(DeviceUtils::locationIsChineseMainland(QStringLiteral("en_CN")));
    EXPECT_FALSE(DeviceUtils::locationIsChineseMainland(QStringLiteral("zh")));
    EXPECT_FALSE(DeviceUtils::locationIsChineseMainland(QStringLiteral("zh_HK")));
}

TEST(DeviceUtilsTest, LanguageOfTheApplicationLocale) {
    const std::pair<AppLocale, bool> cases[] = {
        {AppLocale(QStringLiteral("zh"), QStringLiteral("CN")), true},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("TW"), QStringLiteral("Hant")), true},
        {AppLocale(QStringLiteral("ZH")), true},
        {AppLocale(QStringLiteral("en"), QStringLiteral("CN")), false},
    };
    for (const auto& [locale, chinese] : cases) {
        // The init capture gives the lambda its own copy; before C++20 a structured binding cannot
        // be captured directly.
        DeviceUtils::setAppLocaleSource([locale = locale] { return locale; });
        EXPECT_EQ(DeviceUtils::languageIsChinese(), chinese) << locale.toString().toStdString();
    }
    // Without this reset, the last case's en_CN would stay the source for later tests.
    DeviceUtils::setAppLocaleSource(nullptr);
}

}  // namespace
