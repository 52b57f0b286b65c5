#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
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
// the server's memory. The file goes to the child in memory, never to a
// folder; the child runs with limits on its memory, its time and its
// output, keeps no descriptor of the server's but the file, and confines
// itself to reading that file (import_reader_confinement.h); the server
// takes its answer as data. A child that crashes, is killed, is stopped at
// a limit or answers what is no answer is a refusal that says which.
//
// Lives on the event loop: `done` runs there once, never from start(),
// and never after the reader was destroyed (which ends the child).
class ImportReader final : public QObject {
public:
    using Done = std::function<void(ImportReading)>;

    ImportReader(const ImportLimits& limits, QObject* parent = nullptr);
    ~ImportReader() override;

    void start(const QByteArray& bytes, int platform, Done done);
    // The same with the file already held (holdFile()), which the reader
    // takes over.
    void start(int heldFile, int platform, Done done);
    // The file in memory as the child reads it: a sealed descriptor, or -1.
    // Runs on any thread.
    static int holdFile(const QByteArray& bytes);

    // Removes the import files that servers stopped while reading left in
    // the temporary folder: this user's "zelto-import-XXXXXX" files older
    // than any reading lasts, so that a server reading now keeps its own.
    static void removeLeftovers();

    // The records of the child's answer (run off the event loop).
    static ImportReading takeAnswer(const QByteArray& answer);

private:
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void fail(const QString& why);
    void finish(ImportReading reading);
    void closeFile();

    ImportLimits _limits;
    QProcess _process;
    int _fd = -1;  // the file, in memory
    QTimer _clock;
    // The child's answer as it came, joined off the loop: a growing buffer
    // of megabytes would be copied on the loop at every growth.
    QList<QByteArray> _output;
    qint64 _outputBytes = 0;
    QByteArray _errors;
    QString _stoppedFor;  // why the server ended the child, when it did
    Done _done;
};
