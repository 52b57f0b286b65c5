/*
 * Builds the activity from the data, treating null and an empty list alike.
 */
#include "core/network/parser/home_activity_parser.h"

std::optional<HomeActivity> HomeActivityParser::parseFromJson(const nlohmann::ordered_json& data) {
    return HomeActivity::fromJson(parser_detail::dataMap(data));
}
