#pragma once

#include "utils/text_input_formatter.h"

// The input rule of amount fields: at most `decimal` fraction digits after
// the locale's decimal separator (read from ZTMoneyFormatter), one separator,
// no leading separator, no leading "00", and nothing but the digits 0-9 and
// the separator after an optional leading "-". A lone "-" is accepted and a lone
// separator becomes "0" and the separator. A refused edit keeps the old value.
class PrecisionLimitFormatter final : public TextInputFormatter {
public:
    explicit PrecisionLimitFormatter(int decimal) : _decimal(decimal) {}
    int decimal() const { return _decimal; }
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    int _decimal;
};

// Where the locale's decimal separator (read from ZTMoneyFormatter) is not
// the point, every point of an edit becomes that separator: a point can only
// be meant as the decimal mark in an amount field, which takes no grouping.
class DecimalPointFormatter final : public TextInputFormatter {
public:
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;
};
