#pragma once

#include <QColor>

struct ThemeData;
struct ThemeTextStyle;

// The text colours of the two themes, and what the platform asks of text.
class FontConfigs {
public:
    static QColor getTextColorMain(bool isDark);
    static QColor getTextColorSubtitle(bool isDark);
    static QColor getTextColorCaption(bool isDark);
    // The colour laid over pictures in the current theme.
    static QColor getImageOverlay(bool isDark);
    // 700 when the platform asks for bold text, else 0 (no weight).
    static int getFontWeightForSpan();
    // The theme's small body style for spans of rich text, bold (700) when
    // the platform asks for bold text.
    static ThemeTextStyle getTextStyleCaptionForSpan(const ThemeData& theme);
};
