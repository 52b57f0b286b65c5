#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "bean/i_bean.h"

// One selectable kind of asset; its icon and colour become those of an asset
// made with it.
class AssetType : public IBean {
public:
    std::optional<QString> icon;
    std::optional<QString> name;
    std::optional<int> type;  // 1..5, see Asset
    std::optional<int> stype;
    std::optional<QString> c;  // colour text

    // Missing keys stay none; throws json_utils::JsonReadError when a value
    // has the wrong kind.
    static AssetType fromJson(const nlohmann::ordered_json& map);
    // "icon", "name", "type", "stype", "c", none values as null.
    nlohmann::ordered_json toJson() const override;

    // Display name of an asset type; "--" for unknown types and none.
    static QString getTypeName(std::optional<int> type);
};
