/*
 * Writes a file in steps on one background thread, replacing the target only at commit. Each call
 * queues a step on a single-thread pool and returns its future, so steps run in call order: open,
 * any number of writes, then commit or cancel. The steps share one State, where a failure drops
 * the file and makes later steps answer false.
 */
#include "export/export_file_writer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

struct ExportFileWriter::State {
    QString path;
    std::unique_ptr<QSaveFile> file;  // lives and dies on the writer's thread
    bool failed = false;
    mutable QMutex errorLock;
    QString error;

    // Keeps the first reason only. The lock covers just the text, which errorString may read from
    // another thread.
    bool fail(const QString& why) {
        failed = true;
        {
            QMutexLocker lock(&errorLock);
            if (error.isEmpty()) error = why;
        }
        if (file) {
            file->cancelWriting();
            file.reset();
        }
        return false;
    }
};

ExportFileWriter::ExportFileWriter(QString path)
    : _path(std::move(path)), _state(std::make_shared<State>()), _pool(std::make_unique<QThreadPool>()) {
    _state->path = _path;
    // One thread that never expires: every step runs on the same thread,
    // where the file object was made.
    _pool->setMaxThreadCount(1);
    _pool->setExpiryTimeout(-1);
}

ExportFileWriter::~ExportFileWriter() {
    // Drops an uncommitted file on its own thread, then waits for it.
    _run([](State& state) {
        if (state.file) {
            state.file->cancelWriting();
            state.file.reset();
        }
        return !state.failed;
    });
    _pool->waitForDone();
}

QFuture<bool> ExportFileWriter::_run(std::function<bool(State&)> step) {
    // The step holds its own reference to the state, not to the writer.
    return QtConcurrent::run(_pool.get(), [state = _state, step = std::move(step)]() -> bool { return step(*state); });
}

QFuture<bool> ExportFileWriter::open() {
    return _run([](State& state) {
        if (state.failed) return false;
        state.file = std::make_unique<QSaveFile>(state.path);
        if (!state.file->open(QIODevice::WriteOnly)) return state.fail(state.file->errorString());
        return true;
    });
}

QFuture<bool> ExportFileWriter::write(std::function<QByteArray()> produce) {
    return _run([produce = std::move(produce)](State& state) {
        if (state.failed) return false;
        if (!state.file) return state.fail(QStringLiteral("The file is not open"));
        // Runs on the writer's thread, and not at all after a failure.
        const QByteArray bytes = produce();
        // A short count, say 10 of 20 bytes, fails just as -1 does.
        if (state.file->write(bytes) != bytes.size()) return state.fail(state.file->errorString());
        return true;
    });
}

QFuture<bool> ExportFileWriter::commit() {
    return _run([](State& state) {
        if (state.failed) return false;
        if (!state.file) return state.fail(QStringLiteral("The file is not open"));
        // Taken out first, so a write after commit fails as not open and the destructor has
        // nothing to cancel.
        std::unique_ptr<QSaveFile> file = std::move(state.file);
        if (!file->commit()) return state.fail(file->errorString());
        return true;
    });
}

QFuture<bool> ExportFileWriter::cancel() {
    return _run([](State& state) {
        if (state.file) {
            state.file->cancelWriting();
            state.file.reset();
        }
        // Answers false even when no file was open, but leaves failed unset.
        return false;
    });
}

QString ExportFileWriter::errorString() const {
    QMutexLocker lock(&_state->errorLock);
    return _state->error;
}
