#include "core/database/sqlite_malformed_checker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_page_cache_limit.h"
#include "core/database/sqlite_statement.h"
#include "utils/logger.h"

namespace {

SqliteMalformedChecker::SyncHooks& hooks() {
    static SqliteMalformedChecker::SyncHooks h;
    return h;
}

// The page cache the quick check reads through, in KiB. The check reads
// every page of the file once; through the bills' large cache it would
// leave the whole file in memory for the rest of the run.
constexpr int kCheckCacheKiB = 1024;

// Reads a row of the category table, the first table every start-up needs,
// so a damaged page there is met here rather than by the first page.
void probeCategoryTable(SqliteConnection& db) {
    SqliteStatement probe(db, QStringLiteral("SELECT * FROM \"category\" LIMIT 1"));
    if (probe.step()) (void)probe.row();
}

}  // namespace

void SqliteMalformedChecker::setSyncHooks(SyncHooks h) { hooks() = std::move(h); }

bool SqliteMalformedChecker::checkDBMalformed() {
    try {
        SqliteConnection& db = DBProvider::db().database();
        probeCategoryTable(db);
        QStringList faults;
        {
            const SqlitePageCacheLimit smallCache(db, kCheckCacheKiB);
            SqliteStatement check(db, QStringLiteral("PRAGMA quick_check"));
            while (check.step()) {
                const QString line = check.columnText(0);
                if (line != QLatin1String("ok")) faults.append(line);
            }
        }
        if (!faults.isEmpty()) {
            logger::loge(QStringLiteral("The database file is damaged: ") + faults.mid(0, 5).join(QStringLiteral("; ")));
            return true;
        }
        return false;
    } catch (const DbError& e) {
        if (e.isCorruption()) {
            logger::loge(QStringLiteral("The database file is damaged: ") + e.message());
            return true;
        }
        logger::loge(QStringLiteral("The database check could not run (the file is not taken as damaged): ") + e.message());
        return false;
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The database check could not run: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool SqliteMalformedChecker::repairDBMalformed() {
    if (hooks().reset) hooks().reset();
    DBProvider::db().close();
    if (QFileInfo::exists(DBProvider::getDataBaseFile())) {
        const QString aside = DBProvider::keepFileAside(QStringLiteral("damaged"));
        if (aside.isEmpty()) {
            logger::loge(QStringLiteral("Could not put the damaged database file aside"));
            return false;
        }
        logger::loge(QStringLiteral("The damaged database file is kept as ") + aside);
    }
    if (hooks().startSync) hooks().startSync();
    return true;
}
