#pragma once

#include "endpoint_module.h"

class SyncModule;

// The bill module's refunds (the push is the sync module's). The refund and
// the refunded bill go into the sync module's bill store, so the next pull
// brings them, and the asset balances follow the refund:
//   bill/refund2  "uid", "did" refunded bill (spending or reimbursable),
//                 "v" {"money" > 0, "time", optional "billid" (the refund
//                 edited), "assetid", "remark", "images", "currency",
//                 "tags"} -> {"list": [the refunded bill with the refund in
//                 its "rfds", the refund bill (type 20, "refundsid")]}
class BillModule final : public EndpointModule {
public:
    BillModule(ServerState& state, SyncModule* bills);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    SyncModule* _bills;
};
