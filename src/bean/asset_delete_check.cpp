/*
 * Turns a server reply into the two counts, with AssetDeleteCheckParser handing the reply's data
 * map to AssetDeleteCheck::fromJson, where null is answered before the map check can reject it.
 */
#include "bean/asset_delete_check.h"

#include "bean/json_utils.h"

using namespace json_utils;

AssetDeleteCheck AssetDeleteCheck::fromJson(const Json& map) {
    AssetDeleteCheck c;
    if (map.is_null()) return c;
    requireMap(map, "asset delete check");
    c.installcount = int32Or(map, "installcount", 0);
    c.repeatcount = int32Or(map, "repeatcount", 0);
    return c;
}

std::optional<AssetDeleteCheck> AssetDeleteCheckParser::parseFromJson(const Json& data) {
    return AssetDeleteCheck::fromJson(parser_detail::dataMap(data));
}
