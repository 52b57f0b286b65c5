#include "server_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kStateQueries[] = {
    "SELECT value FROM state WHERE module = ? AND user = ? AND key = ?",
    "INSERT OR REPLACE INTO state (module, user, key, value) VALUES (?, ?, ?, ?)",
    "DELETE FROM state WHERE module = ? AND user = ? AND key = ?",
    "SELECT key, value FROM state WHERE module = ? AND user = ?",
    "SELECT key, value FROM state WHERE module = ? AND user = ? AND key >= ? AND key < ?",
    "SELECT user, key, value FROM state WHERE module = ?",
    "SELECT module FROM state ORDER BY module LIMIT 1",
    "SELECT module FROM state WHERE module > ? ORDER BY module LIMIT 1",
    "DELETE FROM state WHERE module = ? AND user = ?",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

void stateBindText(sqlite3_stmt* statement, int index, const QByteArray& utf8) {
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void stateBindText(sqlite3_stmt* statement, int index, const QString& text) { stateBindText(statement, index, text.toUtf8()); }

QString stateColumnText(sqlite3_stmt* statement, int index) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)),
                             sqlite3_column_bytes(statement, index));
}

// A stored value's JSON; none when the text is not JSON (such a row is
// read as missing).
std::optional<ServerState::Json> stateColumnJson(sqlite3_stmt* statement, int index) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    const int size = sqlite3_column_bytes(statement, index);
    if (!text) return std::nullopt;
    ServerState::Json value = ServerState::Json::parse(text, text + size, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// The first text after every text that starts with `prefix`, in SQLite's
// order (the bytes of the UTF-8); empty when there is none.
QByteArray stateKeyPrefixEnd(QByteArray prefix) {
    while (!prefix.isEmpty() && uchar(prefix.back()) == 0xff) prefix.chop(1);
    if (!prefix.isEmpty()) prefix.back() = char(uchar(prefix.back()) + 1);
    return prefix;
}

// The file's path with every link and "." or ".." resolved; the folder
// must exist, the file need not.
QString serverStateResolvedPath(const QString& file) {
    const QFileInfo info(file);
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(info.fileName());
}

// Narrows a file the server keeps (the data file and SQLite's files beside
// it) to its owner, when it exists as a plain file.
void serverStateOwnerOnly(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::chmod(name.constData(), 0600);
}

}  // namespace

ServerState::ServerState() {
    QString error;
    if (!openDatabase(QByteArrayLiteral(":memory:"), &error))
        std::fprintf(stderr, "zelto-server: %s\n", qPrintable(error));
}

ServerState::~ServerState() { closeFile(); }

bool ServerState::openDatabase(const QByteArray& name, QString* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    _db = db;
    sqlite3_busy_timeout(_db, 2000);
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS state (module TEXT NOT NULL, user TEXT NOT NULL, key TEXT NOT NULL, "
              "value TEXT NOT NULL, PRIMARY KEY (module, user, key))") ||
        !exec("SELECT 1 FROM state LIMIT 1")) {
        *error = QStringLiteral("not a database of this server");
        closeDatabase();
        return false;
    }
    return true;
}

