#pragma once

#include <QString>

// The text and cursor of an input field.
struct TextEditValue {
    QString text;
    int cursor = 0;  // UTF-16 offset of the collapsed cursor

    bool operator==(const TextEditValue&) const = default;
};

// Rewrites or refuses an edit of an input field: given the value before and
// the value the edit would make, returns the value the field keeps.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const = 0;
};

// Keeps the text at most `maxLength` UTF-16 units long: a longer edit is cut
// at the limit, or refused when the field already was at the limit. With
// refuseLonger every longer edit is refused: an amount cut short is another
// amount.
class LengthLimitFormatter final : public TextInputFormatter {
public:
    explicit LengthLimitFormatter(int maxLength, bool refuseLonger = false)
        : _maxLength(maxLength), _refuseLonger(refuseLonger) {}
    int maxLength() const { return _maxLength; }
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    int _maxLength;
    bool _refuseLonger;
};

// Refuses every edit that would put a minus sign into the text.
class NoMinusFormatter final : public TextInputFormatter {
public:
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;
};
