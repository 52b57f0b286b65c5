/*
 * Reads a saved asset, which the reply must hold, and a bill, which it may lack.
 */
#include "core/network/parser/submit_asset_wrapper.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<SubmitAssetWrapper> SubmitAssetParser::parseFromJson(const Json& data) {
    const Json& map = parser_detail::dataMap(data);
    SubmitAssetWrapper result;
    result.asset = Asset::fromJson(member(map, "asset"));
    // This check runs before the bill is read, so a missing asset is reported first.
    if (!result.asset) parser_detail::missing("asset");
    if (has(map, "bill")) result.bindBill = Bill::fromJson(member(map, "bill"));
    return result;
}