void ServerState::closeDatabase() {
    for (sqlite3_stmt*& statement : _statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    _cache.clear();
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

void ServerState::closeFile() {
    closeDatabase();
    // Closed after SQLite's own handle: closing another descriptor of the
    // file would end SQLite's locks on it.
    if (_lockFd >= 0) ::close(_lockFd);
    _lockFd = -1;
}

bool ServerState::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    std::fprintf(stderr, "zelto-server: %s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
}

sqlite3_stmt* ServerState::statement(Query query) const {
    static_assert(std::size(kStateQueries) == kQueryCount, "a query for each statement");
    if (!_db) return nullptr;
    sqlite3_stmt*& prepared = _statements[size_t(query)];
    if (prepared) {
        sqlite3_reset(prepared);
        sqlite3_clear_bindings(prepared);
        return prepared;
    }
    if (sqlite3_prepare_v3(_db, kStateQueries[query], -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "zelto-server: %s: %s\n", kStateQueries[query], sqlite3_errmsg(_db));
        sqlite3_finalize(prepared);
        prepared = nullptr;
    }
    return prepared;
}

bool ServerState::run(Query query) const {
    sqlite3_stmt* s = statement(query);
    if (!s) return false;
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    if (!done) std::fprintf(stderr, "zelto-server: %s: %s\n", kStateQueries[query], sqlite3_errmsg(_db));
    sqlite3_reset(s);
    return done;
}

bool ServerState::open(const QString& file, QString* error) {
    const QString path = serverStateResolvedPath(file);
    if (path.isEmpty()) {
        *error = QStringLiteral("cannot open %1: its folder does not exist").arg(file);
        return false;
    }
    // Two servers on one file would overwrite each other's changes, and the
    // modules' counters in memory would go wrong: the second one does not
    // start. The lock sits on the file itself, whatever name reaches it.
    const QByteArray name = QFile::encodeName(path);
    _lockFd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat info {};
    if (_lockFd < 0 || ::fstat(_lockFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
        closeFile();
        return false;
    }
    if (::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
        *error = QStringLiteral("%1 is in use by another server").arg(file);
        closeFile();
        return false;
    }
    if ((info.st_mode & 077) != 0) ::fchmod(_lockFd, 0600);
    // SQLite makes its -wal and -shm files with the mode of the data file;
    // ones left by an earlier, wider mode are narrowed too.
    serverStateOwnerOnly(path + QStringLiteral("-wal"));
    serverStateOwnerOnly(path + QStringLiteral("-shm"));
    // The in-memory database made with the state gives way to the file.
    closeDatabase();
    QString why;
    if (!openDatabase(name, &why)) {
        *error = why.startsWith(QLatin1String("not a database"))
                     ? QStringLiteral("%1 is not a database of this server").arg(file)
                     : QStringLiteral("cannot open %1: %2").arg(file, why);
        closeFile();
        return false;
    }
    _file = path;
    return true;
}

void ServerState::readFailed(int step) const {
    if (step == SQLITE_DONE || step == SQLITE_ROW) return;
    std::fprintf(stderr, "zelto-server: the state could not be read: %s\n", sqlite3_errmsg(_db));
    // A request that could not read what it needs keeps none of its
    // changes: what looked missing may be there.
    if (_inRequest) _writeFailed = true;
}

std::optional<ServerState::Json> ServerState::read(const QString& module, const QString& user,
                                                   const QString& key) const {
    sqlite3_stmt* s = statement(kSelect);
    if (!s) {
        readFailed(SQLITE_ERROR);
        return std::nullopt;
    }
    stateBindText(s, 1, module);
    stateBindText(s, 2, user);
    stateBindText(s, 3, key);
    std::optional<Json> value;
    const int step = sqlite3_step(s);
    if (step == SQLITE_ROW) value = stateColumnJson(s, 0);
    else readFailed(step);
    sqlite3_reset(s);
    return value;
}

const ServerState::Json* ServerState::find(const QString& module, const QString& user, const QString& key) const {
    Key id(module, user, key);
    auto it = _cache.find(id);
    if (it == _cache.end()) it = _cache.emplace(std::move(id), read(module, user, key)).first;
    return it->second ? &*it->second : nullptr;
}

ServerState::Json ServerState::value(const QString& module, const QString& user, const QString& key,
                                     const Json& fallback) const {
    const Json* found = find(module, user, key);
    return found ? *found : fallback;
}

void ServerState::put(const QString& module, const QString& user, const QString& key, const Json& value) {
    write(module, user, key, &value);
}

void ServerState::remove(const QString& module, const QString& user, const QString& key) {
    write(module, user, key, nullptr);
}

ServerState::Rows ServerState::readRows(Query query, const QString& module, const QString& user,
                                        const QString& prefix) const {
    Rows out;
    sqlite3_stmt* s = statement(query);
    if (!s) {
        readFailed(SQLITE_ERROR);
        return out;
    }
    stateBindText(s, 1, module);
    stateBindText(s, 2, user);
    if (query == kRowsRange) {
        const QByteArray from = prefix.toUtf8();
        stateBindText(s, 3, from);
        stateBindText(s, 4, stateKeyPrefixEnd(from));
    }
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW)
        if (std::optional<Json> value = stateColumnJson(s, 1)) out.emplace(stateColumnText(s, 0), std::move(*value));
    readFailed(step);
    sqlite3_reset(s);
    return out;
}

ServerState::Rows ServerState::rows(const QString& module, const QString& user) const {
    return readRows(kRows, module, user, QString());
}

ServerState::Rows ServerState::rows(const QString& module, const QString& user, const QString& keyPrefix) const {
    // A prefix of nothing but 0xff bytes has no end: every key after it.
    if (stateKeyPrefixEnd(keyPrefix.toUtf8()).isEmpty()) {
        Rows all = rows(module, user);
        std::erase_if(all, [&keyPrefix](const auto& row) { return !row.first.startsWith(keyPrefix); });
        return all;
    }
    return readRows(kRowsRange, module, user, keyPrefix);
}

std::map<QString, ServerState::Rows> ServerState::users(const QString& module) const {
    std::map<QString, Rows> out;
    sqlite3_stmt* s = statement(kUsers);
    if (!s) {
        readFailed(SQLITE_ERROR);
        return out;
    }
    stateBindText(s, 1, module);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW)
        if (std::optional<Json> value = stateColumnJson(s, 2)) out[stateColumnText(s, 0)].emplace(stateColumnText(s, 1), std::move(*value));
    readFailed(step);
    sqlite3_reset(s);
    return out;
}

qint64 ServerState::nextNumber(const QString& name) {
    const qint64 next = value(QStringLiteral("counter"), QString(), name, 0).get<qint64>() + 1;
    put(QStringLiteral("counter"), QString(), name, next);
    return next;
}

bool ServerState::step(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) std::fprintf(stderr, "zelto-server: the state did not take a change: %s\n", sqlite3_errmsg(_db));
    sqlite3_reset(statement);
    if (!done && _inRequest) _writeFailed = true;
    return done;
}

