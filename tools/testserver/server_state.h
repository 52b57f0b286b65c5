#pragma once

#include <QString>
#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

struct sqlite3;
struct sqlite3_stmt;

// What the modules keep: JSON values by module, user and key, in a SQLite
// database: the server's file when it was started with --data, a private
// in-memory database otherwise. Nothing of it is held in memory between
// requests: every read is a query, every change is written at once. Modules
// may keep tables of their own in that database (database()); the request's
// transaction and clear() cover them too.
//
// The server brackets every API request with begin() and commit(), and
// writes its answer only after the commit, so a killed server has lost
// nothing it answered. Outside a request (start-up, reset) every change is
// a transaction of its own.
class ServerState {
public:
    using Json = nlohmann::ordered_json;
    using Rows = std::map<QString, Json>;

    ServerState();
    ~ServerState();
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;

    // Keeps the state in the file from now on (a new file is created,
    // readable by its owner only). False, with the reason, when the file
    // cannot be opened or read, or when another server keeps its state in
    // it: the lock is taken on the file itself, so no other name of it (a
    // link, another spelling of the path) lets a second server write it.
    bool open(const QString& file, QString* error);
    // The file's full path with every link resolved; empty without a file.
    const QString& file() const { return _file; }
    bool persistent() const { return !_file.isEmpty(); }
    // The open database (never null): modules create their own tables in it
    // when they are made, which is after open().
    sqlite3* database() const { return _db; }

    // The value, or nullptr. The value is read once per request and kept
    // for it: the pointer stays valid, and shows what put() and remove()
    // make of the key, until the request ends (begin(), commit() or
    // rollback()); outside a request, until the next one begins.
    const Json* find(const QString& module, const QString& user, const QString& key) const;
    // The value, or `fallback` when there is none.
    Json value(const QString& module, const QString& user, const QString& key, const Json& fallback = nullptr) const;
    void put(const QString& module, const QString& user, const QString& key, const Json& value);
    void remove(const QString& module, const QString& user, const QString& key);
    // The rows of a user in a module, by key; empty when none. A copy, read
    // from the database: for a user's few rows, not for a module's share of
    // everyone's (the rows of no user, say, which are many in some modules).
    Rows rows(const QString& module, const QString& user) const;
    // Those of the rows whose key starts with `keyPrefix`, read through the
    // index: only they are read.
    Rows rows(const QString& module, const QString& user, const QString& keyPrefix) const;
    // Every row of the module, by user: the whole module read into memory.
    // For start-up and for modules of a few rows only; a request looks rows
    // up by user and key.
    std::map<QString, Rows> users(const QString& module) const;

    // A counter shared by every module (new ids): the next value, kept.
    qint64 nextNumber(const QString& name);

    // Forgets every row of the user, in every module.
    void removeUser(const QString& user);
    // Forgets everything in the database: the rows of every table in it,
    // the modules' own tables included.
    void clear();

    void begin();
    // False when the file could not take the changes (they are undone).
    bool commit();
    // Undoes every change since begin().
    void rollback();

private:
    enum Query {
        kSelect,
        kInsert,
        kDelete,
        kRows,
        kRowsRange,
        kUsers,
        kFirstModule,
        kNextModule,
        kDeleteUser,
        kBegin,
        kCommit,
        kRollback,
        kQueryCount,
    };
    using Key = std::tuple<QString, QString, QString>;

    bool exec(const char* sql);
    // The prepared statement of the query, reset and unbound; null (with
    // the reason on stderr) when it cannot be prepared.
    sqlite3_stmt* statement(Query query) const;
    // Runs a statement that gives no rows; false when it failed.
    bool run(Query query) const;
    // Steps a statement that changes rows and resets it; false (a failed
    // request) when the database refused the change.
    bool step(sqlite3_stmt* statement);
    // Opens the database at `name` (":memory:" for none) and makes the
    // state table; false with the reason.
    bool openDatabase(const QByteArray& name, QString* error);
    void closeDatabase();
    // The stored value of the key, read from the database.
    std::optional<Json> read(const QString& module, const QString& user, const QString& key) const;
    // Notes a read that ended in an error (not SQLITE_ROW or SQLITE_DONE):
    // the request fails at its commit.
    void readFailed(int step) const;
    Rows readRows(Query query, const QString& module, const QString& user, const QString& prefix) const;
    // Writes the value (none: removes the key) and keeps it in the cache.
    void write(const QString& module, const QString& user, const QString& key, const Json* value);
    void closeFile();

    sqlite3* _db = nullptr;
    mutable std::array<sqlite3_stmt*, kQueryCount> _statements{};
    QString _file;
    // The data file, held open and locked (flock) while the server runs.
    int _lockFd = -1;
    // The rows the current request read, as they are in the database now
    // (none: no such row). A node-based map, so that a value keeps its
    // address while the request runs.
    mutable std::map<Key, std::optional<Json>> _cache;
    bool _inRequest = false;
    // A change, or a read, of the request failed: its commit undoes it.
    mutable bool _writeFailed = false;
};
