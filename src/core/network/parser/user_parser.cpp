/*
 * Reads the reply's user and treats its absence as an error, through parser_detail::missing.
 */
#include "core/network/parser/user_parser.h"

std::optional<User> UserParser::parseFromJson(const nlohmann::ordered_json& data) {
    auto user = User::fromJson(parser_detail::dataMap(data));
    if (!user) parser_detail::missing("user");
    return user;
}
