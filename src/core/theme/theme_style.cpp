/*
 * Translates a ThemeData into what Qt widgets take: a QPalette, a font and a style sheet. The
 * palette and the sheet draw on the same theme, so their colours match. font() and styleSheet()
 * both take their families from fontFamilies() and need the same locale name to agree. Nothing is
 * stored, so after a change of theme or locale the results have to be made again.
 */
#include "core/theme/theme_style.h"

#include "core/theme/theme_data.h"

// The alpha is written on the 0 to 255 scale that Qt style sheets accept, unlike the 0 to 1 of web
// CSS: 0x1F000000 becomes "rgba(0, 0, 0, 31)".
QString ThemeStyle::css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QPalette ThemeStyle::palette(const ThemeData& t) {
    const ColorScheme& s = t.colorScheme;
    QPalette p;
    // A colour set for one group does not reach the others, so each is filled in full. Only the
    // three roles that use text differ for disabled widgets.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? t.disabledColor : t.textMain;
        p.setColor(group, QPalette::Window, t.scaffoldBackground);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, s.surface);
        p.setColor(group, QPalette::AlternateBase, t.scaffoldBackground);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, s.surface);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, s.onSecondary);
        p.setColor(group, QPalette::Highlight, t.selectionColor);
        p.setColor(group, QPalette::HighlightedText, t.textMain);
        p.setColor(group, QPalette::PlaceholderText, t.hintColor);
        p.setColor(group, QPalette::ToolTipBase, t.dialogBackground);
        p.setColor(group, QPalette::ToolTipText, t.textMain);
        p.setColor(group, QPalette::Link, s.secondary);
        p.setColor(group, QPalette::LinkVisited, s.secondary);
        p.setColor(group, QPalette::Light, s.surface);
        p.setColor(group, QPalette::Midlight, t.dividerColor);
        p.setColor(group, QPalette::Mid, t.dividerColor);
        p.setColor(group, QPalette::Dark, t.textCaption);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 60));
    }
    return p;
}

// The list is a fallback order: Qt moves on to the next family for a character the earlier one
// lacks. The theme's own face comes first and the generic family last.
QStringList ThemeStyle::fontFamilies(const ThemeData& t, const QString& localeName) {
    // No locale name counts as Chinese. "en_US" takes the next return, with Open Sans ahead of the
    // Chinese face.
    const bool chinese = localeName.isEmpty() || localeName.startsWith(QLatin1String("zh"));
    if (!chinese) return {t.fontFamily, QStringLiteral("Open Sans"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};
    // The traditional Chinese interfaces draw their characters in the forms
    // of Taiwan and of Hong Kong; the simplified face stays behind them.
    const bool taiwan = localeName.endsWith(QLatin1String("_TW"));
    const bool hongKong = localeName.endsWith(QLatin1String("_HK"));
    // "zh_TW" gets the TC face and "zh_HK" the HK face; "zh_CN" and an empty name fall to the last
    // return.
    if (taiwan || hongKong)
        return {t.fontFamily, taiwan ? QStringLiteral("Noto Sans CJK TC") : QStringLiteral("Noto Sans CJK HK"),
                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};
    return {t.fontFamily, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")};
}

// Gives for example "MiSans", "Noto Sans CJK SC", sans-serif. In quotes, the last would be looked
// up as a family of that name.
QString ThemeStyle::cssFontFamilies(const QStringList& families) {
    QStringList named;
    for (const QString& family : families) {
        // The generic family is a keyword; the others are quoted names.
        named.append(family == QLatin1String("sans-serif") ? family : QLatin1Char('"') + family + QLatin1Char('"'));
    }
    return named.join(QStringLiteral(", "));
}

QFont ThemeStyle::font(const ThemeData& t, const QString& localeName) {
    QFont font;
    font.setFamilies(fontFamilies(t, localeName));
    font.setPixelSize(t.bodyMedium.size);
    return font;
}

QString ThemeStyle::styleSheet(const ThemeData& t, const QString& localeName) {
    const ColorScheme& s = t.colorScheme;
    QString qss;
    // The faces only: the body size comes with the application's font
    // (font()), so that a widget given a font of its own (a bold 22 amount,
    // a title) keeps its size; a size in this rule would win over every
    // widget's own font.
    qss += QStringLiteral("QWidget { font-family: %1; }\n").arg(cssFontFamilies(fontFamilies(t, localeName)));
    qss += QStringLiteral("QMainWindow, QWidget#ZeltoPageStack { background: %1; }\n").arg(css(t.scaffoldBackground));
    qss += QStringLiteral("QToolTip { background: %1; color: %2; border: none; padding: 4px; }\n")
               .arg(css(t.dialogBackground), css(t.textMain));
    // Each .arg() call fills the lowest number still open, so the calls must stay in the order %1
    // to %6. %1 and %4 stand twice and one call fills both places.
    qss += QStringLiteral(
               "QLineEdit, QTextEdit, QPlainTextEdit { background: transparent; color: %1; border: none;"
               " border-bottom: %2px solid %3; border-top-left-radius: %4px; border-top-right-radius: %4px;"
               " padding: %5px; selection-background-color: %6; selection-color: %1; }\n")
               .arg(css(t.textMain))
               .arg(t.inputUnderlineWidth)
               .arg(css(t.inputUnderline))
               .arg(t.inputCornerRadius)
               .arg(t.inputContentPadding)
               .arg(css(t.selectionColor));
    // Changes only the underline's colour; its width and style come from the rule above. Qt does
    // not apply the sheet again when a property changes, so a widget must be repolished after
    // zeltoError is set.
    qss += QStringLiteral("QLineEdit[zeltoError=\"true\"]:focus { border-bottom-color: %1; }\n")
               .arg(css(t.inputErrorUnderline));
    qss += QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 6px 16px; }\n"
               "QPushButton:disabled { background: %4; }\n")
               .arg(css(t.raisedButtonBackground), css(t.raisedButtonForeground))
               .arg(t.cornerRadius)
               .arg(css(t.disabledColor));
    // This rule and :disabled weigh the same, so the later one wins: a disabled flat button stays
    // transparent. Placed before the QPushButton block, it would lose to the disabled face.
    qss += QStringLiteral("QPushButton[zeltoFlat=\"true\"] { background: transparent; color: %1; }\n")
               .arg(css(t.textButtonForeground));
    qss += QStringLiteral("QPushButton[zeltoOutlined=\"true\"] { background: transparent; color: %1; border: 1px solid %2; }\n")
               .arg(css(t.outlinedButtonForeground), css(t.outlinedButtonBorder));
    // A radius of 4 on a thickness of 8 gives the handle round ends, and the minimum of 24 keeps
    // it large enough to grab in a long list. The zero-sized line controls take away the arrow
    // buttons.
    qss += QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }\n"
               "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }\n"
               "QScrollBar::handle { background: %1; border-radius: 4px; min-height: 24px; min-width: 24px; }\n"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }\n"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }\n")
               .arg(css(t.disabledColor));
    qss += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; }\n"
                          "QMenu::item:selected { background: %4; }\n")
               .arg(css(t.dialogBackground), css(t.textMain), css(t.dividerColor), css(t.selectionColor));
    qss += QStringLiteral("QCheckBox, QRadioButton { color: %1; }\n").arg(css(t.textMain));
    // The selector also matches subclasses, so lists, tables and trees share this rule.
    qss += QStringLiteral("QAbstractItemView { background: %1; color: %2; selection-background-color: %3; }\n")
               .arg(css(s.surface), css(t.textMain), css(t.selectionColor));
    return qss;
}
