#pragma once

// What one pull gave: the records received and whether it failed.
struct PullResult {
    int count = 0;
    bool failed = false;

    static PullResult success(int count) { return PullResult{count, false}; }
    static PullResult fail() { return PullResult{0, true}; }
};
