#include "bean/asset_snapshot.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<AssetSnapshot> AssetSnapshot::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "asset snapshot");
    if (!has(map, "time") || !has(map, "assetid")) return std::nullopt;
    AssetSnapshot s;
    s.dataId = requireText(map, "dataid");
    s.userId = requireText(map, "userid");
    s.assetId = requireInt(map, "assetid");
    s.time = requireInt(map, "time");
    s.value = requireNumber(map, "value");
    if (auto asset = string_to_map(member(map, "asset"))) s.asset = Asset::fromJson(*asset);
    return s;
}

Json AssetSnapshot::toJson() const {
    Json j = Json::object();
    j["dataid"] = fromQString(dataId);
    j["userid"] = fromQString(userId);
    j["assetid"] = assetId;
    j["time"] = time;
    j["value"] = value;
    return j;
}

std::optional<AssetSnapshot> AssetLineListParser::parseItem(const Json& item) {
    return AssetSnapshot::fromJson(item);
}
