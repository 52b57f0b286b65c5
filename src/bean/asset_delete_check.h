#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "core/network/parser/abs_parser.h"

// How many installment plans and repeat tasks still use an asset the user
// wants to delete.
struct AssetDeleteCheck {
    int installcount = 0;
    int repeatcount = 0;

    // Null gives 0 and 0; absent or null counts are 0. Throws
    // json_utils::JsonReadError when a count is not an integer.
    static AssetDeleteCheck fromJson(const nlohmann::ordered_json& map);
};

class AssetDeleteCheckParser : public AbsParser<AssetDeleteCheck> {
public:
    std::optional<AssetDeleteCheck> parseFromJson(const nlohmann::ordered_json& data) override;
};
