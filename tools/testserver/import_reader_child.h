#pragma once

#include <QStringList>

// The reading side of ImportReader: the program `zelto-import-reader`
// (`--read-import FILE --platform N`), which the server starts for every
// uploaded file. It reads the file for the platform and writes the answer
// to standard output: {"records":[...],"skipped":N} or {"error":"..."}.
namespace import_reader_child {

// The exit code of a reading that ran out of memory.
inline constexpr int kOutOfMemoryExit = 3;

// Reads the file the arguments name; gives the exit code.
int run(const QStringList& arguments);

}  // namespace import_reader_child
