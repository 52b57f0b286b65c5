/*
 * Reads a reimbursement reply, taking the asset and the bills independently of each other.
 */
#include "core/network/parser/baoxiao_result.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<BaoxiaoResult> BaoxiaoResultParser::parseFromJson(const Json& data) {
    const Json& map = parser_detail::dataMap(data);
    if (map.is_null()) return std::nullopt;
    BaoxiaoResult result;
    const Json& asset = member(map, "asset");
    if (!asset.is_null()) {
        requireMap(asset, "asset");
        result.asset = Asset::fromJson(asset);
        // An asset that is present but yields no record fails the whole read, while an absent one
        // just leaves the field empty.
        if (!result.asset) parser_detail::missing("asset");
    }
    if (has(map, "bills")) {
        if (auto bills = parseList<Bill>(member(map, "bills"), &Bill::fromJson, "bills")) result.bills = *bills;
    }
    return result;
}
