#pragma once

#include <QString>

class QCommandLineParser;

// What the reading of one uploaded file may take.
//   --import-memory-mb N   memory of the reading process (default 1024)
//   --import-time-ms N     its time, on the clock and on the processor
//                          (default 20000)
//   --import-pack-kb N     what one file's bills may take as the server
//                          keeps them (default 32768); the reader's answer
//                          may be a little larger, the waiting packs of a
//                          user twice that, those of all users eight times
//   --import-reader PATH   the program that reads the files (default:
//                          zelto-import-reader beside this one), started
//                          with --read-import FILE --platform N
struct ImportLimits {
    qint64 memoryBytes = qint64(1024) * 1024 * 1024;
    int timeMs = 20000;
    qint64 packBytes = qint64(32) * 1024 * 1024;
    QString reader;

    qint64 outputBytes() const { return packBytes + 64 * 1024; }
    qint64 pendingBytesPerUser() const { return packBytes * 2; }
    qint64 pendingBytesInAll() const { return packBytes * 8; }

    // The refusal of a file whose bills take more than one pack may.
    QString packTooLarge() const;

    static void addOptions(QCommandLineParser& parser);
    // False, with the reason, for a value out of its range.
    static bool read(const QCommandLineParser& parser, ImportLimits& limits, QString* error);
};
