#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/network/parser/abs_list_parser.h"

// One source of import files (another bookkeeping platform).
class ImportPlatform {
public:
    std::optional<QString> name;
    std::optional<QString> icon;
    std::optional<qint64> id;  // sent with an import file
};

// The platforms of data["list"]: "name", "icon" and "id" of each element,
// each none when absent.
class ImportPlatformListParser : public AbsListParser<ImportPlatform> {
public:
    std::optional<ImportPlatform> parseItem(const nlohmann::ordered_json& item) override;
};
