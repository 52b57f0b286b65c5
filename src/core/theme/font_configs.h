#pragma once

#include <QColor>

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
};
