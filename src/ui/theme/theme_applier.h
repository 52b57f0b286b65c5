#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Puts the theme in force on the application: one palette and one style
// sheet, both made from the theme, and the window frame's brightness. Follows
// every change of the theme id and of the system's preference.
class ThemeApplier : public QObject {
    Q_OBJECT
public:
    // The window whose frame follows the theme; may be null.
    explicit ThemeApplier(QWidget* window = nullptr, QObject* parent = nullptr);

    // Applies the current theme now.
    void apply();

private:
    QPointer<QWidget> _window;
};
