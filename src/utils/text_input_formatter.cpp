/*
 * Applies length and sign limits to an edit by returning the new value, the old one or a shortened
 * copy.
 */
#include "utils/text_input_formatter.h"

#include <algorithm>

TextEditValue LengthLimitFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                     const TextEditValue& newValue) const {
    // A negative limit means no limit.
    if (_maxLength < 0 || newValue.text.size() <= _maxLength) return newValue;
    if (_refuseLonger || oldValue.text.size() == _maxLength) return oldValue;
    TextEditValue cut{newValue.text.left(_maxLength), 0};
    // The new cursor may lie beyond the cut, so it is pulled back to the end.
    cut.cursor = std::clamp(newValue.cursor, 0, int(cut.text.size()));
    return cut;
}

TextEditValue NoMinusFormatter::formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const {
    return newValue.text.contains(QLatin1Char('-')) ? oldValue : newValue;
}
