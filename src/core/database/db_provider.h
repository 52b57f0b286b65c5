#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SqliteConnection;
class WalCheckpointer;

// What opening the database file came to, in words the window can show.
struct DbOpenStatus {
    enum class State {
        Ready,     // open for reading and writing
        ReadOnly,  // open, but the file may not be written: changes cannot be saved
        Failed,    // not open; the file is left as it was
    };
    State state = State::Ready;
    // Why it failed, or that changes cannot be saved; empty when ready.
    QString message;
    QString path;
};

// Owns the database file "zeltoapp.db" in the application-data folder: finds
// it (moving it once from the documents folder), opens it, creates the
// tables of a new file, brings an older file up to the current schema
// version, and hands the one open connection to every DAO.
//
// Calls are synchronous, on the UI thread. A failure throws DbError.
class DBProvider {
public:
    static DBProvider& db();

    // The open connection; the first call opens the file through initDB and
    // keeps the connection, later calls return the same one. A failed open
    // throws and keeps nothing, so the next call tries again.
    SqliteConnection& database();
    // Opens the file at getDataBaseFile and brings its schema to the current
    // version: all in one transaction, so a failure leaves the file as it was.
    std::unique_ptr<SqliteConnection> initDB();
    // The full path of the database file. When no file is there yet and the
    // documents folder holds one (with its journal files), they are moved
    // over first.
    static QString getDataBaseFile();
    // Closes the connection; the next database() opens the file again. The
    // checkpointer stops first, so the connection's close is the last one
    // and copies the rest of the log into the file.
    void close();
    bool isOpen() const { return _connection != nullptr; }
    // True while the open file may not be written.
    bool isReadOnly() const;
    // The open file's checkpointer, which copies the write-ahead log into
    // the file off the UI thread; null while closed and for a read-only file.
    const WalCheckpointer* checkpointer() const { return _checkpointer.get(); }
    // Switches the open file to the write-ahead log (true) or to the
    // rollback journal, with synchronous FULL either way, and says whether
    // the file is now in the mode asked for; false for a read-only file.
    // Leaving the log needs the only connection to the file, so the
    // checkpointer (and its connection) stops first; it runs again while
    // the file is in the log. Throws when the file is busy.
    bool setWriteAheadLog(bool wal);

    // Opens the file now (when it is not open yet) and says how that went;
    // never throws. A failed open changes nothing in the file.
    DbOpenStatus tryOpen();
    // For a file that cannot be opened: closes, puts the file and its
    // journal files aside with the suffix ".unopenable-<UTC time>" (kept,
    // never deleted) and opens a new, empty database in its place.
    DbOpenStatus startNewDatabase();
    // Renames the database file and its journal files to "<file>.<tag>-<UTC
    // time>" (with a number added when that name is taken). The new name of
    // the main file; empty when nothing was there, or when a rename failed
    // (what had moved is put back, so the file stays whole).
    static QString keepFileAside(const QString& tag);

    // Where the upgrade clean-up of wrongly deleted import bills learns the
    // logged-in user; no provider means no logged-in user (the empty id).
    static void setLoginUserIdProvider(std::function<QString()> provider);

    // Schema steps, also used by the upgrade ladder.
    // "ALTER TABLE t ADD COLUMN c type DEFAULT d;" (d is NULL when none).
    static QString _buildAppendColumn(const QString& table, const QString& column, const QString& type,
                                      const std::optional<QString>& defaultValue = std::nullopt);
    // Logs and runs one schema statement; a failure throws.
    static void _execute_sql(SqliteConnection& db, const QString& sql);
    // Copies the tags of the former table bill_tags into bill_tags8; false
    // when there is no former table. Unreadable rows are skipped and logged.
    static bool _migrateTags(SqliteConnection& db);
    // Deletes the user's bills of import packs that carry a status above
    // 10086; the number of rows deleted.
    static int deleteWrongDeletedImportBills(SqliteConnection& db, const QString& userId);

    // Whether the file has the whole bill search index (its table and every
    // trigger that keeps it in step), so that the search may read it.
    static bool hasSearchIndex(SqliteConnection& db);

    // The create callback (new file) and the upgrade callback (older file).
    static void _onCreate(SqliteConnection& db, int version);
    static void _onUpgrade(SqliteConnection& db, int oldVersion, int newVersion);

private:
    DBProvider();
    ~DBProvider();
    static void _moveFromDocuments(const QString& path);
    static void _applySchema(SqliteConnection& db);
    // After the upgrade ladder: creates every declared table that is
    // missing and adds every declared column that is missing, logging each
    // repair. Throws when a missing column cannot be added (a key column, or
    // one that may not be null and has no default).
    static void _bringToSchema(SqliteConnection& db);
    // Makes every declared index the file lacks. An index that cannot be
    // made is logged and skipped: the lists still work, only slower.
    static void _createIndexes(SqliteConnection& db);
    // Makes the bill search index with its triggers, filled from the bills
    // there, unless the file has all of it; a failure (an SQLite without
    // the full-text module) is logged and leaves the file as it was, and the
    // search then reads the remarks.
    static void _createSearchIndex(SqliteConnection& db);
    void _startCheckpointer();

    std::unique_ptr<SqliteConnection> _connection;
    // Declared after the connection: destroyed first.
    std::unique_ptr<WalCheckpointer> _checkpointer;
};
