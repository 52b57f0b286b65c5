#pragma once

#include "module.h"

class ServerState;

// The outside crash-report service, not signed like the API:
//   POST logs?Api-Version=1.0.0  headers "app-secret" (the application
//        token), "install-id", "Content-Type: application/json"; body
//        {"logs": [log, ...]}, each log an object with a "type" and an "id"
//        -> 200 {"status": "Success"}
// A wrong or missing token gets 401, a missing install id, version or a body
// of another shape 400, each {"status": "Failure", "message": ...}. The last
// 200 logs are kept, with the install id they came with.
class CrashServiceModule final : public Module {
public:
    static constexpr int kKeptLogs = 200;

    CrashServiceModule(ServerState& state, QString appSecret);

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

private:
    ServerState& _state;
    QString _appSecret;
};
