/*
 * Reads one element through Bill::fromJson; the base class walks the list.
 */
#include "core/network/parser/bill_list_parser.h"

std::optional<Bill> BillListParser::parseItem(const nlohmann::ordered_json& item) { return Bill::fromJson(item); }
