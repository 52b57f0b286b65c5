/*
 * Reads one import platform from a list element, giving none for null and throwing on any other
 * non-map.
 */
#include "bean/import_platform.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<ImportPlatform> ImportPlatformListParser::parseItem(const Json& item) {
    if (item.is_null()) return std::nullopt;
    requireMap(item, "platform");
    ImportPlatform p;
    p.name = optText(item, "name");
    p.icon = optText(item, "icon");
    p.id = optInt(item, "id");
    return p;
}
