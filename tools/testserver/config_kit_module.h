#pragma once

#include <nlohmann/json.hpp>

#include "module.h"

class ServerState;

// The remote configuration document, not signed like the API:
//   GET zt.json  -> the document (HTTP 200, JSON)
// The document is the stored one (POST /__control/configkit replaces it),
// else the default: a day's fetch interval and nothing else, so the client
// keeps its hosts and shows no notice or offer.
class ConfigKitModule final : public Module {
public:
    static constexpr qint64 kDefaultInterval = 86400000;

    explicit ConfigKitModule(ServerState& state);

    QStringList paths() const override;
    ServerReply handle(const ServerRequest& request) override;
    bool signedApi() const override { return false; }

    static nlohmann::ordered_json defaultDocument();
    // Replaces the served document.
    static void setDocument(ServerState& state, const nlohmann::ordered_json& document);

private:
    ServerState& _state;
};
