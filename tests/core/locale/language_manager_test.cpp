/*
 * Checks how the application settles on its language and hands it on. LanguageManager reads codes
 * saved in KV, turns to SystemLocale when they give no usable language, and ends at zh_CN;
 * AppLocalizationDelegate then maps the chosen locale to a catalog, and LanguageProvider passes it
 * to DeviceUtils. The fixture puts a fake in place of the session's locale, so a row can name its
 * own. These parts share state across calls, so each test resets them and clears the saved codes
 * between rows.
 */
#include <gtest/gtest.h>

#include "core/kv/kv.h"
#include "core/locale/language_manager.h"
#include "core/platform/system_locale.h"
#include "generated/l10n/app_localization_delegate.h"
#include "support/test_home.h"
#include "utils/device_utils.h"

namespace {

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store must be open before LanguageManager is used, because saved codes are read from
        // it and KV throws when it is closed.
        KV::init();
        SystemLocale::install(&_system);
        LanguageManager::resetForTests();
        LanguageProvider::resetForTests();
    }
    void TearDown() override {
        // Undone in reverse: the users of the locale and the store go first, then the fake, then
        // the store itself.
        LanguageProvider::resetForTests();
        LanguageManager::resetForTests();
        SystemLocale::install(nullptr);
        KV::resetForTests();
    }

    TestHome _home;
    // Owned here and installed by pointer, so TearDown() must take it out before this member is
    // destroyed.
    FakeSystemLocale _system;
};

// One row: the saved codes, the system's locale name and the locale that should win. A null
// language leaves the key absent, while "" stores an empty text, which counts as no choice.
struct LocaleCase {
    const char* savedLanguage;  // nullptr: nothing saved
    const char* savedCountry;
    const char* system;
    const char* expected;
};

TEST_F(LanguageManagerTest, SavedChoiceElseSystemElseSimplifiedChinese) {
    // An unsupported saved "fr" gives way to the system's en_US, and with de_DE neither will do,
    // so zh_CN results. A saved "en" without a country stays "en"; no country is borrowed from the
    // system.
    const LocaleCase cases[] = {
        {nullptr, nullptr, "en_US", "en_US"}, {nullptr, nullptr, "fr_FR", "zh_CN"},
        {nullptr, nullptr, "zh_SG", "zh_SG"}, {"", nullptr, "en_GB", "en_GB"},
        {"fr", nullptr, "en_US", "en_US"},    {"fr", nullptr, "de_DE", "zh_CN"},
        {"zh", "HK", "en_US", "zh_HK"},       {"en", nullptr, "zh_CN", "en"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.savedLanguage ? c.savedLanguage : "<none>") << " / " << c.system);
        // Both keys are cleared per row. Otherwise the HK saved by the "zh" row would join the
        // "en" of the last row and give en_HK.
        KV::removeSys(LanguageManager::kLanguageKey);
        KV::removeSys(LanguageManager::kCountryKey);
        if (c.savedLanguage) KV::saveSysString(LanguageManager::kLanguageKey, QString::fromLatin1(c.savedLanguage));
        if (c.savedCountry) KV::saveSysString(LanguageManager::kCountryKey, QString::fromLatin1(c.savedCountry));
        _system.setLocale(SystemLocale::fromName(QString::fromLatin1(c.system)));
        EXPECT_EQ(LanguageManager::loadAppLocale().toString(), QString::fromLatin1(c.expected));
    }
}

