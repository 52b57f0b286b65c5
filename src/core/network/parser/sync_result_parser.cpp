/*
 * Reads sync data from a reply that may or may not wrap it.
 */
#include "core/network/parser/sync_result_parser.h"

#include "bean/json_utils.h"

std::optional<SyncDataAll> SyncResultParser::parseFromJson(const nlohmann::ordered_json& data) {
    const auto& map = parser_detail::dataMap(data);
    if (map.is_null()) return std::nullopt;
    // A null member falls back to the outer map like an absent one; a non-null value must be a
    // map.
    const auto& inner = json_utils::member(map, "sync_result");
    if (!inner.is_null()) {
        json_utils::requireMap(inner, "sync_result");
        return SyncDataAll::fromJson(inner);
    }
    return SyncDataAll::fromJson(map);
}
