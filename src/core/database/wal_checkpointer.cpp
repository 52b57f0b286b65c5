#include "core/database/wal_checkpointer.h"

#include <QTimer>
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
    // On the writer's thread: fires once the writer has paused.
    QTimer* pause = nullptr;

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
    // A checkpoint that completes and starts the log again, on the writer's
    // own connection; whether it did.
    bool finish(sqlite3* db, int mode);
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

bool WalCheckpointer::State::finish(sqlite3* db, int mode) {
    // Busy: the worker copies right now, or a reader still needs old pages;
    // locked: the connection is inside a transaction. Tried again later.
    const int rc = sqlite3_wal_checkpoint_v2(db, "main", mode, nullptr, nullptr);
    if (rc != SQLITE_OK) return false;
    std::lock_guard lock(mutex);
    ++progress.finished;
    return true;
}

WalCheckpointer::WalCheckpointer(SqliteConnection& connection, int pages, int pauseMs)
    : _connection(connection), _state(std::make_unique<State>()) {
    _state->path = connection.path();
    _state->pages = pages;
    // A log that starts again is cut back to this size on disk.
    qint64 bytes = qint64(pages) * 4096;
    {
        SqliteStatement pageSize(connection, QStringLiteral("PRAGMA page_size"));
        if (pageSize.step()) bytes = qint64(pages) * pageSize.columnInt64(0);
    }
    connection.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(bytes));
    _pause = std::make_unique<QTimer>();
    _pause->setSingleShot(true);
    _pause->setInterval(pauseMs);
    _state->pause = _pause.get();
    // The writer has paused: what is left of the log is copied and the log
    // emptied. Only what the worker has not copied yet holds the writer's
    // thread; one held up (the worker copies, a reader) waits for the next
    // pause.
    QObject::connect(_pause.get(), &QTimer::timeout,
                     [this] { _state->finish(_connection.handle(), SQLITE_CHECKPOINT_TRUNCATE); });
    _state->worker = std::thread([state = _state.get()] { state->run(); });
    // Replaces SQLite's automatic checkpoint, which is itself a WAL hook.
    sqlite3_wal_hook(connection.handle(), &WalCheckpointer::onCommit, _state.get());
}

WalCheckpointer::~WalCheckpointer() {
    sqlite3_wal_hook(_connection.handle(), nullptr, nullptr);
    _pause.reset();
    {
        std::lock_guard lock(_state->mutex);
        _state->stopping = true;
    }
    _state->wake.notify_one();
    _state->worker.join();
}

int WalCheckpointer::onCommit(void* state, sqlite3* db, const char*, int pages) {
    auto* s = static_cast<State*>(state);
    // Each commit moves the pause on.
    s->pause->start();
    // The writer outran the worker's copies: a passive checkpoint never
    // catches up with commits that follow each other, and the log would
    // never start again. The writer finishes it itself, waiting for the
    // copy, so its next write starts the log from its beginning; on its own
    // connection that never makes a write of it fail as busy.
    if (pages >= s->pages * kHardFactor && s->finish(db, SQLITE_CHECKPOINT_RESTART)) return SQLITE_OK;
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
