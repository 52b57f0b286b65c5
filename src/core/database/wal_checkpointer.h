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
// writer nor blocks it. A checkpoint that could not copy everything (a
// reader still needs older pages) is run again after the next commit, so the
// log does not grow without bound: once all of it is copied, the next write
// starts it again from its beginning. Errors are logged, never thrown.
//
// Destroy it before the connection: that unhooks it, waits for a running
// checkpoint and closes the worker's connection, so the connection's own
// close stays the last one and does SQLite's final checkpoint.
class WalCheckpointer {
public:
    static constexpr int kDefaultPages = 1000;

    explicit WalCheckpointer(SqliteConnection& connection, int pages = kDefaultPages);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // What the worker has done so far, for tests and diagnostics.
    struct Progress {
        int checkpoints = 0;   // passive checkpoints run to their end (whole or not)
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
};
