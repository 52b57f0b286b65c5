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

    // Digits and the separator only: no letters, so no "nan", "inf" or
    // exponent can be typed into an amount.
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i).isDigit() && body.at(i).unicode() < 0x80) continue;
        if (QStringView(body).mid(i).startsWith(separator)) {
            i += separator.size() - 1;
            continue;
        }
        return oldValue;
    }
    const qsizetype at = body.indexOf(separator);
    if (at >= 0) {
        if (at == 0) return oldValue;
        if (body.indexOf(separator, at + separator.size()) >= 0) return oldValue;
        if (body.size() - at - separator.size() > _decimal) return oldValue;
    }
    if (body.startsWith(QLatin1String("00"))) return oldValue;
    return newValue;
}

TextEditValue DecimalPointFormatter::formatEditUpdate(const TextEditValue&, const TextEditValue& newValue) const {
    const QString separator = ZTMoneyFormatter::decimalSeparator();
    if (separator == QLatin1String(".") || !newValue.text.contains(QLatin1Char('.'))) return newValue;
    TextEditValue mapped = newValue;
    // Count the points before the cursor, so it stays after the same digit
    // when the separator is longer than one character.
    const int before = int(QStringView(newValue.text).left(newValue.cursor).count(QLatin1Char('.')));
    mapped.text.replace(QLatin1Char('.'), separator);
    mapped.cursor = newValue.cursor + before * int(separator.size() - 1);
    return mapped;
}
