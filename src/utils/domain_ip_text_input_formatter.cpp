#include "utils/domain_ip_text_input_formatter.h"

DomainIPTextInputFormatter::DomainIPTextInputFormatter()
    : _domain(QStringLiteral("^([a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}$")),
      _ipv4(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$")) {}

bool DomainIPTextInputFormatter::checkValue(const QString& text) const {
    if (text.isEmpty()) return false;
    if (_domain.match(text).hasMatch()) return true;
    const QRegularExpressionMatch ip = _ipv4.match(text);
    if (!ip.hasMatch()) return false;
    for (int i = 1; i <= 4; ++i) {
        if (ip.captured(i).toInt() > 255) return false;
    }
    return true;
}

TextEditValue DomainIPTextInputFormatter::formatEditUpdate(const TextEditValue& oldValue,
                                                           const TextEditValue& newValue) const {
    if (newValue.text.isEmpty() || checkValue(newValue.text)) return newValue;
    return oldValue;
}
