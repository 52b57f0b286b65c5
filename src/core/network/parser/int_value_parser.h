#pragma once

#include <QtGlobal>

#include "core/network/parser/abs_parser.h"

// data["v"] as an integer: 0 when "data" has no "v", none when it is null.
class IntValueParser : public AbsParser<qint64> {
public:
    std::optional<qint64> parseFromJson(const nlohmann::ordered_json& data) override;
};
