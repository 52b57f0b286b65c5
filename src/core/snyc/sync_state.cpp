/*
 * Keeps one sync state for the whole program and notifies listeners on every set, even an
 * unchanged one.
 */
#include "core/snyc/sync_state.h"

void SyncStateProvider::setState(SyncState state) {
    _state = state;
    notifyListeners();
}

SyncStateProvider& syncStateProvider() {
    static SyncStateProvider provider;
    return provider;
}

void refreshSyncStatus(bool flag) { syncStateProvider().setState(SyncState{flag, 0}); }
