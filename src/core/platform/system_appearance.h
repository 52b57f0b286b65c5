#pragma once

#include <QObject>

// The desktop's appearance preferences: light or dark, and the accessibility
// request for bold text. The theme follows these when the user chose
// "System".
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;
    virtual bool prefersBoldText() const = 0;

    // The installed source, else the desktop's own (made on first use).
    static SystemAppearance& current();
    // Not owned; nullptr restores the desktop's own.
    static void install(SystemAppearance* appearance);

Q_SIGNALS:
    // The light/dark preference changed.
    void changed();
};

// Reads the freedesktop settings portal ("org.freedesktop.appearance"
// "color-scheme") and follows its change signal; where no portal answers, the
// lightness of the palette the platform gave the application at start.
class DesktopSystemAppearance : public SystemAppearance {
    Q_OBJECT
public:
    explicit DesktopSystemAppearance(QObject* parent = nullptr);

    bool prefersDark() const override { return _dark; }
    bool prefersBoldText() const override { return false; }

    // The portal's "color-scheme" value: 1 prefers dark, 2 prefers light,
    // 0 (or anything else) no preference, decided by `paletteDark`.
    static bool darkFromColorScheme(uint colorScheme, bool paletteDark);

    // A changed "color-scheme" value of the portal.
    void colorSchemeChanged(uint colorScheme);

private:
    bool _paletteDark = false;
    bool _dark = false;
};

// A preference the test sets.
class FakeSystemAppearance : public SystemAppearance {
    Q_OBJECT
public:
    using SystemAppearance::SystemAppearance;

    bool prefersDark() const override { return _dark; }
    bool prefersBoldText() const override { return _bold; }

    // Emits changed() when the value differs.
    void setDark(bool dark);
    void setBoldText(bool bold) { _bold = bold; }

private:
    bool _dark = false;
    bool _bold = false;
};
