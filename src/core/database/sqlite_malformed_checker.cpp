#include "core/database/sqlite_malformed_checker.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "database/base_dao.h"
#include "utils/clock.h"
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

const QStringList kSuffixes = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

QString asideName(const QString& path) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    QString name = base;
    for (int n = 1; QFileInfo::exists(name); ++n) name = base + QStringLiteral("-%1").arg(n);
    return name;
}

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
    const QString path = DBProvider::getDataBaseFile();
    if (QFileInfo::exists(path)) {
        const QString aside = asideName(path);
        // The main file first: once it is gone nothing opens the journals.
        QStringList moved;
        for (const QString& s : kSuffixes) {
            if (!QFileInfo::exists(path + s)) continue;
            QFile file(path + s);
            if (!file.rename(aside + s)) {
                logger::loge(QStringLiteral("Could not put the damaged database file aside: ") + file.errorString());
                // Put back what already moved, so the file stays whole.
                for (const QString& m : moved) QFile::rename(aside + m, path + m);
                return false;
            }
            moved.append(s);
        }
        logger::loge(QStringLiteral("The damaged database file is kept as ") + aside);
    }
    if (hooks().startSync) hooks().startSync();
    return true;
}
