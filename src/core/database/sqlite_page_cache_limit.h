#pragma once

#include <QtGlobal>
#include <optional>

class SqliteConnection;

// Holds a connection's page cache to at most `kib` KiB for its lifetime and
// gives the connection back its own size afterwards, also on a throw. For
// work that reads or writes many pages that nothing reads again soon (a
// check of the whole file, a page of a pull): through the connection's
// large cache they would stay in memory for the rest of the run. Lowering
// the size gives the pages over it back at once; raising it again takes
// pages only as they are read. A cache already that small is left alone.
class SqlitePageCacheLimit {
public:
    // Throws DbError when the cache's size cannot be read or set.
    SqlitePageCacheLimit(SqliteConnection& db, qint64 kib);
    ~SqlitePageCacheLimit();
    SqlitePageCacheLimit(const SqlitePageCacheLimit&) = delete;
    SqlitePageCacheLimit& operator=(const SqlitePageCacheLimit&) = delete;

    // The connection's cache size in KiB as PRAGMA cache_size gives it (a
    // negative value is KiB, a positive one pages).
    static qint64 sizeKiB(SqliteConnection& db);

private:
    SqliteConnection& _db;
    // PRAGMA cache_size as it was; none when it was not changed.
    std::optional<qint64> _saved;
};