// Nothing saved: the session's locale name decides. The C and POSIX
// locales are untranslated, so English; other unmatched languages keep the
// simplified Chinese fallback. Each row also names the catalog shown.
TEST_F(LanguageManagerTest, UntranslatedSessionLocalesStartInEnglish) {
    const struct {
        const char* name;
        const char* locale;
        const char* catalog;
    } cases[] = {
        {"C", "en", "en"},           {"POSIX", "en", "en"},       {"C.UTF-8", "en", "en"},
        {"C.utf8", "en", "en"},      {"en_US", "en_US", "en"},    {"en_US.UTF-8", "en_US", "en"},
        {"zh_CN", "zh_CN", "zh_CN"}, {"zh_TW", "zh_TW", "zh_TW"}, {"de_DE", "zh_CN", "zh_CN"},
        {"fr_FR.UTF-8", "zh_CN", "zh_CN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        _system.setLocale(SystemLocale::fromName(QString::fromLatin1(c.name)));
        const AppLocale chosen = LanguageManager::loadAppLocale();
        EXPECT_EQ(chosen.toString(), QString::fromLatin1(c.locale));
        // The chosen locale and the catalog can differ: en_US keeps its country but is shown from
        // "en", while zh_TW has a catalog of its own.
        EXPECT_EQ(AppLocalizationDelegate::resolve(chosen).toString(), QString::fromLatin1(c.catalog));
    }
}

// The session's own locale follows the C library's order for messages:
// LC_ALL, else LC_MESSAGES, else LANG; none set is the C locale.
TEST_F(LanguageManagerTest, SessionLocaleReadsTheMessagesVariables) {
    // With the fake removed, SystemLocale::current() reads the environment of the process.
    SystemLocale::install(nullptr);
    const char* variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Keeps an unset variable (nullopt) apart from one set to an empty text, so that both can be
    // put back as they were.
    QList<std::optional<QByteArray>> kept;
    for (const char* v : variables)
        kept.append(qEnvironmentVariableIsSet(v) ? std::optional<QByteArray>(qgetenv(v)) : std::nullopt);
    // An empty LC_ALL is passed over, so the zh_HK in LC_MESSAGES wins. The last row stays de_DE,
    // because the zh_CN fallback belongs to loadAppLocale() and not to this layer.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* locale;
    } cases[] = {
        {nullptr, nullptr, "C.UTF-8", "en"},     {nullptr, nullptr, "zh_TW.UTF-8", "zh_TW"},
        {nullptr, "C", "zh_CN.UTF-8", "en"},     {"POSIX", "zh_CN", "zh_CN", "en"},
        {"", "zh_HK.UTF-8", "C", "zh_HK"},       {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-")
                                        << " / " << (c.lang ? c.lang : "-"));
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            // A null cell unsets the variable and "" sets it empty; the row with an empty LC_ALL
            // depends on that difference.
            if (values[i]) qputenv(variables[i], values[i]);
            else qunsetenv(variables[i]);
        }
        EXPECT_EQ(SystemLocale::current().locale().toString(), QString::fromLatin1(c.locale));
    }
    // The environment belongs to the whole process, so values left here would reach later tests.
    // The checks above are EXPECT, which do not return early, so this loop is reached after a
    // mismatch too.
    for (int i = 0; i < 3; ++i) {
        if (kept[i]) qputenv(variables[i], *kept[i]);
        else qunsetenv(variables[i]);
    }
    SystemLocale::install(&_system);
}

TEST_F(LanguageManagerTest, SavingAChoiceWritesItsCodesAndDropsAbsentOnes) {
    LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("zh"), QStringLiteral("HK")));
    EXPECT_EQ(KV::getSysString(LanguageManager::kLanguageKey), QStringLiteral("zh"));
    EXPECT_EQ(KV::getSysString(LanguageManager::kCountryKey), QStringLiteral("HK"));
    EXPECT_FALSE(KV::containsKey(LanguageManager::kScriptKey));

    LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(KV::getSysString(LanguageManager::kLanguageKey), QStringLiteral("en"));
    // The HK of the previous choice must go, or the next start would read en_HK.
    EXPECT_FALSE(KV::containsKey(LanguageManager::kCountryKey));
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().toString(), QStringLiteral("en"));

    // Outdated codes are saved in their current form.
    LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("iw"), QStringLiteral("UK")));
    EXPECT_EQ(KV::getSysString(LanguageManager::kLanguageKey), QStringLiteral("he"));
    EXPECT_EQ(KV::getSysString(LanguageManager::kCountryKey), QStringLiteral("GB"));

    // The next start reads the saved choice.
    LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("zh"), QStringLiteral("TW")));
    // Forgets the choice held in memory, so the next call has to load it from the store.
    LanguageManager::resetForTests();
    EXPECT_EQ(LanguageManager::getCurrentLocaleNoneNull().toString(), QStringLiteral("zh_TW"));
}

TEST_F(LanguageManagerTest, ProviderFeedsTheDeviceLanguageTest) {
    _system.setLocale(AppLocale(QStringLiteral("en"), QStringLiteral("US")));
    LanguageProvider& provider = LanguageProvider::instance();
    EXPECT_EQ(provider.value()->toString(), QStringLiteral("en_US"));
    EXPECT_FALSE(DeviceUtils::languageIsChinese());
    int changes = 0;
    QObject::connect(&provider, &LanguageProvider::changed, [&] { ++changes; });
    LanguageManager::setCurrentLocale(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    provider.setValue(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    provider.setValue(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    // Moving from en_US to zh_CN counts once, although three calls name zh_CN: setting an equal
    // value again announces nothing.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(DeviceUtils::languageIsChinese());
}

// The encoding after "." and the modifier after "@" are cut off, and "-" separators become "_". A
// script part is kept, as in zh_Hant_TW.
TEST(SystemLocaleTest, PlatformNamesBecomeLocales) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {{"en_US", "en_US"}, {"zh-Hant-TW", "zh_Hant_TW"}, {"zh_CN.UTF-8", "zh_CN"},
                          {"fr", "fr"},       {"de_DE@euro", "de_DE"}};
    for (const Case& c : cases)
        EXPECT_EQ(SystemLocale::fromName(QString::fromLatin1(c.name)).toString(), QString::fromLatin1(c.expected))
            << c.name;
}

}  // namespace
