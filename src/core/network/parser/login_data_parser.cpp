/*
 * Gathers the user and the token of a login reply; either may be none without the result itself
 * being none.
 */
#include "core/network/parser/login_data_parser.h"

#include "bean/json_utils.h"

std::optional<LoginData> LoginDataParser::parseFromJson(const nlohmann::ordered_json& data) {
    const auto& map = parser_detail::dataMap(data);
    LoginData login;
    login.user = User::fromJson(json_utils::member(map, "user"));
    login.token = json_utils::optText(map, "token");
    return login;
}
