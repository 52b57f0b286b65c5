/*
 * Reads one optional text from the data map through json_utils::optText.
 */
#include "core/network/parser/string_value_parser.h"

#include "bean/json_utils.h"

std::optional<QString> StringValueParser::parseFromJson(const nlohmann::ordered_json& data) {
    return json_utils::optText(parser_detail::dataMap(data), "v");
}
