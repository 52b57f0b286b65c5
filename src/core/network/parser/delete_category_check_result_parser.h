#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "core/network/parser/abs_parser.h"

// What deleting a category would touch: the bills that use it and the
// other records that name it.
struct DeleteCategoryCheckResult {
    int count = 0;
    int other = 0;
    // Not read from the reply: the user's local bills of the category that
    // wait for the push (the server cannot count them yet).
    int pending = 0;
};

// "count" and "other" of the reply's data object (each 0 when absent); a
// reply without a data object fails the read.
class DeleteCategoryCheckResultParser : public AbsParser<DeleteCategoryCheckResult> {
public:
    std::optional<DeleteCategoryCheckResult> parseFromJson(const nlohmann::ordered_json& data) override;
};