void ServerState::write(const QString& module, const QString& user, const QString& key, const Json* value) {
    // Outside a request the statement is a transaction of its own. In a
    // request that already failed nothing more is written: SQLite may have
    // ended its transaction, and the rest would be stored on its own.
    bool written = false;
    sqlite3_stmt* s = _inRequest && _writeFailed ? nullptr : statement(value ? kInsert : kDelete);
    if (s) {
        stateBindText(s, 1, module);
        stateBindText(s, 2, user);
        stateBindText(s, 3, key);
        // UTF-8 as it is: a value's JSON text goes in without a round trip
        // through UTF-16, which costs a large value more than its writing.
        const std::string text = value ? value->dump() : std::string();
        if (value) sqlite3_bind_text64(s, 4, text.data(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        written = step(s);
    } else if (_inRequest) {
        _writeFailed = true;
    }
    // A value read before changes in place, so that pointers find() gave
    // stay valid; a change the database refused outside a request leaves
    // what it holds. What was not read is not kept: a request that writes
    // many rows holds none of them.
    const auto it = _cache.find(Key(module, user, key));
    if (it == _cache.end()) return;
    std::optional<Json>& cached = it->second;
    if (!written && !_inRequest) cached = read(module, user, key);
    else if (value) cached = *value;
    else cached.reset();
}

void ServerState::removeUser(const QString& user) {
    // Module by module through the index: there are few modules.
    QStringList modules;
    if (sqlite3_stmt* s = statement(kFirstModule); s && sqlite3_step(s) == SQLITE_ROW) modules.append(stateColumnText(s, 0));
    while (!modules.isEmpty()) {
        sqlite3_stmt* s = statement(kNextModule);
        if (!s) break;
        stateBindText(s, 1, modules.last());
        if (sqlite3_step(s) != SQLITE_ROW) break;
        modules.append(stateColumnText(s, 0));
    }
    bool removed = !(_inRequest && _writeFailed);
    for (const QString& module : modules) {
        sqlite3_stmt* s = removed ? statement(kDeleteUser) : nullptr;
        if (!s) {
            removed = false;
            if (_inRequest) _writeFailed = true;
            break;
        }
        stateBindText(s, 1, module);
        stateBindText(s, 2, user);
        removed = step(s) && removed;
    }
    for (auto& [id, cached] : _cache) {
        if (std::get<1>(id) != user) continue;
        if (!removed && !_inRequest) cached = read(std::get<0>(id), user, std::get<2>(id));
        else cached.reset();
    }
}

void ServerState::clear() {
    for (auto& [id, cached] : _cache) cached.reset();
    if (!_db) return;
    std::vector<QByteArray> tables;
    {
        sqlite3_stmt* list = nullptr;
        sqlite3_prepare_v2(_db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
                           &list, nullptr);
        while (list && sqlite3_step(list) == SQLITE_ROW) tables.push_back(stateColumnText(list, 0).toUtf8());
        sqlite3_finalize(list);
    }
    for (const QByteArray& table : tables) {
        QByteArray quoted = table;
        quoted.replace('"', "\"\"");
        exec(("DELETE FROM \"" + quoted + "\"").constData());
    }
}

void ServerState::begin() {
    if (_inRequest) return;
    _inRequest = true;
    _writeFailed = false;
    _cache.clear();
    if (_db && !run(kBegin)) _writeFailed = true;
}

bool ServerState::commit() {
    if (!_inRequest) return true;
    if (_db && (_writeFailed || !run(kCommit))) {
        std::fprintf(stderr, "zelto-server: the state file did not take a change\n");
        rollback();
        return false;
    }
    _inRequest = false;
    _cache.clear();
    return true;
}

void ServerState::rollback() {
    if (!_inRequest) return;
    _inRequest = false;
    // What the request read or wrote is read again when asked for.
    if (_db && sqlite3_get_autocommit(_db) == 0) run(kRollback);
    _cache.clear();
}
