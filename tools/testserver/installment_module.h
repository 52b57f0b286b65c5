#pragma once

#include "endpoint_module.h"

// The installment module: the user's installment plans.
//   installment/list    "uid", "flts" {"sort"} -> {"list"}
//   installment/submit  "uid", "v" plan -> {"install", "bills": []}
//   installment/config  "uid", "did", "v" {"incount", "feeincount"} (1 or 0)
//                       -> {"install", "bills": []}
//   installment/prepay  "uid", "v" prepayment (with the plan's "id") ->
//                       {"install", "bills": []}
//   installment/delete  "uid", "did"
class InstallmentModule final : public EndpointModule {
public:
    explicit InstallmentModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
