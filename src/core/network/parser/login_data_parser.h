#pragma once

#include "core/network/parser/abs_parser.h"
#include "core/network/parser/login_data.h"

// data["user"] and data["token"], each none when absent.
class LoginDataParser : public AbsParser<LoginData> {
public:
    std::optional<LoginData> parseFromJson(const nlohmann::ordered_json& data) override;
};
