#pragma once

#include "endpoint_module.h"

class SyncModule;

// The reimbursement module. Every bill it makes or changes goes into the
// bill store of the sync module, so the next pull brings it, and the asset
// balances follow those bills.
//   baoxiao/baoxiao        "uid", "v" {bill id: {"money"} or {"curr"}},
//                          "bxtime", optional "remark", "tags", "images",
//                          "did" receiving asset -> {"asset": that asset or
//                          null, "bills": one reimbursement received (type
//                          21, "bxsid" its source, one pack id for the run)
//                          per bill of "v", then those bills with the new
//                          ones added to their "bxs"}
//   baoxiao/cancelbaoxiao  "uid", "v" bill ids -> {"list": those ids}; every
//                          reimbursement received of those bills is removed
//                          and their "bxs" cleared
//   baoxiao/upgradev2      "uid" -> {"v": 1}; legacy reimbursed bills
//                          ("baoxiaoed" 1) get a reimbursement received each
class BaoxiaoModule final : public EndpointModule {
public:
    BaoxiaoModule(ServerState& state, SyncModule* bills);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;

private:
    ServerReply _reimburse(const QString& uid, const ServerRequest& request);
    ServerReply _cancel(const QString& uid, const ServerRequest& request);
    ServerReply _upgrade(const QString& uid);

    SyncModule* _bills;
};
