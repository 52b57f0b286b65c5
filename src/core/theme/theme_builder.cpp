/*
 * Fills a ThemeData from one of two fixed colour schemes. AppTheme::build() turns the mode into a
 * type, getThemeData() picks the scheme for it, and _buildThemeData() spreads the scheme's roles,
 * the text colours of FontConfigs and some fixed values over the slots. Each call builds a new
 * value. Slots not assigned here, such as the paddings and corner radii, keep the defaults of
 * ThemeData.
 */
#include "core/theme/theme_builder.h"

#include "core/theme/font_configs.h"

namespace {

// Replaces the alpha rather than scaling it: black at 0xDD with an opacity of 0.12 ends at 0.12.
// The colour passed in stays unchanged.
QColor themeWithAlpha(const QColor& color, double opacity) {
    QColor out = color;
    out.setAlphaF(opacity);
    return out;
}

// The first byte is the alpha: 0xDD is 221 of 255, about 87 percent.
const QRgb kThemeBlack87 = 0xDD000000;
const QRgb kThemeRedAccent = 0xFFFF5252;
const QRgb kThemeBlue = 0xFF3792FA;

}  // namespace

// primary is white here and blue in the dark scheme, while secondary is blue in both. A slot that
// needs the accent in both themes therefore has to read secondary.
ColorScheme ColorScheme::lightScheme() {
    ColorScheme s;
    s.dark = false;
    s.primary = QColor::fromRgba(0xFFFFFFFF);
    s.onPrimary = QColor::fromRgba(kThemeBlack87);
    s.secondary = QColor::fromRgba(kThemeBlue);
    s.onSecondary = QColor::fromRgba(0xFFFFFFFF);
    s.error = QColor::fromRgba(kThemeRedAccent);
    s.onError = QColor::fromRgba(0xFFFFFFFF);
    s.background = QColor::fromRgba(0xFFF5F5F5);
    s.onBackground = QColor::fromRgba(kThemeBlack87);
    s.surface = QColor::fromRgba(0xFFFFFFFF);
    s.onSurface = QColor::fromRgba(kThemeBlack87);
    return s;
}

ColorScheme ColorScheme::darkScheme() {
    ColorScheme s;
    s.dark = true;
    s.primary = QColor::fromRgba(kThemeBlue);
    s.onPrimary = QColor::fromRgba(0xFFFFFFFF);
    s.secondary = QColor::fromRgba(kThemeBlue);
    s.onSecondary = QColor::fromRgba(0xFFFFFFFF);
    s.error = QColor::fromRgba(kThemeRedAccent);
    s.onError = QColor::fromRgba(0xFF000000);
    s.background = QColor::fromRgba(0xFF000000);
    s.onBackground = QColor::fromRgba(0xFFFFFFFF);
    s.surface = QColor::fromRgba(0xFF121212);
    s.onSurface = QColor::fromRgba(0xFFFFFFFF);
    return s;
}

ThemeData ThemeBuilder::getThemeData(int type) {
    return type == -1 ? _buildThemeData(ColorScheme::darkScheme(), type) : _buildThemeData(ColorScheme::lightScheme(), type);
}

