/*
 * Reads a template from a JSON map and writes it back under the same keys, with null for absent
 * values.
 */
#include "bean/book_type.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<BookType> BookType::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "book type");
    // Tested before any other field is read, so a map without "type" is skipped even when its
    // other values have the wrong kind.
    if (!has(map, "type")) return std::nullopt;
    BookType t;
    t.type = optInt32(map, "type");
    t.name = optText(map, "name");
    t.desc = optText(map, "desc");
    t.icon = optText(map, "icon");
    t.range = optText(map, "range");
    return t;
}

Json BookType::toJson() const {
    Json j = Json::object();
    j["type"] = nullable(type);
    j["name"] = nullable(name);
    j["desc"] = nullable(desc);
    j["icon"] = nullable(icon);
    j["range"] = nullable(range);
    return j;
}
