/*
 * Follows the theme choice from the stored preference to the colours on screen. ThemeHelper writes
 * and reads the theme id, ThemeProvider holds it while the program runs, and CurrentTheme combines
 * it with the system's dark setting and signals a change. AppTheme builds the colours and text
 * styles, from which ThemeStyle makes a palette and a style sheet. The provider, the preferences
 * and the system appearance are shared by the whole process, so the fixture resets them around
 * each test.
 */
#include <gtest/gtest.h>

#include "core/kv/kv.h"
#include "core/platform/system_appearance.h"
#include "core/theme/font_configs.h"
#include "core/theme/theme_builder.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "support/test_home.h"

namespace {

// The members are built before SetUp and destroyed after TearDown, so _home exists when KV::init
// runs and _system outlives the time it is installed.
class ThemeHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV::init();
        SystemAppearance::install(&_system);
        // Comes after KV::init, because the provider takes its starting value from the
        // preferences.
        ThemeProvider::resetForTests();
    }
    void TearDown() override {
        ThemeProvider::resetForTests();
        SystemAppearance::install(nullptr);
        KV::resetForTests();
    }

    TestHome _home;
    FakeSystemAppearance _system;
};

// One row gives the id and the system setting, and the darkness expected in each half of the
// returned pair.
struct ThemeIdCase {
    const char* id;
    bool systemDark;
    bool firstDark;   // the light slot
    bool secondDark;  // the dark slot
};

// "white" and "dblack" fill both slots with the same theme whatever the system says. An empty or
// unknown id lets the first slot follow the system and keeps the second dark: "purple" gives light
// and dark on a light system, dark and dark on a dark one.
TEST_F(ThemeHelperTest, ThemeIdsGiveTheirPairOfThemes) {
    const ThemeIdCase cases[] = {
        {"white", false, false, false}, {"white", true, false, false}, {"dblack", false, true, true},
        {"dblack", true, true, true},   {"", false, false, true},      {"", true, true, true},
        {"purple", false, false, true}, {"purple", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.systemDark ? " on dark" : " on light"));
        _system.setDark(c.systemDark);
        const auto pair = ThemeHelper::getTheme(QString::fromLatin1(c.id));
        EXPECT_EQ(pair.first.isDark, c.firstDark);
        EXPECT_EQ(pair.second.isDark, c.secondDark);
    }
}

