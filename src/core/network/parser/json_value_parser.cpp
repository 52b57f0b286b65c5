#include "core/network/parser/json_value_parser.h"

#include "bean/json_utils.h"

std::optional<nlohmann::ordered_json> JsonValueParser::parseFromJson(const nlohmann::ordered_json& data) {
    const auto& v = json_utils::member(parser_detail::dataMap(data), "v");
    if (v.is_null()) return std::nullopt;
    // An empty map may arrive as an empty list.
    if (v.is_array() && v.empty()) return nlohmann::ordered_json::object();
    json_utils::requireMap(v, "v");
    return v;
}
