#pragma once

#include <functional>

// Finds out whether the database file is damaged, and repairs it by putting
// the damaged file aside and starting over with a new one, which the bill
// sync then fills again from the server.
class SqliteMalformedChecker {
public:
    // True only when the file is damaged: SQLite reports it corrupt or not a
    // database, or PRAGMA quick_check finds a fault. Any other failure (a
    // file locked by another process, a missing folder) is logged and gives
    // false. Never throws.
    static bool checkDBMalformed();

    // Stops the sync and forgets its pull times, closes the database, renames
    // the file and its journal files with a ".damaged-<UTC time>" suffix
    // (kept, not deleted), and starts the sync, whose first database access
    // creates a new, empty file. False when the file could not be put aside;
    // the sync is then not started.
    static bool repairDBMalformed();

    // The sync operations the repair runs. The sync registers them.
    struct SyncHooks {
        std::function<void()> reset;
        std::function<void()> startSync;
    };
    static void setSyncHooks(SyncHooks hooks);
};
