#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <memory>

class QThreadPool;

// Writes one file on a thread of its own, so that a long export never
// holds up the window. The bytes go into a pending file beside the target,
// which replaces the target only on commit(): a failed or abandoned write
// leaves no half file and no damaged earlier one.
//
// The steps run in the order they are asked for, one at a time; each
// future answers whether everything written so far succeeded (once a step
// failed, the later ones do nothing and answer false).
class ExportFileWriter {
public:
    explicit ExportFileWriter(QString path);
    // Waits for the steps still running; an uncommitted file is dropped.
    ~ExportFileWriter();
    ExportFileWriter(const ExportFileWriter&) = delete;
    ExportFileWriter& operator=(const ExportFileWriter&) = delete;

    const QString& path() const { return _path; }

    // Starts the pending file.
    QFuture<bool> open();
    // Runs `produce` on the writer's thread and appends what it gives.
    QFuture<bool> write(std::function<QByteArray()> produce);
    // The pending file becomes the target.
    QFuture<bool> commit();
    // Drops the pending file.
    QFuture<bool> cancel();
    // Why the first failed step failed (empty while none did); read it only
    // after that step's future has finished.
    QString errorString() const;

private:
    struct State;
    QFuture<bool> _run(std::function<bool(State&)> step);

    QString _path;
    std::shared_ptr<State> _state;
    std::unique_ptr<QThreadPool> _pool;
};
