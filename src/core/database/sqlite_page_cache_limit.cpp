#include "core/database/sqlite_page_cache_limit.h"

#include <exception>

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "utils/logger.h"

namespace {

qint64 pragmaValue(SqliteConnection& db, const QString& sql) {
    SqliteStatement statement(db, sql);
    return statement.step() ? statement.columnInt64(0) : 0;
}

// A setting of -2000 is 2000 KiB already. A positive one counts pages: 500 pages of 4096 bytes
// give 500 * 4096 / 1024 = 2000 KiB.
qint64 kibOf(SqliteConnection& db, qint64 cacheSize) {
    if (cacheSize < 0) return -cacheSize;
    return cacheSize * pragmaValue(db, QStringLiteral("PRAGMA page_size")) / 1024;
}

}  // namespace

qint64 SqlitePageCacheLimit::sizeKiB(SqliteConnection& db) {
    return kibOf(db, pragmaValue(db, QStringLiteral("PRAGMA cache_size")));
}

SqlitePageCacheLimit::SqlitePageCacheLimit(SqliteConnection& db, qint64 kib) : _db(db) {
    const qint64 size = pragmaValue(db, QStringLiteral("PRAGMA cache_size"));
    if (kibOf(db, size) <= kib) return;
    _db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(-kib));
    _saved = size;
}

SqlitePageCacheLimit::~SqlitePageCacheLimit() {
    if (!_saved) return;
    try {
        _db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(*_saved));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The page cache size could not be restored: ") + QString::fromUtf8(e.what()));
    }
}
