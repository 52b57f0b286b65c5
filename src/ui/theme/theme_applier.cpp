/*
 * Pushes the current theme into the application's palette, font and style sheet, then into the
 * window's palette and frame. The constructor applies it once and subscribes to theme changes; a
 * language change applies it again only when the font families differ from those the last run
 * remembered.
 */
#include "ui/theme/theme_applier.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "core/platform/window_chrome.h"
#include "core/theme/theme_data.h"
#include "core/theme/theme_helper.h"
#include "core/theme/theme_style.h"
#include "generated/intl/messages_all.h"

ThemeApplier::ThemeApplier(QWidget* window, QObject* parent) : QObject(parent), _window(window) {
    connect(&CurrentTheme::instance(), &CurrentTheme::themeChanged, this, &ThemeApplier::apply);
    apply();
}

void ThemeApplier::apply() {
    const ThemeData& theme = CurrentTheme::instance().theme();
    const QString localeName = zelto::intl::currentLocaleName();
    _families = ThemeStyle::fontFamilies(theme, localeName);
    QApplication::setPalette(ThemeStyle::palette(theme));
    QApplication::setFont(ThemeStyle::font(theme, localeName));
    qApp->setStyleSheet(ThemeStyle::styleSheet(theme, localeName));
    // Null when no window was given and also once the window is destroyed, as QPointer clears
    // itself.
    if (_window) {
        _window->setPalette(ThemeStyle::palette(theme));
        WindowChrome::current().setDarkFrame(_window->windowHandle(), CurrentTheme::instance().frameDark());
    }
}

void ThemeApplier::followLanguage() {
    // The comparison covers order too, so the same families in another priority also count as a
    // change.
    if (ThemeStyle::fontFamilies(CurrentTheme::instance().theme(), zelto::intl::currentLocaleName()) != _families) apply();
}
