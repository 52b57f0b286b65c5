#pragma once

#include "endpoint_module.h"

// The user module: the configuration entries the server keeps for a user
// and the profile's name and avatar.
//   user/updateconfig  "uid", "v" entries -> merged into the user's entries
//   user/update        "uid", "v" {"name", "avatar"} -> the profile changes
class UserModule final : public EndpointModule {
public:
    explicit UserModule(ServerState& state);

    // The user's configuration entries, an object.
    static Json configs(const ServerState& state, const QString& uid);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
