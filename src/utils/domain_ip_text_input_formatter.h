#pragma once

#include <QRegularExpression>

#include "utils/text_input_formatter.h"

// Recognises a host: a name of dotted labels ending in a label of two or
// more letters, or a dotted IPv4 address whose four numbers are 0 to 255.
// As a live formatter it keeps only empty or complete hosts.
class DomainIPTextInputFormatter final : public TextInputFormatter {
public:
    DomainIPTextInputFormatter();
    // False for an empty text.
    bool checkValue(const QString& text) const;
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    QRegularExpression _domain;
    QRegularExpression _ipv4;
};
