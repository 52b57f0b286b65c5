#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/database/sqlite_statement.h"

struct sqlite3;

// One open SQLite database file. Owns the handle and closes it when
// destroyed. Every failing call throws DbError.
class SqliteConnection {
public:
    // Opens (and, when missing, creates) the file read-write; with readOnly,
    // opens an existing file for reading only, creating and changing nothing
    // on disk (no journal files beside it either).
    static std::unique_ptr<SqliteConnection> open(const QString& path, bool readOnly = false);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return _db; }
    const QString& path() const { return _path; }

    // Runs statements that take no values (schema changes, pragmas,
    // transaction control).
    void exec(const QString& sql);
    SqliteStatement prepare(const QString& sql);
    // Prepares, binds and runs a statement that returns no rows; the number
    // of rows it changed.
    int execute(const QString& sql, const SqlArgs& args = {});

    // A statement kept prepared on this connection under the key: made from
    // the text makeSql() gives the first time the key is asked for, then
    // handed out again reset, its bindings cleared. The statements of the
    // last few keys asked for are kept, and are finalized with the
    // connection. For a long statement run again and again whose text costs
    // more to build and parse than its values cost to bind (the many-row
    // INSERT of a batch write). The caller binds and runs it before anything
    // else can ask for the same key.
    template <class MakeSql>
    SqliteStatement& cachedStatement(const QString& key, MakeSql&& makeSql) {
        if (SqliteStatement* kept = _findCached(key)) return *kept;
        return _keepCached(key, SqliteStatement(*this, makeSql()));
    }
    // Finalizes the kept statements (a many-row INSERT with the triggers it
    // runs holds a few hundred kilobytes): for the end of a run of batch
    // writes, such as a pull, so that an idle program keeps none of them.
    void releaseCachedStatements();
    qsizetype cachedStatementCount() const { return qsizetype(_cached.size()); }

    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    int changes() const;
    qint64 lastInsertRowId() const;
    // True while a transaction is open.
    bool inTransaction() const;
    // True when the file was opened for reading only: every write fails
    // with a DbError whose isReadOnly() is true.
    bool isReadOnly() const;

    // PRAGMA user_version.
    int userVersion();
    void setUserVersion(int version);

    bool tableExists(const QString& table);
    // The columns of a table in their order (PRAGMA table_info); empty for
    // a table that does not exist.
    QStringList columnNames(const QString& table);

    // The error of the last failed call on this connection.
    DbError lastError(int rc, const QString& sql = {}) const;

private:
    friend class SqliteTransaction;
    SqliteConnection(sqlite3* db, const QString& path) : _db(db), _path(path) {}
    SqliteStatement* _findCached(const QString& key);
    SqliteStatement& _keepCached(const QString& key, SqliteStatement statement);

    struct CachedStatement {
        QString key;
        std::unique_ptr<SqliteStatement> statement;
    };
    // The last one asked for at the back.
    std::vector<CachedStatement> _cached;
    sqlite3* _db;
    QString _path;
    int _savepointDepth = 0;
};
