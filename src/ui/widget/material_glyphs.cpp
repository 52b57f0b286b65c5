/*
 * Turns icon names into vector outlines in two steps: a binary search in a constant table gives
 * the code point, and the font gives the path for it. The font is loaded once, on first need, and
 * shares one static state with a cache of the paths already made. Failed lookups end as empty
 * paths and are cached as well. The cache has no lock, so outline() is for one thread at a time. A
 * further glyph needs only a table entry at its sorted place.
 */
#include "ui/widget/material_glyphs.h"

#include <QFile>
#include <QHash>
#include <QRawFont>
#include <algorithm>
#include <array>

#include "utils/logger.h"

namespace {

// The name points at a string literal, so the whole table is a compile-time constant and costs no
// set-up at run time.
struct MaterialGlyphCode {
    const char* name;
    char32_t codepoint;
};

// The code points of the glyphs in use, as the package's codepoints map
// lists them (scss/_variables.scss); sorted by name. A test checks each
// entry against that map and against the font.
constexpr std::array kMaterialGlyphCodes = {
    MaterialGlyphCode{"account_balance", 0xe84f},
    MaterialGlyphCode{"account_balance_wallet", 0xe850},
    MaterialGlyphCode{"account_tree", 0xe97a},
    MaterialGlyphCode{"add", 0xe145},
    MaterialGlyphCode{"add_circle_outline", 0xe148},
    MaterialGlyphCode{"all_inclusive", 0xeb3d},
    MaterialGlyphCode{"apartment", 0xea40},
    MaterialGlyphCode{"arrow_downward", 0xe5db},
    MaterialGlyphCode{"arrow_upward", 0xe5d8},
    MaterialGlyphCode{"bar_chart", 0xe26b},
    MaterialGlyphCode{"bolt", 0xea0b},
    MaterialGlyphCode{"breakfast_dining", 0xea54},
    MaterialGlyphCode{"brightness_6", 0xe3ab},
    MaterialGlyphCode{"business_center", 0xeb3f},
    MaterialGlyphCode{"calculate", 0xea5f},
    MaterialGlyphCode{"calendar_view_month", 0xefe7},
    MaterialGlyphCode{"card_giftcard", 0xe8f6},
    MaterialGlyphCode{"cast_for_education", 0xefec},
    MaterialGlyphCode{"category", 0xe574},
    MaterialGlyphCode{"chair", 0xefed},
    MaterialGlyphCode{"check", 0xe5ca},
    MaterialGlyphCode{"checkroom", 0xf19e},
    MaterialGlyphCode{"commute", 0xe940},
    MaterialGlyphCode{"confirmation_number", 0xe638},
    MaterialGlyphCode{"content_copy", 0xe14d},
    MaterialGlyphCode{"cookie", 0xeaac},
    MaterialGlyphCode{"create_new_folder", 0xe2cc},
    MaterialGlyphCode{"credit_card", 0xe870},
    MaterialGlyphCode{"credit_score", 0xeff1},
    MaterialGlyphCode{"currency_bitcoin", 0xebc5},
    MaterialGlyphCode{"currency_exchange", 0xeb70},
    MaterialGlyphCode{"date_range", 0xe916},
    MaterialGlyphCode{"delete_sweep", 0xe16c},
    MaterialGlyphCode{"devices", 0xe1b1},
    MaterialGlyphCode{"dinner_dining", 0xea57},
    MaterialGlyphCode{"directions_bus", 0xe530},
    MaterialGlyphCode{"directions_subway", 0xe533},
    MaterialGlyphCode{"done_all", 0xe877},
    MaterialGlyphCode{"emoji_events", 0xea23},
    MaterialGlyphCode{"event", 0xe878},
    MaterialGlyphCode{"family_restroom", 0xf1a2},
    MaterialGlyphCode{"file_download", 0xe2c4},
    MaterialGlyphCode{"file_upload", 0xe2c6},
    MaterialGlyphCode{"fitness_center", 0xeb43},
    MaterialGlyphCode{"flag", 0xe153},
    MaterialGlyphCode{"flight", 0xe539},
    MaterialGlyphCode{"format_list_numbered", 0xe242},
    MaterialGlyphCode{"group_add", 0xe7f0},
    MaterialGlyphCode{"handyman", 0xf10b},
    MaterialGlyphCode{"help_outline", 0xe8fd},
    MaterialGlyphCode{"house", 0xea44},
    MaterialGlyphCode{"image", 0xe3f4},
    MaterialGlyphCode{"info_outline", 0xe88f},
    MaterialGlyphCode{"key", 0xe73c},
    MaterialGlyphCode{"label", 0xe892},
    MaterialGlyphCode{"library_add", 0xe02e},
    MaterialGlyphCode{"local_cafe", 0xe541},
    MaterialGlyphCode{"local_gas_station", 0xe546},
    MaterialGlyphCode{"local_hospital", 0xe548},
    MaterialGlyphCode{"local_offer", 0xe54e},
    MaterialGlyphCode{"local_parking", 0xe54f},
    MaterialGlyphCode{"local_taxi", 0xe559},
    MaterialGlyphCode{"lock", 0xe897},
    MaterialGlyphCode{"luggage", 0xf235},
    MaterialGlyphCode{"lunch_dining", 0xea61},
    MaterialGlyphCode{"mail", 0xe158},
    MaterialGlyphCode{"medical_services", 0xf109},
    MaterialGlyphCode{"medication", 0xf033},
    MaterialGlyphCode{"menu", 0xe5d2},
    MaterialGlyphCode{"menu_book", 0xea19},
    MaterialGlyphCode{"money_off", 0xe25c},
    MaterialGlyphCode{"more_horiz", 0xe5d3},
    MaterialGlyphCode{"movie", 0xe02c},
    MaterialGlyphCode{"new_releases", 0xe031},
    MaterialGlyphCode{"palette", 0xe40a},
    MaterialGlyphCode{"payments", 0xef63},
    MaterialGlyphCode{"percent", 0xeb58},
    MaterialGlyphCode{"phone", 0xe0cd},
    MaterialGlyphCode{"pie_chart", 0xe6c4},
    MaterialGlyphCode{"place", 0xe55f},
    MaterialGlyphCode{"receipt", 0xe8b0},
    MaterialGlyphCode{"receipt_long", 0xef6e},
    MaterialGlyphCode{"redeem", 0xe8b1},
    MaterialGlyphCode{"request_quote", 0xf1b6},
    MaterialGlyphCode{"restaurant", 0xe56c},
    MaterialGlyphCode{"restaurant_menu", 0xe561},
    MaterialGlyphCode{"savings", 0xe2eb},
    MaterialGlyphCode{"schedule", 0xe8b5},
    MaterialGlyphCode{"school", 0xe80c},
    MaterialGlyphCode{"science", 0xea4b},
    MaterialGlyphCode{"settings", 0xe8b8},
    MaterialGlyphCode{"share", 0xe80d},
    MaterialGlyphCode{"shopping_basket", 0xe8cb},
    MaterialGlyphCode{"shopping_cart", 0xe8cc},
    MaterialGlyphCode{"show_chart", 0xe6e1},
    MaterialGlyphCode{"smartphone", 0xe32c},
    MaterialGlyphCode{"sort", 0xe164},
    MaterialGlyphCode{"sports_esports", 0xea28},
    MaterialGlyphCode{"swap_horiz", 0xe8d4},
    MaterialGlyphCode{"table_chart", 0xe265},
    MaterialGlyphCode{"theater_comedy", 0xea66},
    MaterialGlyphCode{"today", 0xe8df},
    MaterialGlyphCode{"translate", 0xe8e2},
    MaterialGlyphCode{"trending_up", 0xe8e5},
    MaterialGlyphCode{"verified_user", 0xe8e8},
    MaterialGlyphCode{"view_week", 0xe8f3},
    MaterialGlyphCode{"visibility", 0xe8f4},
    MaterialGlyphCode{"volunteer_activism", 0xea70},
    MaterialGlyphCode{"wifi", 0xe63e},
    MaterialGlyphCode{"work", 0xe8f9},
};

// The outlines are taken at the size of the icon grid and scaled when drawn.
constexpr double kMaterialGlyphGrid = 24.0;

// The font and the outlines drawn from it live together, since each cached path depends on the
// font's size and ascent.
struct MaterialGlyphFont {
    QRawFont font;
    QHash<QString, QPainterPath> outlines;
};

// The static is filled by the first call, whichever method makes it. A failed load is kept like a
// good one: it is logged once, the font stays invalid and no later call tries again.
MaterialGlyphFont& materialGlyphFont() {
    static MaterialGlyphFont state = [] {
        MaterialGlyphFont s;
        QFile file(MaterialGlyphs::fontResource());
        // Loaded at a pixel size equal to the grid, so path coordinates come out in grid units.
        // Hinting is declined because it would fit the shapes to the pixels of this one size,
        // while they are drawn at others.
        if (file.open(QIODevice::ReadOnly)) s.font.loadFromData(file.readAll(), kMaterialGlyphGrid, QFont::PreferNoHinting);
        if (!s.font.isValid()) logger::loge(QStringLiteral("the icon font cannot be read: ") + MaterialGlyphs::fontResource());
        return s;
    }();
    return state;
}

}  // namespace

