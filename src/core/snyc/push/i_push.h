#pragma once

#include <qcoro/qcorotask.h>

// A pusher: sends what waits locally and gives the number of records sent.
class IPush {
public:
    virtual ~IPush() = default;
    virtual QCoro::Task<int> start() = 0;
    virtual void stop() = 0;
};
