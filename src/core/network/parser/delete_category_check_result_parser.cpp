/*
 * Reads the two server counts and leaves pending at 0. Null or list data fails, so it cannot pass
 * for a category without uses.
 */
#include "core/network/parser/delete_category_check_result_parser.h"

#include "bean/json_utils.h"

std::optional<DeleteCategoryCheckResult> DeleteCategoryCheckResultParser::parseFromJson(
    const nlohmann::ordered_json& data) {
    if (!data.is_object()) parser_detail::missing("category delete check");
    DeleteCategoryCheckResult result;
    result.count = json_utils::int32Or(data, "count", 0);
    result.other = json_utils::int32Or(data, "other", 0);
    return result;
}
