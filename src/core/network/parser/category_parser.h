#pragma once

#include "bean/category.h"
#include "core/network/parser/abs_parser.h"

// The category of a reply's data.
class CategoryParser : public AbsParser<Category> {
public:
    std::optional<Category> parseFromJson(const nlohmann::ordered_json& data) override;
};
