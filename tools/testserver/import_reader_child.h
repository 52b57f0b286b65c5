#pragma once

#include <QStringList>

// The reading side of ImportReader: the program `zelto-import-reader`
// (`--read-import FILE --platform N`), which the server starts for every
// uploaded file. It confines itself to the file (import_reader_confinement.h),
// reads it for the platform and writes the answer
// to standard output: {"records":[...],"skipped":N,...}
// (ImportParse::leftOutJson()) or {"error":"..."}.
namespace import_reader_child {

// The exit code of a reading that ran out of memory.
inline constexpr int kOutOfMemoryExit = 3;
// The exit code of a reader that could not confine itself to its file
// (import_reader_confinement.h) on a kernel that confines.
inline constexpr int kUnconfinedExit = 4;

// Reads the file the arguments name; gives the exit code.
int run(const QStringList& arguments);

}  // namespace import_reader_child
