#pragma once

#include "core/theme/theme_data.h"

// Builds the two themes from their colour schemes.
class ThemeBuilder {
public:
    // -1: the dark theme; any other type: the light theme.
    static ThemeData getThemeData(int type);
    // The theme of a scheme; type 0 turns on the light theme's button colours.
    static ThemeData _buildThemeData(const ColorScheme& scheme, int type);
};

// The theme for a mode.
class AppTheme {
public:
    static ThemeData build(bool darkMode = false);
};
