#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPainter;

// The pictures of categories, assets and icon values by their names.
//
// An icon value is one of:
// - one of our own picture names: "assets/category/food.png", or the bare
//   resource name "cateic_food.png", "assettype_11.png", or that name on
//   the resource host ("https://res.../cate_phone.png"); these are drawn
//   from the icon font, never fetched;
// - another application asset ("assets/icons/..."), drawn by the controls;
// - an http or https address, a picture fetched through the image cache;
// - anything else (an emoji, a text, nothing), which is no picture.
class AppIcons {
public:
    enum class Kind { None, Glyph, Asset, Network };
    struct Resolved {
        Kind kind = Kind::None;
        // Kind::Glyph: the Material glyph's name.
        QString glyph;
        // Kind::Asset and Kind::Network: the value itself.
        QString address;
        bool isPicture() const { return kind != Kind::None; }
    };

    static Resolved resolve(const QString& value);
    // Whether the value is shown as text (an emoji or a word): not empty,
    // no picture, and not a file name or address either.
    static bool isTextIcon(const QString& value);
    // The glyph of one of our picture names ("food", "cateic_food",
    // "assettype_11", "bank_3"), none when the name is not ours.
    static std::optional<QString> glyphForName(const QString& name);
    // Our picture names (without prefix or extension) that have a glyph.
    static QStringList names();

    // The glyph drawn in the colour, `size` logical pixels square at the
    // device pixel ratio; kept in a cache by name, size, colour and ratio.
    // A null pixmap for an unknown glyph.
    static QPixmap glyphPixmap(const QString& glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);

    // Draws the value's picture into the box: a glyph or asset in `tint`
    // (the glyph in `fallbackColor` when there is no tint), a network
    // picture cover-fitted (and filled with `tint` when given). A network
    // picture that is not loaded yet starts loading and calls `onLoaded`
    // when it came (or failed). False when nothing was drawn: no picture,
    // or one still loading or failed.
    static bool paint(QPainter& painter, const QRectF& box, const Resolved& icon, const std::optional<QColor>& tint,
                      const QColor& fallbackColor, const std::function<void()>& onLoaded);

    // Drops the glyph pictures (tests).
    static void clearCacheForTests();
    // How many glyph pictures were drawn since start (the cache's misses).
    static int glyphRenderCountForTests();
};
