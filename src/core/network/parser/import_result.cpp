/*
 * Collects the categories of an import reply, converting the elements of its list one at a time.
 */
#include "core/network/parser/import_result.h"

#include "bean/json_utils.h"

using json_utils::Json;

std::optional<ImportResult> ImportResultParser::parseFromJson(const Json& data) {
    ImportResult result;
    const Json& map = parser_detail::dataMap(data);
    if (!json_utils::has(map, "cates")) return result;
    const Json& list = json_utils::member(map, "cates");
    QList<Category> cates;
    // A null list skips the loop and still yields an empty list, whereas an absent key leaves
    // cates none.
    if (!list.is_null()) {
        parser_detail::forEachItem(list, "cates", [&](const Json& item) {
            if (!item.is_object() || item.empty() || !item.contains("id")) return;
            if (auto c = Category::fromJson(item)) cates.append(std::move(*c));
        });
    }
    result.cates = std::move(cates);
    return result;
}
