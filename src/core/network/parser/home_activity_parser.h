#pragma once

#include "bean/home_activity.h"
#include "core/network/parser/abs_parser.h"

// The home activity of a reply's data; without data, an activity with no
// texts and start and end 0.
class HomeActivityParser : public AbsParser<HomeActivity> {
public:
    std::optional<HomeActivity> parseFromJson(const nlohmann::ordered_json& data) override;
};
