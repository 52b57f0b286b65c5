#include "core/database/wal_checkpointer.h"

#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "utils/logger.h"

struct WalCheckpointer::State {
    QString path;
    int pages;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool wanted = false;
    bool stopping = false;
    Progress progress;
    // Opened on the worker on its first checkpoint and used only there.
    std::unique_ptr<SqliteConnection> connection;
    std::thread worker;

    void run();
    void checkpoint();
};

void WalCheckpointer::State::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return wanted || stopping; });
        if (stopping) break;
        wanted = false;
        progress.running = true;
        lock.unlock();
        checkpoint();
        lock.lock();
        progress.running = false;
    }
    lock.unlock();
    connection.reset();
}

void WalCheckpointer::State::checkpoint() {
    int logFrames = -1;
    int copiedFrames = -1;
    try {
        if (!connection) {
            connection = SqliteConnection::open(path);
            // Reading the journal mode reads the file's header, which tells
            // the new connection that the file has a log to checkpoint.
            SqliteStatement mode(*connection, QStringLiteral("PRAGMA journal_mode"));
            mode.step();
            connection->exec(QStringLiteral("PRAGMA synchronous=FULL"));
        }
        const int rc =
            sqlite3_wal_checkpoint_v2(connection->handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        // Busy: another connection checkpoints right now; the next commit asks again.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw connection->lastError(rc, QStringLiteral("wal_checkpoint"));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The database log could not be copied into %1: %2").arg(path, QString::fromUtf8(e.what())));
        // Opened again for the next try: a connection that failed may stay failed.
        connection.reset();
    }
    std::lock_guard lock(mutex);
    ++progress.checkpoints;
    progress.logFrames = logFrames;
    progress.copiedFrames = copiedFrames;
}

WalCheckpointer::WalCheckpointer(SqliteConnection& connection, int pages)
    : _connection(connection), _state(std::make_unique<State>()) {
    _state->path = connection.path();
    _state->pages = pages;
    _state->worker = std::thread([state = _state.get()] { state->run(); });
    // Replaces SQLite's automatic checkpoint, which is itself a WAL hook.
    sqlite3_wal_hook(connection.handle(), &WalCheckpointer::onCommit, _state.get());
}

WalCheckpointer::~WalCheckpointer() {
    sqlite3_wal_hook(_connection.handle(), nullptr, nullptr);
    {
        std::lock_guard lock(_state->mutex);
        _state->stopping = true;
    }
    _state->wake.notify_one();
    _state->worker.join();
}

int WalCheckpointer::onCommit(void* state, sqlite3*, const char*, int pages) {
    auto* s = static_cast<State*>(state);
    if (pages < s->pages) return SQLITE_OK;
    {
        std::lock_guard lock(s->mutex);
        s->wanted = true;
    }
    s->wake.notify_one();
    return SQLITE_OK;
}

WalCheckpointer::Progress WalCheckpointer::progress() const {
    std::lock_guard lock(_state->mutex);
    return _state->progress;
}
