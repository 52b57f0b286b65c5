#pragma once

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

struct ThemeData;

// The application's palette and style sheet, made from one theme.
class ThemeStyle {
public:
    static QPalette palette(const ThemeData& theme);
    // The style sheet for an interface in the catalog's locale (a name such
    // as "en" or "zh_CN"; empty draws as the Chinese interface does).
    static QString styleSheet(const ThemeData& theme, const QString& localeName = {});
    // The application's font: the families and size the style sheet gives
    // every widget, so that text measured with a default QFont is the text
    // the widgets draw.
    static QFont font(const ThemeData& theme, const QString& localeName = {});
    // The families text is drawn in, tried in this order for each character.
    // The Chinese interface draws all its text in the CJK face. The others
    // draw Latin text in a Latin face and reach the CJK face only for the
    // characters the Latin one lacks, so their own texts never read the
    // large CJK font.
    static QStringList fontFamilies(const ThemeData& theme, const QString& localeName);
    // The families as a style sheet's font-family value.
    static QString cssFontFamilies(const QStringList& families);
    // "rgba(r, g, b, a)" for a style sheet.
    static QString css(const QColor& color);
};
