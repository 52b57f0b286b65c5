#include "utils/precision_limit_formatter.h"

#include "utils/zt_money_formatter.h"

TextEditValue PrecisionLimitFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                        const TextEditValue& newValue) const {
    const QString separator = ZTMoneyFormatter::decimalSeparator();
    const QString& text = newValue.text;
    if (text == QLatin1String("-")) return newValue;
    if (text == separator) {
        const QString zero = QStringLiteral("0") + separator;
        return TextEditValue{zero, int(zero.size())};
    }
    const QString body = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (body.isEmpty()) return TextEditValue{};
    // Digits, group marks where they group thousands and one decimal mark:
    // no letters, so no "nan", "inf" or exponent can be typed into an amount.
    if (ZTMoneyFormatter::checkTyped(text, _decimal) == ZTMoneyFormatter::TypedState::Refused) return oldValue;
    return newValue;
}

TextEditValue DecimalPointFormatter::formatEditUpdate(const TextEditValue&, const TextEditValue& newValue) const {
    TextEditValue mapped = newValue;
    mapped.text = ZTMoneyFormatter::normalizeTyped(newValue.text);
    if (mapped.text == newValue.text) return newValue;
    // The cursor stays after the same character when a separator is longer
    // than the mark typed for it.
    mapped.cursor = int(ZTMoneyFormatter::normalizeTyped(newValue.text.left(newValue.cursor)).size());
    return mapped;
}
