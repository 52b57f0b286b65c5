/*
 * Keeps the chosen theme id and the theme made from it. ThemeProvider reads the saved id once,
 * when created, and setValue() emits changed(); CurrentTheme listens to that and to
 * SystemAppearance, and rebuild() picks one theme of the pair from getTheme(). Saving is separate:
 * setTheme() writes only the preference, setValue() changes only the running value.
 */
#include "core/theme/theme_helper.h"

#include "core/kv/kv.h"
#include "core/platform/system_appearance.h"
#include "core/theme/theme_builder.h"

const QString ThemeHelper::kThemeIdKey = QStringLiteral("theme_id");
const QString ThemeHelper::kThemeWhite = QStringLiteral("white");
const QString ThemeHelper::kThemeDark = QStringLiteral("dblack");

QString ThemeHelper::getThemeId() {
    // A closed store looks like no saved id, so it must be open before ThemeProvider is first used
    // for the saved choice to count.
    if (!KV::isOpen()) return QString();
    return KV::getSysString(kThemeIdKey).value_or(QString());
}

void ThemeHelper::setTheme(const std::optional<QString>& id) {
    if (!id) KV::removeSys(kThemeIdKey);
    else KV::saveSysString(kThemeIdKey, id);
}

std::pair<ThemeData, ThemeData> ThemeHelper::getTheme(const QString& id) {
    if (id == kThemeDark) return {AppTheme::build(true), AppTheme::build(true)};
    if (id == kThemeWhite) return {AppTheme::build(false), AppTheme::build(false)};
    // On a dark system both themes are dark, so the first one, which the window frame follows,
    // matches the system too.
    return {AppTheme::build(SystemAppearance::current().prefersDark()), AppTheme::build(true)};
}

namespace {

std::unique_ptr<ThemeProvider>& themeProviderSlot() {
    static std::unique_ptr<ThemeProvider> provider;
    return provider;
}

std::unique_ptr<CurrentTheme>& currentThemeSlot() {
    static std::unique_ptr<CurrentTheme> current;
    return current;
}

}  // namespace

ThemeProvider::ThemeProvider() : _value(ThemeHelper::getThemeId()) {}

ThemeProvider& ThemeProvider::instance() {
    auto& slot = themeProviderSlot();
    if (!slot) slot.reset(new ThemeProvider());
    return *slot;
}

void ThemeProvider::resetForTests() {
    // CurrentTheme goes first because it was built from the provider and listens to it.
    CurrentTheme::resetForTests();
    themeProviderSlot().reset();
}

void ThemeProvider::setValue(const QString& id) {
    if (id == _value) return;
    _value = id;
    Q_EMIT changed(id);
}

CurrentTheme::CurrentTheme() {
    rebuild();
    connect(&ThemeProvider::instance(), &ThemeProvider::changed, this, [this] { rebuild(); });
    connect(&SystemAppearance::current(), &SystemAppearance::changed, this, [this] { rebuild(); });
}

CurrentTheme& CurrentTheme::instance() {
    auto& slot = currentThemeSlot();
    if (!slot) slot.reset(new CurrentTheme());
    return *slot;
}

void CurrentTheme::resetForTests() { currentThemeSlot().reset(); }

void CurrentTheme::rebuild() {
    const auto pair = ThemeHelper::getTheme(ThemeProvider::instance().value());
    const bool systemDark = SystemAppearance::current().prefersDark();
    const ThemeData& next = systemDark ? pair.second : pair.first;
    // The empty font family marks the first build: _theme starts as not dark, so a light theme
    // would otherwise count as no change.
    const bool changedLook =
        next.isDark != _theme.isDark || pair.first.isDark != _frameDark || _theme.fontFamily.isEmpty();
    _theme = next;
    _frameDark = pair.first.isDark;
    // Emitted last, so that a listener reading theme() or frameDark() gets the new values.
    if (changedLook) Q_EMIT themeChanged();
}

namespace base {

bool isDarkTheme() { return CurrentTheme::instance().isDark(); }

const ThemeData& theme() { return CurrentTheme::instance().theme(); }

}  // namespace base
