#pragma once

#include "endpoint_module.h"

// The budget module: budgets by book and period (the period is the filter
// parameters of the request, e.g. {"month": "2024,5"}). The default book
// -1 is each user's own; a shared book's budgets are the book's, read and
// written by its members only (others get 404).
//   budget/list      "uid", "bookid", "flts" -> {"list"}; a month that has
//                    never been saved answers copies of the latest earlier
//                    saved month's budgets (monthly budgets carry over).
//   budget/submitv2  "uid", "bookid", "flts" of one month or year,
//                    "changelist" budgets -> the period's budgets, which are
//                    now exactly those of the list whose "money" is above 0:
//                    a known "budgetid" keeps its id and creation time, any
//                    other gets a new id. A list with a budget of another
//                    period, of a wrong kind, or with two totals or two of
//                    one category is refused whole.
// The period a budget names: type 1 with "year,month", type 2 with "year".
// Empty when the filter names neither.
struct ServerBudgetPeriod {
    int type = 0;
    QString info;
};

class BudgetModule final : public EndpointModule {
public:
    explicit BudgetModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    Json carriedOver(const QString& owner, qint64 book, const ServerBudgetPeriod& period);
};
