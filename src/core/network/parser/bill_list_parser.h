/*
 * Supplies the element reader that makes the shared list parser produce bills.
 */
#pragma once

#include "bean/bill.h"
#include "core/network/parser/abs_list_parser.h"

class BillListParser : public AbsListParser<Bill> {
public:
    std::optional<Bill> parseItem(const nlohmann::ordered_json& item) override;
};
