#pragma once

#include "endpoint_module.h"

// The common module's upload tokens:
//   common/uploadtoken  "uid", "dt" purpose (1, 2 or 3), "location" ->
//                       {"v": a token for one upload}
// Issued tokens are kept (module "common", key "uploadtoken/" + token), so
// that the storage can tell them.
class CommonModule final : public EndpointModule {
public:
    explicit CommonModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
