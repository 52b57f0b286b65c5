/*
 * Reads banks from the server list and writes them as table rows; only the name is required.
 */
#include "bean/bank.h"

#include "bean/json_utils.h"

using namespace json_utils;

Bank Bank::fromJson(const Json& map) {
    requireMap(map, "bank");
    Bank b;
    b.icon = optText(map, "icon");
    b.name = requireText(map, "name");
    b.c = optText(map, "c");
    b.name2 = optText(map, "name2");
    b.name3 = optText(map, "name3");
    b.type = optText(map, "type").value_or(QString());
    return b;
}

Json Bank::toJson() const {
    Json j = Json::object();
    j["icon"] = nullable(icon);
    j["name"] = fromQString(name);
    j["c"] = nullable(c);
    j["name2"] = nullable(name2);
    j["name3"] = nullable(name3);
    // The kind is written as "type2" although fromJson reads "type", so this map does not give the
    // kind back to fromJson.
    j["type2"] = fromQString(type);
    return j;
}

std::optional<Bank> BankListParser::parseItem(const Json& item) { return Bank::fromJson(item); }
