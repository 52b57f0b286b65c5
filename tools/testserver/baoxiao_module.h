#pragma once

#include "endpoint_module.h"

// The reimbursement module.
//   baoxiao/baoxiao        "uid", "v" {bill id: {"money"} or {"curr"}},
//                          "bxtime", optional "remark", "tags", "images",
//                          "did" receiving asset -> {"asset": that asset or
//                          null, "bills": [the reimbursement bill, type 21]}
//   baoxiao/cancelbaoxiao  "uid", "v" bill ids -> {"list": those ids}
//   baoxiao/upgradev2      "uid" -> {"v": 1}
class BaoxiaoModule final : public EndpointModule {
public:
    explicit BaoxiaoModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
