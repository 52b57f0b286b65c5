#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QString>
#include <optional>

#include "core/theme/theme_data.h"

// The corner radii of a rounded rectangle.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;
    bool operator==(const CornerRadii&) const = default;
};

// The shared look, as plain values: corners, colours, amount texts. The
// widgets paint with these.
namespace base {

struct RoundCornerOptions {
    bool onlyTop = false;
    bool onlyBottom = false;
    bool onlyLeft = false;
    bool onlyRight = false;
    double size = 8;
};

// Radii of `size` on the chosen corners: the top pair, else the bottom pair,
// else the left pair, else the right pair, else all four.
CornerRadii buildRoundCorner(const RoundCornerOptions& options = {});
// The option shapes: all four corners of `corner`; top, bottom, left or
// right pair of 8.
CornerRadii buildOptionBg(double corner = 8);
CornerRadii buildOptionBgTop();
CornerRadii buildOptionBgBottom();
CornerRadii buildOptionBgLeft();
CornerRadii buildOptionBgRight();

// The colour of an amount of a bill of that type. `moneyColorFlag` none
// reads the user's switch (on: spending red, income green). Types without a
// colour of their own take `bodyTextColor`.
QColor getBillColor(int billType, bool isDark, const QColor& bodyTextColor,
                    std::optional<bool> moneyColorFlag = std::nullopt);

// A colour as stored text: lower-case hex without "#": six digits RRGGBB for
// an opaque colour, else eight digits AARRGGBB, always zero-padded, so the
// text reads back as the same colour. No text for no (invalid) colour.
std::optional<QString> colorToHex(const std::optional<QColor>& color);
// A colour from text: "#" removed; six digits RRGGBB (opaque) or eight
// AARRGGBB, either case. No colour for no text, another length or a
// non-hex digit.
std::optional<QColor> hexToColor(const std::optional<QString>& text);

// The hint text style: the theme's small body style when neither option is
// given; otherwise a style of only a colour (`color`, else the small style's)
// and a size (`fontS`, else the small style's), at the regular weight.
ThemeTextStyle buildHintTextStyle(const ThemeData& theme, std::optional<QColor> color = std::nullopt,
                                  std::optional<int> fontS = std::nullopt);
// The bold amount style: `textSize` (16 when none), weight 700, no colour of
// its own (the text keeps the colour it is given).
ThemeTextStyle buildMoneyBoldText(std::optional<int> textSize = std::nullopt);

// The short amount of chart axes: "0.00" for 0, else with K (thousands) or M
// (millions), whole numbers without decimals.
QString beautyValue(double value);

// The lines drawn through a text of that font in a space `width` wide and
// `height` high: one at mid-height when the text fits on one line, else two
// (at a quarter and three quarters of the height) for the part that fits and
// the rest.
QList<QLineF> lineThroughSegments(const QString& text, const QFont& font, double width, double height);

}  // namespace base
