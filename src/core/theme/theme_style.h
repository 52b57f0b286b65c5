#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

struct ThemeData;

// The application's palette and style sheet, made from one theme.
class ThemeStyle {
public:
    static QPalette palette(const ThemeData& theme);
    static QString styleSheet(const ThemeData& theme);
    // The application's font: the families and size the style sheet gives
    // every widget, so that text measured with a default QFont is the text
    // the widgets draw.
    static QFont font(const ThemeData& theme);
    // "rgba(r, g, b, a)" for a style sheet.
    static QString css(const QColor& color);
};
