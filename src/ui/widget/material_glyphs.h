#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <optional>

// The Material Design icons (Apache-2.0, from the Debian package
// fonts-material-design-icons-iconfont), drawn from the font that the
// program carries in its resources. Only the glyphs the program uses have
// a code point here; they are looked up by their Material names.
class MaterialGlyphs {
public:
    // The code point of a glyph name, none for a name not in the table.
    static std::optional<char32_t> codepoint(const QString& glyphName);
    // Every glyph name of the table.
    static QStringList names();
    // The glyph's outline in a 24 by 24 box (the icon grid of the set); an
    // empty path when the name is unknown or the font cannot be read.
    static QPainterPath outline(const QString& glyphName);
    // Whether the font's data was read.
    static bool fontLoaded();
    // The resource path of the font file.
    static QString fontResource();
};
