#pragma once

#include "endpoint_module.h"

// The asset module: the user's assets (shown 0, finished 1, hidden 2), the
// bank list and the asset types.
//   asset/submit       "uid", "v" asset, optional "extra", "diffparams" ->
//                      {"asset": the stored asset, "bill": null}
//   asset/list         "uid", "status" -> {"list"}
//   asset/listloan     "uid", "t" type or sub-type, "status" -> {"list"}
//   asset/delete       "uid", "did"
//   asset/deletecheck  "uid", "did" -> {"installcount", "repeatcount"}: the
//                      installments and repeat tasks that use it
//   asset/visible      "uid", "did": shown <-> hidden
//   asset/reorder      "uid", "v" ids
//   asset/banklist, asset/typelist -> {"list"}
//   asset/finish       "uid", "did", optional "v" date: finished on the date,
//                      or open again without one
class AssetModule final : public EndpointModule {
public:
    explicit AssetModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
