#include "core/database/sqlite_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <sqlite3.h>

#include "core/database/db_error.h"
#include "core/database/sqlite_text_functions.h"
#include "utils/logger.h"

namespace {

// A second process holding the file (another instance of the program) is
// waited for this long before a call fails as busy.
constexpr int kBusyTimeoutMs = 200;

// Whether the file's header marks it as a write-ahead-log database (the
// file format's write or read version 2).
bool sqliteConnectionIsWalFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && (header[18] == 2 || header[19] == 2);
}

// The URI of a read-only open, which never creates, changes or removes a
// file. A write-ahead-log file is read with its -wal and -shm files when
// both are there; without them a read-only connection would create them
// beside it (with the file's own, read-only mode, which then blocks every
// later writer), or fail in a folder where it cannot. It is then read as
// immutable: the main file alone, without locks.
QByteArray sqliteConnectionReadOnlyUri(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QByteArray uri = QByteArrayLiteral("file:") + QUrl::toPercentEncoding(absolute, QByteArrayLiteral("/"));
    const bool hasLog = QFileInfo::exists(path + QStringLiteral("-wal"));
    if (!sqliteConnectionIsWalFile(path) || (hasLog && QFileInfo::exists(path + QStringLiteral("-shm"))))
        return uri + QByteArrayLiteral("?mode=ro");
    if (hasLog && QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
        logger::loge(QStringLiteral("%1 is read-only and its -shm file is missing: the changes still in its -wal file "
                                    "are not shown")
                         .arg(path));
    }
    return uri + QByteArrayLiteral("?immutable=1");
}

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path, bool readOnly) {
    sqlite3* db = nullptr;
    const QByteArray file = readOnly ? sqliteConnectionReadOnlyUri(path) : path.toUtf8();
    // A connection belongs to the thread that opened it (the UI thread), so
    // SQLite need not lock it around every call: without the lock a row's
    // columns are read at about the cost of reading memory.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw DbError(rc, extended, QStringLiteral("Cannot open the database file %1: %2").arg(path, message));
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const int functions = registerSqliteTextFunctions(db);
    if (functions != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        throw DbError(functions, functions, QStringLiteral("Cannot set up the database file %1: %2").arg(path, message));
    }
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db, path));
}

SqliteConnection::~SqliteConnection() {
    // Finalized first: the connection then closes at once.
    _cached.clear();
    sqlite3_close_v2(_db);
}

void SqliteConnection::releaseCachedStatements() { _cached.clear(); }

SqliteStatement* SqliteConnection::_findCached(const QString& key) {
    for (auto it = _cached.begin(); it != _cached.end(); ++it) {
        if (it->key != key) continue;
        std::rotate(it, it + 1, _cached.end());
        SqliteStatement& statement = *_cached.back().statement;
        statement.reset();
        return &statement;
    }
    return nullptr;
}

SqliteStatement& SqliteConnection::_keepCached(const QString& key, SqliteStatement statement) {
    // A batch write of one table uses one or two statements (its full
    // groups and the last one); a few tables' worth are kept.
    constexpr size_t kKept = 6;
    if (_cached.size() >= kKept) _cached.erase(_cached.begin());
    _cached.push_back({key, std::make_unique<SqliteStatement>(std::move(statement))});
    return *_cached.back().statement;
}

DbError SqliteConnection::lastError(int rc, const QString& sql) const {
    QString message = QString::fromUtf8(sqlite3_errmsg(_db));
    if ((rc & 0xff) == SQLITE_READONLY)
        message = QStringLiteral("The database file is read-only; changes cannot be saved (%1)").arg(message);
    return DbError(rc & 0xff, sqlite3_extended_errcode(_db), message, sql);
}

void SqliteConnection::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(_db, text.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw lastError(rc, sql);
}

SqliteStatement SqliteConnection::prepare(const QString& sql) { return SqliteStatement(*this, sql); }

int SqliteConnection::execute(const QString& sql, const SqlArgs& args) {
    SqliteStatement statement(*this, sql);
    statement.bindAll(args);
    return statement.execute();
}

int SqliteConnection::changes() const { return sqlite3_changes(_db); }

qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

bool SqliteConnection::isReadOnly() const { return sqlite3_db_readonly(_db, "main") == 1; }

int SqliteConnection::userVersion() {
    SqliteStatement statement(*this, QStringLiteral("PRAGMA user_version"));
    return statement.step() ? static_cast<int>(statement.columnInt64(0)) : 0;
}

void SqliteConnection::setUserVersion(int version) {
    // A pragma takes no bound value; the number is formatted from an int.
    exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

bool SqliteConnection::tableExists(const QString& table) {
    SqliteStatement statement(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    statement.bind(1, table);
    return statement.step();
}

QStringList SqliteConnection::columnNames(const QString& table) {
    SqliteStatement statement(*this, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bind(1, table);
    QStringList names;
    while (statement.step()) names.append(statement.columnText(0));
    return names;
}
