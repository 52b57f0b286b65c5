#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "export/export_file_writer.h"
#include "export/i_exporter.h"

// The file side of an exporter: the target file the user chose and the
// writer that fills it on its own thread.
template <typename T>
class BaseExporter : public IExporter<T> {
public:
    explicit BaseExporter(const QString& file) : _writer(file) {}

    const QString& file() const { return _writer.path(); }
    ExportFileWriter& writer() { return _writer; }

    // Writes the whole text as the file's content in one go (a file that
    // existed is replaced, never appended to); true once it is on the disk.
    QCoro::Task<bool> save2File(QByteArray text) {
        _writer.open();
        _writer.write([text = std::move(text)] { return text; });
        co_return co_await _writer.commit();
    }

private:
    ExportFileWriter _writer;
};
