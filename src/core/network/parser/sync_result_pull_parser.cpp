#include "core/network/parser/sync_result_pull_parser.h"

std::optional<SyncResultPull> SyncResultPullParser::parseFromJson(const nlohmann::ordered_json& data) {
    const nlohmann::ordered_json& map = parser_detail::dataMap(data);
    if (map.is_null()) return std::nullopt;
    return SyncResultPull::fromJson(map);
}
