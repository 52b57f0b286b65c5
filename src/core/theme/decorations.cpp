/*
 * Turns options, bill types and numbers into plain drawing values: corner radii, text styles,
 * colours, short amounts and strike-through lines. The functions keep no state here;
 * getBillColor() reads a user setting when the caller passes no flag.
 */
#include "core/theme/decorations.h"

#include <QFontMetricsF>
#include <cmath>

#include "core/config/user_api_configs.h"
#include "utils/date_utils.h"

namespace base {

// The values stand in the order top left, top right, bottom left, bottom right, so the left pair
// is {r, 0, r, 0}.
CornerRadii buildRoundCorner(const RoundCornerOptions& o) {
    const double r = o.size;
    if (o.onlyTop) return {r, r, 0, 0};
    if (o.onlyBottom) return {0, 0, r, r};
    if (o.onlyLeft) return {r, 0, r, 0};
    if (o.onlyRight) return {0, r, 0, r};
    return {r, r, r, r};
}

ThemeTextStyle buildHintTextStyle(const ThemeData& theme, std::optional<QColor> color, std::optional<int> fontS) {
    if (!color && !fontS) return theme.bodySmall;
    // A fresh style rather than a copy, so a weight set on bodySmall is not carried over.
    ThemeTextStyle style;
    style.color = color.value_or(theme.bodySmall.color);
    style.size = fontS.value_or(theme.bodySmall.size);
    return style;
}

ThemeTextStyle buildMoneyBoldText(std::optional<int> textSize) {
    ThemeTextStyle style;
    style.size = textSize.value_or(16);
    style.weight = 700;
    return style;
}

CornerRadii buildOptionBg(double corner) { return {corner, corner, corner, corner}; }
CornerRadii buildOptionBgTop() { return {8, 8, 0, 0}; }
CornerRadii buildOptionBgBottom() { return {0, 0, 8, 8}; }
CornerRadii buildOptionBgLeft() { return {8, 0, 8, 0}; }
CornerRadii buildOptionBgRight() { return {0, 8, 0, 8}; }

QColor getBillColor(int billType, bool isDark, const QColor& bodyTextColor, std::optional<bool> moneyColorFlag) {
    // The flag swaps red and green only; the other cases ignore it. In the light theme type 0
    // gives 0xFFEB595E with the flag on and 0xFF25B87A with it off, and type 1 the reverse.
    const bool on = moneyColorFlag ? *moneyColorFlag : UserApiConfigs::getMoneyColorFlag();
    const QRgb red = isDark ? 0xFF99393D : 0xFFEB595E;
    const QRgb green = isDark ? 0xFF1A8256 : 0xFF25B87A;
    switch (billType) {
    case 0:
    case 7:
    case 10: return QColor::fromRgba(on ? red : green);
    case 1:
    case 6:
    case 11: return QColor::fromRgba(on ? green : red);
    case 5:
    case 21:
    case 22: return QColor::fromRgba(isDark ? 0xFF2B71C2 : 0xFF3792FA);
    case 20: return QColor::fromRgba(isDark ? 0xFF757575 : 0xFF9E9E9E);
    default: return bodyTextColor;
    }
}

std::optional<QString> colorToHex(const std::optional<QColor>& color) {
    if (!color || !color->isValid()) return std::nullopt;
    const QRgb rgba = color->rgba();
    // The mask drops the alpha and the width of 6 keeps leading zeros: 0xFF00000A becomes
    // "00000a". Black at alpha 0x80 takes the other return and becomes "80000000".
    if (qAlpha(rgba) == 0xFF) return QStringLiteral("%1").arg(rgba & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QStringLiteral("%1").arg(rgba, 8, 16, QLatin1Char('0'));
}

std::optional<QColor> hexToColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString digits = *text;
    digits.remove(QLatin1Char('#'));
    // "#3792FA" becomes "FF3792FA" here. Past this point there are exactly eight characters, so
    // the value fits a 32-bit uint.
    if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
    else if (digits.size() != 8) return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgba(value);
}

QString beautyValue(double value) {
    if (value == 0) return QStringLiteral("0.00");
    // The unit is chosen without the sign, but the signed value is divided: -2500000 is formatted
    // as -2.5 with M, 1000 as 1 with K, and 999 as it is.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1000000)
        return date_utils::formatMoney(value / 1000000, -1, QString(), 2, true) + QLatin1Char('M');
    if (magnitude >= 1000) return date_utils::formatMoney(value / 1000, -1, QString(), 2, true) + QLatin1Char('K');
    return date_utils::formatMoney(value, -1, QString(), 2, true);
}

QList<QLineF> lineThroughSegments(const QString& text, const QFont& font, double width, double height) {
    const QFontMetricsF metrics(font);
    const double whole = metrics.horizontalAdvance(text);
    if (whole <= width) return {QLineF(0, height / 2, whole, height / 2)};
    // Drop one character at a time from the end until the beginning fits.
    qsizetype fits = text.size();
    while (fits > 0 && metrics.horizontalAdvance(text.left(fits)) > width) --fits;
    // If not even the first character fits, the first line has no length and the second spans the
    // whole text. A height of 40 puts the lines at 10 and 30.
    const double first = metrics.horizontalAdvance(text.left(fits));
    const double rest = metrics.horizontalAdvance(text.mid(fits));
    return {QLineF(0, height / 4, first, height / 4), QLineF(0, height * 3 / 4, rest, height * 3 / 4)};
}

}  // namespace base