// Relies on the table being in byte order, as qstrcmp compares it; an entry out of place can make
// itself or others impossible to find.
std::optional<char32_t> MaterialGlyphs::codepoint(const QString& glyphName) {
    // The table's names are plain ASCII, so Latin-1 bytes compare with them directly.
    const QByteArray key = glyphName.toLatin1();
    const auto it = std::lower_bound(kMaterialGlyphCodes.begin(), kMaterialGlyphCodes.end(), key,
                                     [](const MaterialGlyphCode& code, const QByteArray& name) { return qstrcmp(code.name, name) < 0; });
    // lower_bound gives the first name not below the key, which need not be equal to it. The key
    // "adds" passes "add" and "add_circle_outline" and stops at "all_inclusive", so it must be
    // refused here. A key past "work" stops at the end, which may not be read.
    if (it == kMaterialGlyphCodes.end() || key != it->name) return std::nullopt;
    return it->codepoint;
}

// Keeps the order of the table, so the list comes out sorted.
QStringList MaterialGlyphs::names() {
    QStringList out;
    for (const MaterialGlyphCode& code : kMaterialGlyphCodes) out.append(QString::fromLatin1(code.name));
    return out;
}

QString MaterialGlyphs::fontResource() { return QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"); }

// Loads the font if nothing has asked for it yet, so the first call may read the file.
bool MaterialGlyphs::fontLoaded() { return materialGlyphFont().font.isValid(); }

QPainterPath MaterialGlyphs::outline(const QString& glyphName) {
    MaterialGlyphFont& state = materialGlyphFont();
    // Also finds the empty paths stored for names that failed before, so these are not looked up
    // again.
    if (const auto it = state.outlines.constFind(glyphName); it != state.outlines.constEnd()) return *it;
    QPainterPath path;
    const std::optional<char32_t> code = codepoint(glyphName);
    // The cast picks the overload that takes a full UCS-4 value instead of a single QChar.
    if (code && state.font.isValid() && state.font.supportsCharacter(uint(*code))) {
        // The font is asked by string, and fromUcs4() makes a valid one from a code point of any
        // size, with a surrogate pair where it lies above 0xffff.
        const char32_t ucs4[] = {*code};
        const QList<quint32> glyphs = state.font.glyphIndexesForString(QString::fromUcs4(ucs4, 1));
        // Index 0 is the font's glyph for missing characters, usually a box; an empty path is kept
        // instead of it.
        if (!glyphs.isEmpty() && glyphs.first() != 0) {
            // The font's outlines stand on the baseline; the icon's box
            // starts at the ascent above it.
            path = state.font.pathForGlyph(glyphs.first());
            // Qt's y axis points down, so the parts above the baseline have negative y. With an
            // ascent of 24, a point at -24 moves to 0, the top of the box, and the baseline moves
            // to 24.
            path.translate(0, state.font.ascent());
        }
    }
    // Stored whatever the outcome, with the name exactly as it was asked for as the key.
    state.outlines.insert(glyphName, path);
    return path;
}
