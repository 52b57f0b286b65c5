/*
 * Reads a stored deposit together with its optional bill.
 */
#include "core/network/parser/saving_plan_deposit_result.h"

#include "bean/json_utils.h"

using json_utils::Json;

std::optional<SavingPlanDepositResult> SavingPlanDepositParser::parseFromJson(const Json& data) {
    const Json& map = parser_detail::dataMap(data);
    auto transaction = SavingTransaction::fromJson(json_utils::member(map, "transaction"));
    // The transaction decides the whole result: without one, none is returned and the bill is not
    // even read.
    if (!transaction) return std::nullopt;
    SavingPlanDepositResult result;
    result.transaction = std::move(*transaction);
    result.bill = Bill::fromJson(json_utils::member(map, "bill"));
    return result;
}
