/*
 * Converts currencies between JSON maps and records; toString() gives the same map as text.
 */
#include "bean/currency.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"

using namespace json_utils;

std::optional<Currency> Currency::fromJson(const Json& map) {
    if (map.is_null()) return std::nullopt;
    requireMap(map, "currency");
    // An empty map means no currency; without this check the required texts below would make it an
    // error.
    if (map.empty()) return std::nullopt;
    Currency c;
    c.symbol = requireText(map, "symbol");
    c.name = requireText(map, "name");
    c.sign = requireText(map, "sign");
    // Read leniently with 0 as the fallback, unlike the three texts above, which must be present.
    c.iscommon = int(BillExtra::parseAsInt(member(map, "iscommon"), 0));
    c.type = int(BillExtra::parseAsInt(member(map, "type"), 0));
    c.baseprice = BillExtra::parseAsDouble(member(map, "baseprice"), 0);
    c.pricetime = optInt(map, "pricetime");
    c.logo = optText(map, "logo");
    return c;
}

Json Currency::toJson() const {
    Json j = Json::object();
    j["symbol"] = fromQString(symbol);
    j["name"] = fromQString(name);
    j["sign"] = fromQString(sign);
    j["iscommon"] = iscommon;
    j["type"] = type;
    j["baseprice"] = baseprice;
    j["pricetime"] = nullable(pricetime);
    j["logo"] = nullable(logo);
    return j;
}

QString Currency::toString() const { return dumpText(toJson()); }

// Deselecting stores -1, not 0, so it differs from a map without "iscommon", which reads as 0.
void Currency::setSelected(bool selected) { iscommon = selected ? 1 : -1; }

std::optional<Currency> CurrencyListParser::parseItem(const Json& item) { return Currency::fromJson(item); }
