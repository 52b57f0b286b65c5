#pragma once

#include "endpoint_module.h"

// The saving-plan module: plans with their deposits.
//   saving/submit         "uid", "mode", "name", "rule", optional "did",
//                         "currency", "remark", "icon", "color" -> the plan
//   saving/list           "uid" -> {"list": plans with their "transactions"}
//   saving/reorder        "uid", "v" plan ids
//   saving/deposit        "uid", "did" plan, "amount", "time", optional
//                         "remark", "billInfo" -> {"transaction", "bill": null}
//   saving/canceldeposit  "uid", "did" deposit
//   saving/delete         "uid", "did", "deleteBills" (1 or 0) -> {"v": 1}
class SavingModule final : public EndpointModule {
public:
    explicit SavingModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
