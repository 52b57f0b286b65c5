#pragma once

#include <QString>

#include "core/network/parser/abs_parser.h"

// data["v"] as a text; none when "data" has no "v" or it is null.
class StringValueParser : public AbsParser<QString> {
public:
    std::optional<QString> parseFromJson(const nlohmann::ordered_json& data) override;
};
