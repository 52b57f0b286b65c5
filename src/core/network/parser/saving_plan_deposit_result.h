#pragma once

#include <optional>

#include "bean/bill.h"
#include "bean/saving_transaction.h"
#include "core/network/parser/abs_parser.h"

// A deposit as the server stored it, with the bill it made.
class SavingPlanDepositResult {
public:
    SavingTransaction transaction;
    std::optional<Bill> bill;
};

// None unless "data" holds a deposit under "transaction"; the bill from
// data["bill"] when present.
class SavingPlanDepositParser : public AbsParser<SavingPlanDepositResult> {
public:
    std::optional<SavingPlanDepositResult> parseFromJson(const nlohmann::ordered_json& data) override;
};
