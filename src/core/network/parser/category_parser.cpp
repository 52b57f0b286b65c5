/*
 * Reads the data itself as the category and fails when none results, so success carries a record.
 */
#include "core/network/parser/category_parser.h"

std::optional<Category> CategoryParser::parseFromJson(const nlohmann::ordered_json& data) {
    auto category = Category::fromJson(parser_detail::dataMap(data));
    if (!category) parser_detail::missing("category");
    return category;
}
