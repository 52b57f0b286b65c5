#pragma once

#include "bean/user.h"
#include "core/network/parser/abs_parser.h"

// The user of a reply's data (the account endpoints set the data key
// "user", so a data object that holds "user" is read from it).
class UserParser : public AbsParser<User> {
public:
    std::optional<User> parseFromJson(const nlohmann::ordered_json& data) override;
};
