#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/asset_type.h"
#include "bean/i_bean.h"
#include "core/network/parser/abs_list_parser.h"

// One entry of the server's asset-type list: a group title (no type) or an
// asset type. Its JSON map is also the row of the local asset-type table.
class AssetTypeWrapper : public IBean {
public:
    std::optional<QString> name;  // group title
    std::optional<AssetType> type;  // none for a group title

    // "type" may be a map or its JSON text. Throws json_utils::JsonReadError
    // when a value has the wrong kind.
    static AssetTypeWrapper fromJson(const nlohmann::ordered_json& map);
    // {"name", "type"} with "type" as JSON text ("null" for a group title).
    nlohmann::ordered_json toJson() const override;
};

// The entries of a reply's data["list"].
class AssetTypeWrapperListParser : public AbsListParser<AssetTypeWrapper> {
public:
    std::optional<AssetTypeWrapper> parseItem(const nlohmann::ordered_json& item) override;
};
