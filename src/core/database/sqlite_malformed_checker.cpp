#include "core/database/sqlite_malformed_checker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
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

// Runs the quick check with the connection's page cache held small, and
// puts the connection's own cache size back afterwards, also on a throw.
class SmallCacheWhileChecking {
public:
    explicit SmallCacheWhileChecking(SqliteConnection& db) : _db(db) {
        {
            SqliteStatement size(db, QStringLiteral("PRAGMA cache_size"));
            if (size.step()) _saved = size.columnInt64(0);
        }
        if (_saved) _db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(-kCheckCacheKiB));
    }
    ~SmallCacheWhileChecking() {
        if (!_saved) return;
        try {
            _db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(*_saved));
        } catch (const std::exception& e) {
            logger::loge(QStringLiteral("The page cache size could not be restored: ") + QString::fromUtf8(e.what()));
        }
    }
    SmallCacheWhileChecking(const SmallCacheWhileChecking&) = delete;
    SmallCacheWhileChecking& operator=(const SmallCacheWhileChecking&) = delete;

private:
    SqliteConnection& _db;
    std::optional<qint64> _saved;
};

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
            const SmallCacheWhileChecking smallCache(db);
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
