#pragma once

#include <QString>
#include <optional>

namespace form_utils {

// The message to show under a form field, or none when the input is fine:
// emptyMessage for a missing, empty or blank value (a blank optional field,
// one without emptyMessage, is fine), tooLongMessage when the trimmed value
// is longer than maxLength UTF-16 units.
std::optional<QString> validateInput(const std::optional<QString>& value, const std::optional<QString>& emptyMessage,
                                     const QString& tooLongMessage, int maxLength);

}  // namespace form_utils
