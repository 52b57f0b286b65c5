#pragma once

#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>

struct sqlite3;

// What the modules keep: JSON values by module, user and key, held in
// memory and written through to a SQLite database: the server's file when
// it was started with --data, a private in-memory database otherwise.
// Modules may keep tables of their own in that database (database()); the
// request's transaction and reset() cover them too.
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

    // Keeps the state in the file from now on, after loading what it holds
    // (a new file is created, readable by its owner only). False, with the
    // reason, when the file cannot be opened or read, or when another server
    // keeps its state in it: the lock is taken on the file itself, so no
    // other name of it (a link, another spelling of the path) lets a second
    // server write it.
    bool open(const QString& file, QString* error);
    // The file's full path with every link resolved; empty without a file.
    const QString& file() const { return _file; }
    bool persistent() const { return !_file.isEmpty(); }
    // The open database (never null): modules create their own tables in it
    // when they are made, which is after open().
    sqlite3* database() const { return _db; }

    // The value, or nullptr.
    const Json* find(const QString& module, const QString& user, const QString& key) const;
    // The value, or `fallback` when there is none.
    Json value(const QString& module, const QString& user, const QString& key, const Json& fallback = nullptr) const;
    void put(const QString& module, const QString& user, const QString& key, const Json& value);
    void remove(const QString& module, const QString& user, const QString& key);
    // The rows of a user in a module, by key; empty when none.
    const Rows& rows(const QString& module, const QString& user) const;
    // The users with rows in the module.
    const std::map<QString, Rows>& users(const QString& module) const;

    // A counter shared by every module (new ids): the next value, kept.
    qint64 nextNumber(const QString& name);

    // Forgets every row of the user, in every module.
    void removeUser(const QString& user);
    // Forgets everything, in memory and in the database: the rows of every
    // table in it, the modules' own tables included.
    void clear();

    void begin();
    // False when the file could not take the changes (they are undone).
    bool commit();
    // Undoes every change since begin(), in memory and in the file.
    void rollback();

private:
    bool exec(const char* sql);
    // Opens the database at `name` (":memory:" for none) and makes the
    // state table; false with the reason.
    bool openDatabase(const QByteArray& name, QString* error);
    void write(const QString& module, const QString& user, const QString& key, const Json* value);
    // Notes the value before the first change of a request, for rollback().
    void remember(const QString& module, const QString& user, const QString& key);
    void closeFile();

    std::map<QString, std::map<QString, Rows>> _modules;
    sqlite3* _db = nullptr;
    QString _file;
    // The data file, held open and locked (flock) while the server runs.
    int _lockFd = -1;
    std::map<std::tuple<QString, QString, QString>, std::optional<Json>> _undo;
    bool _inRequest = false;
    bool _writeFailed = false;
};
