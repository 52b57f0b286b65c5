#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "import_limits.h"
#include "import_sheet_parser.h"

// A file read: its records (or why it cannot be read), and the records as
// the JSON text that a waiting pack keeps.
struct ImportReading {
    ImportParse parse;
    std::string recordsText;
};

// Reads one uploaded file in a child process, the reader program built
// beside the server (`zelto-import-reader --read-import FILE --platform N`,
// see import_reader_child.h), so that no fault of a parsing library reaches
// the server's memory. The child runs with limits on its memory, its time
// and its output and may write no file; the server takes its answer as
// data. A child that crashes, is stopped at a limit or
// answers what is no answer is a refusal that says so.
//
// Lives on the event loop: `done` runs there once, never from start(),
// and never after the reader was destroyed (which ends the child).
class ImportReader final : public QObject {
public:
    using Done = std::function<void(ImportReading)>;

    ImportReader(const ImportLimits& limits, QObject* parent = nullptr);
    ~ImportReader() override;

    void start(const QByteArray& bytes, int platform, Done done);

    // The records of the child's answer (run off the event loop).
    static ImportReading takeAnswer(const QByteArray& answer);

private:
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const QString& why);
    void finish(ImportReading reading);

    ImportLimits _limits;
    QProcess _process;
    QTemporaryFile _file;
    QTimer _clock;
    QByteArray _output;
    QByteArray _errors;
    QString _stoppedFor;  // why the server ended the child, when it did
    Done _done;
};
