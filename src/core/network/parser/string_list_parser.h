#pragma once

#include <QString>

#include "core/network/parser/abs_list_parser.h"

// The texts of data["list"]; null elements are left out.
class StringListParser : public AbsListParser<QString> {
public:
    std::optional<QString> parseItem(const nlohmann::ordered_json& item) override;
};
