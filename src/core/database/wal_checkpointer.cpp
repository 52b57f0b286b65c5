#include "core/database/wal_checkpointer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "utils/logger.h"

struct WalCheckpointer::State {
    using Clock = std::chrono::steady_clock;

    QString path;
    int pages;
    std::chrono::milliseconds pause;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool wanted = false;
    bool stopping = false;
    // The log holds frames a finishing checkpoint has not emptied yet.
    bool unfinished = false;
    Clock::time_point lastCommit;
    Progress progress;
    // Opened on the worker on its first checkpoint and used only there.
    std::unique_ptr<SqliteConnection> connection;
    std::thread worker;

    enum class Mode { Passive, Truncate };
    void run();
    // Whether the checkpoint completed and started the log again.
    bool checkpoint(Mode mode);
};

void WalCheckpointer::State::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        // Woken by a long log, or by the writer's pause after its last commit.
        if (unfinished && !wanted && !stopping) {
            wake.wait_until(lock, lastCommit + pause, [this] { return wanted || stopping; });
        } else {
            wake.wait(lock, [this] { return wanted || stopping || unfinished; });
        }
        if (stopping) break;
        const bool paused = !wanted && unfinished && Clock::now() >= lastCommit + pause;
        if (!wanted && !paused) continue;
        const Mode mode = wanted ? Mode::Passive : Mode::Truncate;
        wanted = false;
        if (paused) unfinished = false;
        progress.running = true;
        lock.unlock();
        const bool finished = checkpoint(mode);
        lock.lock();
        // Tried again after another pause (a reader held it up).
        if (mode == Mode::Truncate && !finished) {
            unfinished = true;
            lastCommit = Clock::now();
        }
        progress.running = false;
    }
    lock.unlock();
    connection.reset();
}

bool WalCheckpointer::State::checkpoint(Mode mode) {
    int logFrames = -1;
    int copiedFrames = -1;
    // What the first checkpoint found, before a finishing one emptied it.
    int passiveLog = -1;
    int passiveCopied = -1;
    bool finished = false;
    try {
        if (!connection) {
            connection = SqliteConnection::open(path);
            // Reading the journal mode reads the file's header, which tells
            // the new connection that the file has a log to checkpoint.
            SqliteStatement mode(*connection, QStringLiteral("PRAGMA journal_mode"));
            mode.step();
            connection->exec(QStringLiteral("PRAGMA synchronous=FULL"));
            // A finishing checkpoint holds the writer back while it waits:
            // it gives up soon and is tried again.
            sqlite3_busy_timeout(connection->handle(), kFinishBusyMs);
        }
        const int sqliteMode = mode == Mode::Truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
        int rc = sqlite3_wal_checkpoint_v2(connection->handle(), "main", sqliteMode, &logFrames, &copiedFrames);
        passiveLog = logFrames;
        passiveCopied = copiedFrames;
        finished = mode == Mode::Truncate && rc == SQLITE_OK;
        // Busy: another connection checkpoints right now, or a reader or the
        // writer did not let the checkpoint finish; it is asked again.
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw connection->lastError(rc, QStringLiteral("wal_checkpoint"));
        // The writer outran the copy: the log is finished now, and the
        // writer's next write starts it from its beginning.
        if (mode == Mode::Passive && logFrames >= pages * kHardFactor) {
            rc = sqlite3_wal_checkpoint_v2(connection->handle(), "main", SQLITE_CHECKPOINT_RESTART, &logFrames, &copiedFrames);
            finished = rc == SQLITE_OK;
            if (rc != SQLITE_OK && rc != SQLITE_BUSY) throw connection->lastError(rc, QStringLiteral("wal_checkpoint"));
        }
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The database log could not be copied into %1: %2").arg(path, QString::fromUtf8(e.what())));
        // Opened again for the next try: a connection that failed may stay failed.
        connection.reset();
    }
    std::lock_guard lock(mutex);
    if (mode == Mode::Passive) {
        ++progress.checkpoints;
        progress.logFrames = passiveLog;
        progress.copiedFrames = passiveCopied;
    }
    if (finished) ++progress.finished;
    return finished;
}

WalCheckpointer::WalCheckpointer(SqliteConnection& connection, int pages, int pauseMs)
    : _connection(connection), _state(std::make_unique<State>()) {
    _state->path = connection.path();
    _state->pages = pages;
    _state->pause = std::chrono::milliseconds(pauseMs);
    // A log that starts again is cut back to this size on disk.
    qint64 bytes = qint64(pages) * 4096;
    {
        SqliteStatement pageSize(connection, QStringLiteral("PRAGMA page_size"));
        if (pageSize.step()) bytes = qint64(pages) * pageSize.columnInt64(0);
    }
    connection.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(bytes));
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
    const bool longLog = pages >= s->pages;
    bool firstSince = false;
    {
        std::lock_guard lock(s->mutex);
        s->lastCommit = State::Clock::now();
        firstSince = !s->unfinished;
        s->unfinished = true;
        if (longLog) s->wanted = true;
    }
    // The worker sleeps until the pause it waits for; a commit that moves
    // the pause on needs no wake.
    if (longLog || firstSince) s->wake.notify_one();
    return SQLITE_OK;
}

WalCheckpointer::Progress WalCheckpointer::progress() const {
    std::lock_guard lock(_state->mutex);
    return _state->progress;
}
