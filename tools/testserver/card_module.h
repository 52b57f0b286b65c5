#pragma once

#include "endpoint_module.h"

// The card module: the user's list of cards.
//   usercard/mycards  "uid" -> {"list"}
//   usercard/submit   "uid", "v" card -> the card (a new one gets an id)
//   usercard/delete   "uid", "did" -> the removed card
//   usercard/reorder  "uid", "v" ids
class CardModule final : public EndpointModule {
public:
    explicit CardModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
