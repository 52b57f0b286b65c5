#pragma once

#include "utils/text_input_formatter.h"

// The input rule of amount fields (ZTMoneyFormatter::checkTyped): at most
// `decimal` fraction digits after the locale's decimal separator, one
// separator, no leading separator, no leading "00", group separators only
// where they group thousands, nothing but the digits 0-9 and the separators
// after an optional leading "-". A lone "-" is accepted and a lone separator
// becomes "0" and the separator. A refused edit keeps the old value.
class PrecisionLimitFormatter final : public TextInputFormatter {
public:
    explicit PrecisionLimitFormatter(int decimal) : _decimal(decimal) {}
    int decimal() const { return _decimal; }
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    int _decimal;
};

// Writes every typed mark as the locale's own separator
// (ZTMoneyFormatter::normalizeTyped): where the comma is the decimal mark and
// the point groups nothing (fr_FR), a typed point becomes the comma; where
// the point groups thousands (de_DE), it stays a group mark; any blank
// becomes the locale's blank group mark, either apostrophe its apostrophe.
class DecimalPointFormatter final : public TextInputFormatter {
public:
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;
};
