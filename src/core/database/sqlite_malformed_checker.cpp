#include "core/database/sqlite_malformed_checker.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "database/base_dao.h"
#include "utils/logger.h"

namespace {

SqliteMalformedChecker::SyncHooks& hooks() {
    static SqliteMalformedChecker::SyncHooks h;
    return h;
}

// Reads rows of the category table, the first table every start-up needs.
class CategoryProbe final : public BaseDaoCore {
public:
    QString getTableName() const override { return QStringLiteral("category"); }
};

}  // namespace

void SqliteMalformedChecker::setSyncHooks(SyncHooks h) { hooks() = std::move(h); }

bool SqliteMalformedChecker::checkDBMalformed() {
    try {
        CategoryProbe().listAllRaw({}, {}, {.limit = 1});
        SqliteStatement check(DBProvider::db().database(), QStringLiteral("PRAGMA quick_check"));
        QStringList faults;
        while (check.step()) {
            const QString line = check.columnText(0);
            if (line != QLatin1String("ok")) faults.append(line);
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
