#pragma once

#include <QString>

// The text clipboard: the system's by default; tests install their own.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;

    // The installed clipboard, else the system's.
    static Clipboard& current();
    // None puts the system's back.
    static void install(Clipboard* clipboard);
};
