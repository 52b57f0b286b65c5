#pragma once

#include <QString>

// What keeps an import reader to the one file it was given: once the
// reader has opened that file and loaded what reading needs, the process
// may read that file and its own /proc entries (which the sanitizers
// read), and nothing else of the file system: no other file or folder is
// opened, written, made or run, no TCP connection made or port bound, and
// no signal sent outside the process. Built on Landlock, which an
// unprivileged process applies to itself; it holds for the process and
// anything it would start, and cannot be undone.
namespace import_reader_confinement {

enum class Outcome {
    Confined,
    // The kernel has no Landlock (too old, turned off, or the call refused
    // by a container's filter): the reader runs under its limits only.
    Unavailable,
    Failed,
};

// Confines the process to reading `path`; `why` says what went wrong when
// it did not.
Outcome confineTo(const QString& path, QString* why);

}  // namespace import_reader_confinement
