#include "utils/form_utils.h"

namespace form_utils {

std::optional<QString> validateInput(const std::optional<QString>& value, const std::optional<QString>& emptyMessage,
                                     const QString& tooLongMessage, int maxLength) {
    if (emptyMessage && (!value || value->isEmpty())) return emptyMessage;
    const qsizetype length = value ? value->trimmed().size() : 0;
    if (length == 0) return emptyMessage;
    if (length > maxLength) return tooLongMessage;
    return std::nullopt;
}

}  // namespace form_utils
