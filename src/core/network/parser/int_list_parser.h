#pragma once

#include <QtGlobal>

#include "core/network/parser/abs_list_parser.h"

// The numbers of data["list"] as integers; fractions are cut toward zero.
// Null elements and numbers outside the 64-bit range are left out.
class IntListParser : public AbsListParser<qint64> {
public:
    std::optional<qint64> parseItem(const nlohmann::ordered_json& item) override;
};
