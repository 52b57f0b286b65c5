/*
 * Turns a bill's currency amounts into a map of short keys and back, one symbol key and one value
 * key for each currency.
 */
#include "bean/currency_extra.h"

#include "bean/bill_extra.h"
#include "bean/json_utils.h"

using namespace json_utils;

std::optional<CurrencyExtra> CurrencyExtra::fromJson(const Json& map) {
    // Null has to be tested before requireMap, so that a bill without currency data reads as none
    // instead of throwing.
    if (map.is_null()) return std::nullopt;
    requireMap(map, "curr");
    CurrencyExtra c;
    c.srcSymbol = optText(map, "ss");
    c.srcValue = BillExtra::parseAsDouble(member(map, "sv"));
    c.targetSymbol = optText(map, "ts");
    c.targetValue = BillExtra::parseAsDouble(member(map, "tv"));
    c.baseSymbol = optText(map, "bs");
    c.baseValue = BillExtra::parseAsDouble(member(map, "bv"));
    return c;
}

Json CurrencyExtra::toJson() const {
    Json j = Json::object();
    // A symbol of none still gets its key.
    j["ss"] = nullable(srcSymbol);
    j["sv"] = srcValue;
    j["ts"] = nullable(targetSymbol);
    j["tv"] = targetValue;
    j["bs"] = nullable(baseSymbol);
    j["bv"] = baseValue;
    return j;
}

QString CurrencyExtra::toString() const { return dumpText(toJson()); }
