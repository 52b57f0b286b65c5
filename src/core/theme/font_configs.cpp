/*
 * Picks each text colour from a fixed light or dark ARGB value and adapts the weight to the
 * platform's bold text setting, which is asked anew on every call.
 */
#include "core/theme/font_configs.h"

#include "core/platform/system_appearance.h"
#include "core/theme/theme_data.h"

QColor FontConfigs::getTextColorMain(bool isDark) { return QColor::fromRgba(isDark ? 0xFFE0E0E0 : 0xFF101214); }

QColor FontConfigs::getTextColorSubtitle(bool isDark) { return QColor::fromRgba(isDark ? 0xFF9E9E9E : 0xFF494F57); }

QColor FontConfigs::getTextColorCaption(bool isDark) { return QColor::fromRgba(isDark ? 0xFF616161 : 0xFF879099); }

// Dark is black at alpha 0x30 (48 of 255); light is an opaque grey.
QColor FontConfigs::getImageOverlay(bool isDark) { return QColor::fromRgba(isDark ? 0x30000000 : 0xFFCCCCCC); }

int FontConfigs::getFontWeightForSpan() { return SystemAppearance::current().prefersBoldText() ? 700 : 0; }

ThemeTextStyle FontConfigs::getTextStyleCaptionForSpan(const ThemeData& theme) {
    ThemeTextStyle style = theme.bodySmall;
    // 0 leaves the weight of bodySmall as it is.
    if (const int weight = getFontWeightForSpan(); weight != 0) style.weight = weight;
    return style;
}
