#pragma once

#include <QString>
#include <memory>

class QTimer;
class SqliteConnection;
struct sqlite3;

// Copies the write-ahead log of a database back into its file on a thread of
// its own, so that a commit on the UI thread no longer pays for it.
//
// It takes over the connection's automatic checkpoint (SQLite's WAL hook):
// once a commit leaves the log at `pages` pages or more, the worker runs a
// passive checkpoint on a connection of its own, which never waits for the
// writer nor blocks it. A checkpoint that could not copy everything (a
// reader still needs older pages) is run again after the next commit.
//
// Under commits that follow each other closely a passive checkpoint never
// catches up (the writer appends while it copies), so the log would never
// start again. It is bounded on the writer's own thread, where finishing it
// never makes one of the writer's commits fail as busy:
//   - a commit that leaves the log at `pages` x kHardFactor pages finishes it
//     (RESTART): that commit waits for the copy, and the next write starts
//     the log again from its beginning;
//   - once the writer has paused for `pauseMs` (a timer of the writer's
//     thread, which needs its event loop), what is left is copied and the
//     log file emptied (TRUNCATE); one held up (the worker copies, a reader)
//     waits for the next pause.
// journal_size_limit keeps a log that starts again from staying longer than
// `pages` pages on disk. The log and synchronous=FULL stay as they are.
// Errors are logged, never thrown.
//
// Make and destroy it on the writer's thread, before the connection goes:
// that unhooks it, waits for a running checkpoint and closes the worker's
// connection, so the connection's own close stays the last one and does
// SQLite's final checkpoint.
class WalCheckpointer {
public:
    static constexpr int kDefaultPages = 1000;
    static constexpr int kDefaultPauseMs = 250;
    static constexpr int kHardFactor = 4;

    explicit WalCheckpointer(SqliteConnection& connection, int pages = kDefaultPages, int pauseMs = kDefaultPauseMs);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // What the worker has done so far, for tests and diagnostics.
    struct Progress {
        int checkpoints = 0;   // passive checkpoints run to their end (whole or not)
        int finished = 0;      // checkpoints that completed and started the log again (the writer's)
        int logFrames = -1;    // the log's frames at the last one
        int copiedFrames = -1; // of them, copied into the file
        bool running = false;  // a checkpoint is in progress now
    };
    Progress progress() const;

private:
    struct State;
    static int onCommit(void* state, sqlite3* db, const char* schema, int pages);

    SqliteConnection& _connection;
    std::unique_ptr<State> _state;
    std::unique_ptr<QTimer> _pause;
};
