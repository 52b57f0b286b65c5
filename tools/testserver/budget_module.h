#pragma once

#include "endpoint_module.h"

// The budget module: budgets by user, book and period (the period is the
// filter parameters of the request, e.g. {"month": "2024,5"}).
//   budget/list      "uid", "bookid", "flts" -> {"list"}
//   budget/submitv2  "uid", "bookid", "flts", "changelist" budgets -> the
//                    period's budgets after the change: a budget with a
//                    known "budgetid" is replaced, a new one gets an id, one
//                    with "money" below 0 is removed
class BudgetModule final : public EndpointModule {
public:
    explicit BudgetModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
