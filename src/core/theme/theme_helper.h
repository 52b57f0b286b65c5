#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <utility>

#include "core/theme/theme_data.h"

// The saved theme choice and the pair of themes it gives.
class ThemeHelper {
public:
    // The device preference that holds the choice.
    static const QString kThemeIdKey;     // "theme_id"
    static const QString kThemeWhite;     // "white": always light
    static const QString kThemeDark;      // "dblack": always dark

    // The saved id; empty when none is saved.
    static QString getThemeId();
    // Saves the id; none removes the key (follow the system).
    static void setTheme(const std::optional<QString>& id);
    // First: the theme for a light system; second: for a dark one.
    static std::pair<ThemeData, ThemeData> getTheme(const QString& id);
};

// The application-state value of the theme id (never none).
class ThemeProvider : public QObject {
    Q_OBJECT
public:
    static ThemeProvider& instance();
    // Forgets the value, so the next instance() reads the preference again.
    static void resetForTests();

    QString value() const { return _value; }
    // Emits changed() when the id differs.
    void setValue(const QString& id);

Q_SIGNALS:
    void changed(const QString& id);

private:
    ThemeProvider();
    QString _value;
};

// The theme in force: the pair of the current id, shown by the system's
// brightness. A "System" choice follows the desktop when it turns light or
// dark.
class CurrentTheme : public QObject {
    Q_OBJECT
public:
    static CurrentTheme& instance();
    static void resetForTests();

    const ThemeData& theme() const { return _theme; }
    bool isDark() const { return _theme.isDark; }
    // The brightness the window frame takes: the pair's first theme.
    bool frameDark() const { return _frameDark; }

Q_SIGNALS:
    void themeChanged();

private:
    CurrentTheme();
    void rebuild();

    ThemeData _theme;
    bool _frameDark = false;
};

namespace base {

// True while the theme in force is the dark one.
bool isDarkTheme();
// The theme in force.
const ThemeData& theme();

}  // namespace base
