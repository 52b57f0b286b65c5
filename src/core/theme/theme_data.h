#pragma once

#include <QColor>
#include <QMap>
#include <QString>

// The colour roles of one scheme.
struct ColorScheme {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor background;
    QColor onBackground;
    QColor surface;
    QColor onSurface;

    static ColorScheme lightScheme();
    static ColorScheme darkScheme();
};

// A text style of the theme; a weight of 0 means the font's regular weight.
struct ThemeTextStyle {
    int size = 14;
    int weight = 0;
    QColor color;
};

// Every colour and size the controls draw with. The widgets read these slots
// (through the palette and style sheet made from them, or directly when they
// paint); nothing else in the program picks a colour of its own, apart from
// the amount colours and the few fixed colours named where they are used.
struct ThemeData {
    ColorScheme colorScheme;
    bool isDark = false;
    QString fontFamily;

    QColor primaryColor;
    QMap<int, QColor> primarySwatch;  // shade (50..900) to colour; its own value is shade 500

    // The three text colours.
    QColor textMain;
    QColor textSubtitle;
    QColor textCaption;

    QColor scaffoldBackground;
    QColor canvasColor;
    QColor cardColor;
    QColor dialogBackground;
    QColor dividerColor;
    double dividerThickness = 0.5;
    QColor hintColor;
    QColor disabledColor;
    QColor unselectedColor;

    QColor cursorColor;
    QColor selectionHandleColor;
    QColor selectionColor;

    QColor appBarBackground;
    QColor appBarForeground;
    ThemeTextStyle appBarTitle;
    int appBarToolbarWeight = 700;

    QColor chipBackground;
    QColor chipDisabled;
    QColor chipSelected;
    QColor chipLabel;
    int chipPaddingH = 4;
    int chipPaddingV = 2;
    int chipPressElevation = 2;

    QColor raisedButtonBackground;
    QColor raisedButtonForeground;
    QColor textButtonForeground;
    QColor outlinedButtonForeground;
    QColor outlinedButtonBorder;

    QColor inputLabelColor;
    QColor inputUnderline;
    QColor inputErrorUnderline;
    int inputContentPadding = 12;
    int inputUnderlineWidth = 1;
    int inputCornerRadius = 4;

    QColor cupertinoPrimary;
    QColor pickerTextColor;
    int pickerTextSize = 20;

    int listTilePaddingH = 12;
    int listTilePaddingV = 0;

    QColor bottomSheetBackground;
    QColor bottomAppBarColor;
    bool inkSplash = false;

    ThemeTextStyle titleLarge;
    ThemeTextStyle titleMedium;
    ThemeTextStyle titleSmall;
    ThemeTextStyle bodyLarge;
    ThemeTextStyle bodyMedium;
    ThemeTextStyle bodySmall;

    // Corner radii of cards, options and buttons, and of dialogs.
    int cornerRadius = 8;
    int dialogCornerRadius = 12;
};
