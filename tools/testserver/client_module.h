#pragma once

#include "endpoint_module.h"

// The client module, with the home activity:
//   client/init  "v" configuration version, optional "uid", "newinstall" ->
//                {"configs": {"version"}, "userinfo": the user or null,
//                "userconfigs": the user's configuration entries}
//   client/log   "did" log name, optional "v", "json" -> {"enable": 1}; the
//                last 200 reports are kept
//   active/home  "uid" -> no activity (null data)
class ClientModule final : public EndpointModule {
public:
    static constexpr int kConfigVersion = 1;
    static constexpr int kKeptLogs = 200;

    explicit ClientModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
