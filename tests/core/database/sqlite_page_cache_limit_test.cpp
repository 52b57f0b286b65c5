// A connection's page cache held small for a while: lowered only when it is
// larger, and given its own size back however the work ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_page_cache_limit.h"
#include "support/qt_printers.h"
#include "support/test_home.h"

namespace {

qint64 cacheSize(SqliteConnection& db) {
    SqliteStatement size(db, QStringLiteral("PRAGMA cache_size"));
    return size.step() ? size.columnInt64(0) : 0;
}

TEST(SqlitePageCacheLimitTest, HoldsALargerCacheToTheLimitAndGivesItsSizeBack) {
    TestHome home;
    const auto db = SqliteConnection::open(home.file(QStringLiteral("t.db")));
    db->exec(QStringLiteral("PRAGMA page_size=4096"));
    db->exec(QStringLiteral("CREATE TABLE t (v)"));
    struct Case {
        qint64 own;     // PRAGMA cache_size: negative in KiB, positive in pages
        qint64 during;  // while a limit of 4096 KiB holds
    };
    const Case cases[] = {
        {-32768, -4096},  // 32 MB
        {2000, -4096},    // 2000 pages of 4 KiB
        {-4096, -4096},   // already at the limit
        {-1024, -1024},   // smaller: left alone
        {500, 500},       // 500 pages: 2000 KiB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        db->exec(QStringLiteral("PRAGMA cache_size=%1").arg(c.own));
        {
            const SqlitePageCacheLimit limit(*db, 4096);
            EXPECT_EQ(cacheSize(*db), c.during);
            EXPECT_LE(SqlitePageCacheLimit::sizeKiB(*db), 4096);
        }
        EXPECT_EQ(cacheSize(*db), c.own);
        // Also when the work under the limit throws.
        try {
            const SqlitePageCacheLimit limit(*db, 4096);
            throw std::runtime_error("the work failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(cacheSize(*db), c.own);
    }
}

}  // namespace
