#pragma once

#include "endpoint_module.h"

// The bill module's refunds (the push is the sync module's):
//   bill/refund2  "uid", "did" refunded bill, "v" {"money", "time", "images",
//                 ...} -> {"list": [the refund bill, type 20]}
class BillModule final : public EndpointModule {
public:
    explicit BillModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
