#pragma once

#include "endpoint_module.h"

// The currency module: a fixed table of currencies with their rates in
// Chinese yuan.
//   currency/listv2  "uid" -> {"list"}
class CurrencyModule final : public EndpointModule {
public:
    explicit CurrencyModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
