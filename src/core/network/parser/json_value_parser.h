#pragma once

#include "core/network/parser/abs_parser.h"

// data["v"] as a JSON map; none when "data" has no "v" or it is null.
class JsonValueParser : public AbsParser<nlohmann::ordered_json> {
public:
    std::optional<nlohmann::ordered_json> parseFromJson(const nlohmann::ordered_json& data) override;
};
