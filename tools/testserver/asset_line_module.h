#pragma once

#include "endpoint_module.h"

// The asset-line module: the monthly snapshots of the user's assets, by
// their "dataid".
//   assetline/list    "uid" -> {"list"}
//   assetline/init    "uid" -> {"v": the time (seconds) asset records start
//                     from, fixed at the first call}
//   assetline/submit  "uid", "v" snapshots -> {"list": the saved ones}; only
//                     snapshots of the user's assets whose "dataid" is the
//                     asset id and the yyyyMMdd of a month's last day are kept
//   assetline/reset   "uid", "v" snapshot ids: removes them
class AssetLineModule final : public EndpointModule {
public:
    explicit AssetLineModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
