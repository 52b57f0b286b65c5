#pragma once

#include <variant>

#include "core/network/parser/abs_parser.h"

// The parser of requests whose reply data nobody reads.
class EmptyParser : public AbsParser<std::monostate> {
public:
    std::optional<std::monostate> parseFromJson(const nlohmann::ordered_json&) override { return std::nullopt; }
};
