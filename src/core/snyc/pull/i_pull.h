#pragma once

#include <qcoro/qcorotask.h>

#include "core/snyc/pull/pull_result.h"

// A puller: fetches what changed on the server and stores it.
class IPull {
public:
    virtual ~IPull() = default;
    virtual QCoro::Task<PullResult> start() = 0;
    virtual void stop() = 0;
};
