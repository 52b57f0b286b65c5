#pragma once

#include <QString>

// The folders Zelto keeps its files in. Every part of the program asks here,
// so that ZELTO_HOME (when set) moves all application data at once: tests and
// a second profile never touch the user's own files.
class AppPaths {
public:
    // The application-data folder: $ZELTO_HOME, or the platform's
    // application-data location. Created when missing; its group and other
    // permissions are cleared on every call (never added to).
    static QString appDataDir();
    // The user's documents folder (only read, for files moved from there).
    static QString documentsDir();
    // The temporary folder.
    static QString tempDir();
    // The cache folder (owner-only): a "cache" sub-folder of $ZELTO_HOME, or
    // the platform's cache location. Created when missing.
    static QString cacheDir();
    // An owner-only folder of that name inside the cache folder.
    static QString cacheSubDir(const QString& name);
    // A path inside the application-data folder.
    static QString appDataFile(const QString& name);
};
