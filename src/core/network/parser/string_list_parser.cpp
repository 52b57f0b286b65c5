/*
 * Converts one list element to a QString without coercion: the number 5 throws instead of becoming
 * a text.
 */
#include "core/network/parser/string_list_parser.h"

#include "bean/json_utils.h"

using json_utils::JsonReadError;

std::optional<QString> StringListParser::parseItem(const nlohmann::ordered_json& item) {
    if (item.is_null()) return std::nullopt;
    if (!item.is_string()) {
        throw JsonReadError(QStringLiteral("list"),
                            QStringLiteral("expected a text, got %1").arg(QString::fromLatin1(item.type_name())));
    }
    // get_ref needs the string check above, as it throws on another type.
    return QString::fromStdString(item.get_ref<const std::string&>());
}
