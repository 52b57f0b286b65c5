/*
 * Reads and writes entries of the icon catalog, where headings and icons share one record type.
 */
#include "bean/category_icon.h"

#include "bean/json_utils.h"

using namespace json_utils;

std::optional<CategoryIcon> CategoryIcon::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "icon");
    CategoryIcon c;
    c.groupName = optText(map, "group");
    if (!c.groupName) c.groupName = optText(map, "groupname");
    c.name = optText(map, "name");
    c.icon = optText(map, "icon");
    return c;
}

Json CategoryIcon::toJson() const {
    Json j = Json::object();
    j["icon"] = nullable(icon);
    // Written as "groupname" even if it was read from "group"; fromJson() accepts both, so the
    // name survives a round trip.
    if (groupName) j["groupname"] = fromQString(*groupName);
    if (name) j["name"] = fromQString(*name);
    return j;
}

// An empty group name does not make a heading.
bool CategoryIcon::isGroup() const { return groupName && !groupName->isEmpty(); }

std::optional<CategoryIcon> CateIconListParser::parseItem(const Json& item) { return CategoryIcon::fromJson(item); }
