#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

// Puts the theme in force on the application: one palette and one style
// sheet, both made from the theme, and the window frame's brightness. Follows
// every change of the theme id and of the system's preference. The text's
// families follow the catalog's language.
class ThemeApplier : public QObject {
    Q_OBJECT
public:
    // The window whose frame follows the theme; may be null.
    explicit ThemeApplier(QWidget* window = nullptr, QObject* parent = nullptr);

    // Applies the current theme now.
    void apply();
    // Applies the theme again if the catalog's language now asks for other
    // font families; called once the catalog of a new language is loaded.
    void followLanguage();

private:
    QPointer<QWidget> _window;
    QStringList _families;
};
