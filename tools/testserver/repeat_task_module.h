#pragma once

#include "endpoint_module.h"

// The repeat-task module: the user's recurring bills.
//   repeat_task/submit  "uid", "v" task -> {"task", "bills": []}
//   repeat_task/toggle  "uid", "did": paused (status 2) <-> running (1) ->
//                       {"task", "bills": []}
//   repeat_task/delete  "uid", "did"
//   repeat_task/list    "uid", "page", "flts" {"sort"} -> {"list"}
class RepeatTaskModule final : public EndpointModule {
public:
    explicit RepeatTaskModule(ServerState& state);

protected:
    ServerReply answer(const QString& path, const ServerRequest& request) override;
};