ThemeData ThemeBuilder::_buildThemeData(const ColorScheme& scheme, int type) {
    const bool dark = scheme.dark;
    // getThemeData() gives the light scheme to any type but -1, yet only 0 sets this, so a type
    // such as 1 has light colours with the button rules of the dark theme.
    const bool lightButtons = type == 0;
    const QColor main = FontConfigs::getTextColorMain(dark);
    const QColor subtitle = FontConfigs::getTextColorSubtitle(dark);
    const QColor caption = FontConfigs::getTextColorCaption(dark);

    ThemeData t;
    t.colorScheme = scheme;
    t.isDark = dark;
    t.fontFamily = QStringLiteral("MiSans");
    t.primaryColor = scheme.primary;
    t.primarySwatch = {
        {50, QColor::fromRgba(0xFFE3F2FD)},  {100, QColor::fromRgba(0xFFBBDEFB)}, {200, QColor::fromRgba(0xFF90CAF9)},
        {300, QColor::fromRgba(0xFF64B5F6)}, {400, QColor::fromRgba(0xFF42A5F5)}, {500, QColor::fromRgba(kThemeBlue)},
        {600, QColor::fromRgba(0xFF1E88E5)}, {700, QColor::fromRgba(0xFF1976D2)}, {800, QColor::fromRgba(0xFF1565C0)},
        {900, QColor::fromRgba(0xFF0D47A1)},
    };
    t.textMain = main;
    t.textSubtitle = subtitle;
    t.textCaption = caption;

    t.scaffoldBackground = scheme.background;
    t.canvasColor = scheme.background;
    t.cardColor = scheme.surface;
    // Dark dialogs are a lighter grey (0x21) than the card surface (0x12), which sets them apart
    // from it.
    t.dialogBackground = dark ? QColor::fromRgba(0xFF212121) : scheme.surface;
    t.dividerColor = QColor::fromRgba(dark ? 0xFF222222 : 0xFFEDF2F5);
    t.dividerThickness = 0.5;
    t.hintColor = caption;
    // 0.6 is an alpha of 153 of 255, so the caption colour mixes with what lies behind it.
    t.disabledColor = themeWithAlpha(caption, 0.6);
    t.unselectedColor = themeWithAlpha(caption, 0.6);

    t.cursorColor = scheme.secondary;
    t.selectionHandleColor = scheme.secondary;
    t.selectionColor = themeWithAlpha(scheme.secondary, 0.5);

    t.appBarBackground = scheme.primary;
    t.appBarForeground = scheme.onPrimary;
    t.appBarTitle = ThemeTextStyle{16, 700, scheme.onPrimary};

    t.chipBackground = scheme.surface;
    t.chipDisabled = themeWithAlpha(caption, 0.6);
    t.chipSelected = scheme.primary;
    t.chipLabel = main;

    // Raised buttons: the light theme's own colours; the dark theme keeps the
    // usual primary face.
    t.raisedButtonBackground = lightButtons ? scheme.secondary : scheme.primary;
    t.raisedButtonForeground = lightButtons ? scheme.onSecondary : scheme.onPrimary;
    // In the light theme primary would put white text on a white surface, hence secondary.
    t.textButtonForeground = lightButtons ? scheme.secondary : scheme.primary;
    t.outlinedButtonForeground = lightButtons ? scheme.onPrimary : scheme.primary;
    t.outlinedButtonBorder = lightButtons ? themeWithAlpha(scheme.onSurface, 0.12) : themeWithAlpha(scheme.primary, 0.54);

    t.inputLabelColor = caption;
    t.inputUnderline = QColor::fromRgba(0x1F000000);
    t.inputErrorUnderline = QColor::fromRgba(kThemeRedAccent);

    t.cupertinoPrimary = scheme.secondary;
    t.pickerTextColor = main;
    t.pickerTextSize = 20;

    t.bottomSheetBackground = scheme.surface;
    t.bottomAppBarColor = scheme.surface;
    t.inkSplash = false;

    t.titleLarge = ThemeTextStyle{16, 0, main};
    t.titleMedium = ThemeTextStyle{15, 0, main};
    t.titleSmall = ThemeTextStyle{15, 400, subtitle};
    t.bodyLarge = ThemeTextStyle{16, 0, main};
    t.bodyMedium = ThemeTextStyle{14, 0, main};
    // Hint texts and rich-text captions start from this style, so a change here reaches both.
    t.bodySmall = ThemeTextStyle{12, 0, caption};
    return t;
}

// Light mode passes 0 rather than just any type, because 0 also turns on the light button colours.
ThemeData AppTheme::build(bool darkMode) { return ThemeBuilder::getThemeData(darkMode ? -1 : 0); }
