#pragma once

#include <QPalette>
#include <QString>

struct ThemeData;

// The application's palette and style sheet, made from one theme.
class ThemeStyle {
public:
    static QPalette palette(const ThemeData& theme);
    static QString styleSheet(const ThemeData& theme);
    // "rgba(r, g, b, a)" for a style sheet.
    static QString css(const QColor& color);
};
