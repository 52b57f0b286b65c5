#pragma once

#include "core/snyc/pull/i_pull.h"

// Pulls the login user's tag groups and tags; a non-empty answer replaces
// the stored ones.
class TagsSyncPullImpl final : public IPull {
public:
    QCoro::Task<PullResult> start() override;
    void stop() override;
    QCoro::Task<PullResult> doSync();

    bool isRunning = false;
};
