#include "core/database/sqlite_adapter.h"

#include <QString>
#include <sqlite3.h>

#include "utils/logger.h"

namespace {

void logFromSqlite(void*, int code, const char* message) {
    logger::logd(QStringLiteral("sqlite(%1): %2").arg(code).arg(QString::fromUtf8(message)));
}

}  // namespace

void SqliteAdapter::initDB() {
    static bool done = false;
    if (done) return;
    done = true;
    // Only possible before the engine is initialised; when something opened
    // a database earlier the log simply stays off.
    sqlite3_config(SQLITE_CONFIG_LOG, &logFromSqlite, nullptr);
    const int rc = sqlite3_initialize();
    if (rc != SQLITE_OK) {
        logger::loge(QStringLiteral("SQLite failed to initialise: ") + QString::fromUtf8(sqlite3_errstr(rc)));
        return;
    }
    logger::logd(QStringLiteral("SQLite ") + QString::fromUtf8(sqlite3_libversion()));
}
