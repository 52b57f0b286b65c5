/*
 * Reads one integer from the data map, keeping an absent key apart from a null.
 */
#include "core/network/parser/int_value_parser.h"

#include "bean/json_utils.h"

std::optional<qint64> IntValueParser::parseFromJson(const nlohmann::ordered_json& data) {
    const auto& map = parser_detail::dataMap(data);
    if (!json_utils::has(map, "v")) return 0;
    return json_utils::optInt(map, "v");
}
