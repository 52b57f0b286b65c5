#pragma once

#include <QString>
#include <memory>

class SqliteConnection;
struct sqlite3;

// Copies the write-ahead log of a database back into its file on a thread of
// its own, so that a commit on the UI thread no longer pays for it.
//
// It takes over the connection's automatic checkpoint (SQLite's WAL hook):
// once a commit leaves the log at `pages` pages or more, the worker runs a
// passive checkpoint on a connection of its own, which never waits for the
// writer nor blocks it. Under back-to-back commits a passive checkpoint
// never catches up (the writer appends while it copies), so the log is
// bounded in two more ways:
//   - once the writer has paused for `pauseMs`, the worker runs a checkpoint
//     that completes and empties the log file (TRUNCATE);
//   - a log still at `pages` x kHardFactor pages after a passive checkpoint
//     is finished at once (RESTART): the writer waits for that copy, and its
//     next write starts the log again from its beginning.
// The connection's journal_size_limit keeps a log that starts again from
// growing past `pages` pages on disk. The log and synchronous=FULL stay as
// they are. Those finishing checkpoints wait for readers and the writer only
// briefly (kFinishBusyMs): a checkpoint that could not finish is tried again
// later. Errors are logged, never thrown.
//
// Destroy it before the connection: that unhooks it, waits for a running
// checkpoint and closes the worker's connection, so the connection's own
// close stays the last one and does SQLite's final checkpoint.
class WalCheckpointer {
public:
    static constexpr int kDefaultPages = 1000;
    static constexpr int kDefaultPauseMs = 250;
    static constexpr int kHardFactor = 4;
    static constexpr int kFinishBusyMs = 50;

    explicit WalCheckpointer(SqliteConnection& connection, int pages = kDefaultPages, int pauseMs = kDefaultPauseMs);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // What the worker has done so far, for tests and diagnostics.
    struct Progress {
        int checkpoints = 0;   // passive checkpoints run to their end (whole or not)
        int finished = 0;      // checkpoints that completed and started the log again
        int logFrames = -1;    // the log's frames at the last passive one
        int copiedFrames = -1; // of them, copied into the file
        bool running = false;  // a checkpoint is in progress now
    };
    Progress progress() const;

private:
    struct State;
    static int onCommit(void* state, sqlite3* db, const char* schema, int pages);

    SqliteConnection& _connection;
    std::unique_ptr<State> _state;
};
