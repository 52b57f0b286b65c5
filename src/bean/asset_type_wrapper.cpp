/*
 * Reads and writes entries of the asset-type list, nesting an AssetType that may arrive as a map
 * or as text.
 */
#include "bean/asset_type_wrapper.h"

#include "bean/json_utils.h"

using namespace json_utils;

AssetTypeWrapper AssetTypeWrapper::fromJson(const Json& map) {
    requireMap(map, "asset type entry");
    AssetTypeWrapper w;
    w.name = optText(map, "name");
    if (auto t = string_to_map(member(map, "type"))) w.type = AssetType::fromJson(*t);
    return w;
}

Json AssetTypeWrapper::toJson() const {
    Json j = Json::object();
    j["name"] = nullable(name);
    // A group title has no type, so a null pointer is passed instead of dereferencing none.
    j["type"] = convert_to_json(type ? &*type : nullptr, true);
    return j;
}

std::optional<AssetTypeWrapper> AssetTypeWrapperListParser::parseItem(const Json& item) {
    return AssetTypeWrapper::fromJson(item);
}