// The values are written alpha first, so 0xDD000000 is black at alpha 221 of 255. Comparisons
// between two fields of one theme pin a rule instead of a value, such as hints sharing the caption
// colour.
TEST_F(ThemeHelperTest, SchemesTextColoursAndSizesOfBothThemes) {
    const ThemeData light = AppTheme::build(false);
    const ThemeData dark = AppTheme::build(true);
    EXPECT_EQ(light.colorScheme.primary.rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(light.colorScheme.onPrimary.rgba(), 0xDD000000u);
    EXPECT_EQ(light.colorScheme.background.rgba(), 0xFFF5F5F5u);
    EXPECT_EQ(dark.colorScheme.primary.rgba(), 0xFF3792FAu);
    EXPECT_EQ(dark.colorScheme.onError.rgba(), 0xFF000000u);
    EXPECT_EQ(dark.colorScheme.surface.rgba(), 0xFF121212u);
    EXPECT_EQ(light.colorScheme.error.rgba(), 0xFFFF5252u);

    EXPECT_EQ(light.textMain.rgba(), 0xFF101214u);
    EXPECT_EQ(dark.textCaption.rgba(), 0xFF616161u);
    EXPECT_EQ(light.hintColor, light.textCaption);
    EXPECT_EQ(dark.dialogBackground.rgba(), 0xFF212121u);
    // In the light theme dialogs share the surface colour, while the dark theme gives them
    // 0xFF212121 over a surface of 0xFF121212.
    EXPECT_EQ(light.dialogBackground, light.colorScheme.surface);
    EXPECT_EQ(light.dividerColor.rgba(), 0xFFEDF2F5u);
    EXPECT_EQ(dark.dividerColor.rgba(), 0xFF222222u);
    EXPECT_EQ(light.primarySwatch.value(500).rgba(), 0xFF3792FAu);
    EXPECT_EQ(light.primarySwatch.value(900).rgba(), 0xFF0D47A1u);
    EXPECT_EQ(light.selectionColor.alpha(), 128);

    // Only the light theme (type 0) takes the light button colours.
    EXPECT_EQ(light.raisedButtonBackground, light.colorScheme.secondary);
    // The same light scheme with another type shows that the type decides and not the scheme: the
    // button now takes the primary colour.
    EXPECT_EQ(ThemeBuilder::_buildThemeData(ColorScheme::lightScheme(), 1).raisedButtonBackground,
              ColorScheme::lightScheme().primary);

    EXPECT_EQ(light.titleLarge.size, 16);
    EXPECT_EQ(light.titleSmall.size, 15);
    EXPECT_EQ(light.titleSmall.weight, 400);
    EXPECT_EQ(light.titleSmall.color, light.textSubtitle);
    EXPECT_EQ(dark.bodySmall.size, 12);
    EXPECT_EQ(dark.bodySmall.color, dark.textCaption);
    EXPECT_EQ(light.fontFamily, QStringLiteral("MiSans"));
    EXPECT_EQ(FontConfigs::getImageOverlay(true).rgba(), 0x30000000u);
}

TEST_F(ThemeHelperTest, SavingSystemRemovesTheKeyAndProviderStartsFromThePreference) {
    ThemeHelper::setTheme(QStringLiteral("dblack"));
    EXPECT_EQ(ThemeHelper::getThemeId(), QStringLiteral("dblack"));
    // Drops the value held in memory, so the next lines prove that the id was stored.
    ThemeProvider::resetForTests();
    EXPECT_EQ(ThemeProvider::instance().value(), QStringLiteral("dblack"));
    EXPECT_TRUE(CurrentTheme::instance().isDark());

    ThemeHelper::setTheme(std::nullopt);
    // Following the system is stored as an absent key, which reads back as an empty id.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("theme_id")));
    EXPECT_EQ(ThemeHelper::getThemeId(), QString());
}

TEST_F(ThemeHelperTest, FollowingTheSystemSwitchesBothWaysWithoutRestart) {
    // An empty value makes the current theme follow the system.
    ThemeProvider::instance().setValue(QString());
    CurrentTheme& current = CurrentTheme::instance();
    int changes = 0;
    QObject::connect(&current, &CurrentTheme::themeChanged, [&] { ++changes; });
    EXPECT_FALSE(current.isDark());

    _system.setDark(true);
    EXPECT_TRUE(current.isDark());
    EXPECT_TRUE(current.frameDark());
    _system.setDark(false);
    EXPECT_FALSE(current.isDark());
    // One signal for each switch, to dark and back; a repeated signal would make the count larger.
    EXPECT_EQ(changes, 2);

    // A fixed choice ignores the system.
    ThemeProvider::instance().setValue(QStringLiteral("white"));
    _system.setDark(true);
    EXPECT_FALSE(current.isDark());
    EXPECT_FALSE(current.frameDark());
    ThemeProvider::instance().setValue(QStringLiteral("dblack"));
    EXPECT_TRUE(current.isDark());
}

TEST_F(ThemeHelperTest, PaletteAndStyleSheetComeFromTheTheme) {
    const ThemeData dark = AppTheme::build(true);
    const QPalette palette = ThemeStyle::palette(dark);
    EXPECT_EQ(palette.color(QPalette::Window), dark.scaffoldBackground);
    EXPECT_EQ(palette.color(QPalette::Text), dark.textMain);
    EXPECT_EQ(palette.color(QPalette::PlaceholderText), dark.hintColor);
    // Only the disabled group takes this colour; the plain lookup above reads the palette's
    // current group.
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), dark.disabledColor);
    const QString qss = ThemeStyle::styleSheet(dark);
    EXPECT_TRUE(qss.contains(QStringLiteral("\"MiSans\"")));
    // The expected text comes from the same css conversion, so the check is that the colour is
    // used, not how it is spelled.
    EXPECT_TRUE(qss.contains(ThemeStyle::css(dark.scaffoldBackground)));
    EXPECT_TRUE(qss.contains(ThemeStyle::css(dark.inputUnderline)));
}

}  // namespace
