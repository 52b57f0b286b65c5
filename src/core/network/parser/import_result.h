#pragma once

#include <QList>
#include <optional>

#include "bean/category.h"
#include "core/network/parser/abs_parser.h"

// What an import made on the server.
class ImportResult {
public:
    std::optional<QList<Category>> cates;  // the categories it created
};

// data["cates"]: the elements that are maps holding "id", read as
// categories; other elements are skipped.
class ImportResultParser : public AbsParser<ImportResult> {
public:
    std::optional<ImportResult> parseFromJson(const nlohmann::ordered_json& data) override;
};
