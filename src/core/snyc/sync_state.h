#pragma once

#include "basics/change_notifier.h"

// Whether a sync runs, and how many bills its pull has received so far.
struct SyncState {
    bool isSyncing = false;
    int count = 0;

    bool operator==(const SyncState&) const = default;
};

// Holds the current SyncState for the views; the state is replaced whole.
class SyncStateProvider final : public ChangeNotifier {
public:
    const SyncState& state() const { return _state; }
    void setState(SyncState state);

private:
    SyncState _state;
};

SyncStateProvider& syncStateProvider();
// Sets the state to (flag, 0).
void refreshSyncStatus(bool flag);
