#include "server_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ServerState::Rows& emptyStateRows() {
    static const ServerState::Rows rows;
    return rows;
}

const std::map<QString, ServerState::Rows>& emptyStateUsers() {
    static const std::map<QString, ServerState::Rows> users;
    return users;
}

struct StateStatement {
    sqlite3_stmt* handle = nullptr;
    StateStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
    ~StateStatement() { sqlite3_finalize(handle); }
    void bind(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(handle, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // UTF-8 as it is: a value's JSON text goes in without a round trip
    // through UTF-16, which costs a large value more than its writing.
    void bind(int index, const std::string& utf8) {
        sqlite3_bind_text64(handle, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    QString column(int index) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(handle, index)),
                                 sqlite3_column_bytes(handle, index));
    }
};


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
              "value TEXT NOT NULL, PRIMARY KEY (module, user, key))")) {
        *error = QStringLiteral("not a database of this server");
        sqlite3_close(_db);
        _db = nullptr;
        return false;
    }
    return true;
}

void ServerState::closeFile() {
    if (_db) sqlite3_close(_db);
    _db = nullptr;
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

bool ServerState::open(const QString& file, QString* error) {
    const QString path = serverStateResolvedPath(file);
    if (path.isEmpty()) {
        *error = QStringLiteral("cannot open %1: its folder does not exist").arg(file);
        return false;
    }
    // Two servers on one file would each keep their own copy in memory and
    // overwrite each other's changes: the second one does not start. The
    // lock sits on the file itself, whatever name reaches it.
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
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    QString why;
    if (!openDatabase(name, &why)) {
        *error = why.startsWith(QLatin1String("not a database"))
                     ? QStringLiteral("%1 is not a database of this server").arg(file)
                     : QStringLiteral("cannot open %1: %2").arg(file, why);
        closeFile();
        return false;
    }
    _modules.clear();
    StateStatement select(_db, "SELECT module, user, key, value FROM state");
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(select.handle)) == SQLITE_ROW) {
        Json value = Json::parse(select.column(3).toStdString(), nullptr, false);
        if (value.is_discarded()) continue;
        _modules[select.column(0)][select.column(1)][select.column(2)] = std::move(value);
    }
    if (step != SQLITE_DONE) {
        *error = QStringLiteral("cannot read %1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(_db)));
        closeFile();
        return false;
    }
    _file = path;
    return true;
}

const ServerState::Json* ServerState::find(const QString& module, const QString& user, const QString& key) const {
    const Rows& all = rows(module, user);
    const auto it = all.find(key);
    return it == all.end() ? nullptr : &it->second;
}

ServerState::Json ServerState::value(const QString& module, const QString& user, const QString& key,
                                     const Json& fallback) const {
    const Json* found = find(module, user, key);
    return found ? *found : fallback;
}

void ServerState::remember(const QString& module, const QString& user, const QString& key) {
    if (!_inRequest) return;
    const auto id = std::make_tuple(module, user, key);
    if (_undo.count(id)) return;
    const Json* before = find(module, user, key);
    _undo.emplace(id, before ? std::optional<Json>(*before) : std::nullopt);
}

void ServerState::put(const QString& module, const QString& user, const QString& key, const Json& value) {
    remember(module, user, key);
    _modules[module][user][key] = value;
    write(module, user, key, &value);
}

void ServerState::remove(const QString& module, const QString& user, const QString& key) {
    auto moduleIt = _modules.find(module);
    if (moduleIt == _modules.end()) return;
    auto userIt = moduleIt->second.find(user);
    if (userIt == moduleIt->second.end() || !userIt->second.count(key)) return;
    remember(module, user, key);
    userIt->second.erase(key);
    if (userIt->second.empty()) moduleIt->second.erase(userIt);
    write(module, user, key, nullptr);
}

const ServerState::Rows& ServerState::rows(const QString& module, const QString& user) const {
    const auto moduleIt = _modules.find(module);
    if (moduleIt == _modules.end()) return emptyStateRows();
    const auto userIt = moduleIt->second.find(user);
    return userIt == moduleIt->second.end() ? emptyStateRows() : userIt->second;
}

const std::map<QString, ServerState::Rows>& ServerState::users(const QString& module) const {
    const auto it = _modules.find(module);
    return it == _modules.end() ? emptyStateUsers() : it->second;
}

qint64 ServerState::nextNumber(const QString& name) {
    const qint64 next = value(QStringLiteral("counter"), QString(), name, 0).get<qint64>() + 1;
    put(QStringLiteral("counter"), QString(), name, next);
    return next;
}

void ServerState::write(const QString& module, const QString& user, const QString& key, const Json* value) {
    if (!_db) return;
    const bool own = !_inRequest;
    if (own) begin();
    if (value) {
        StateStatement insert(_db, "INSERT OR REPLACE INTO state (module, user, key, value) VALUES (?, ?, ?, ?)");
        insert.bind(1, module);
        insert.bind(2, user);
        insert.bind(3, key);
        insert.bind(4, value->dump());
        if (sqlite3_step(insert.handle) != SQLITE_DONE) _writeFailed = true;
    } else {
        StateStatement erase(_db, "DELETE FROM state WHERE module = ? AND user = ? AND key = ?");
        erase.bind(1, module);
        erase.bind(2, user);
        erase.bind(3, key);
        if (sqlite3_step(erase.handle) != SQLITE_DONE) _writeFailed = true;
    }
    if (own) commit();
}

void ServerState::removeUser(const QString& user) {
    for (auto& [module, users] : _modules) {
        const auto it = users.find(user);
        if (it == users.end()) continue;
        std::vector<QString> keys;
        for (const auto& row : it->second) keys.push_back(row.first);
        const QString name = module;
        for (const QString& key : keys) remove(name, user, key);
    }
}

void ServerState::clear() {
    _modules.clear();
    if (!_db) return;
    std::vector<QByteArray> tables;
    {
        StateStatement list(_db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (sqlite3_step(list.handle) == SQLITE_ROW) tables.push_back(list.column(0).toUtf8());
    }
    for (const QByteArray& table : tables) exec(("DELETE FROM \"" + table + "\"").constData());
}

void ServerState::begin() {
    if (_inRequest) return;
    _inRequest = true;
    _writeFailed = false;
    _undo.clear();
    if (_db && !exec("BEGIN IMMEDIATE")) _writeFailed = true;
}

bool ServerState::commit() {
    if (!_inRequest) return true;
    if (_db && (_writeFailed || !exec("COMMIT"))) {
        std::fprintf(stderr, "zelto-server: the state file did not take a change\n");
        rollback();
        return false;
    }
    _inRequest = false;
    _undo.clear();
    return true;
}

void ServerState::rollback() {
    if (!_inRequest) return;
    _inRequest = false;
    if (_db) exec("ROLLBACK");
    for (auto& [id, before] : _undo) {
        const auto& [module, user, key] = id;
        if (before) {
            _modules[module][user][key] = std::move(*before);
            continue;
        }
        auto moduleIt = _modules.find(module);
        if (moduleIt == _modules.end()) continue;
        auto userIt = moduleIt->second.find(user);
        if (userIt == moduleIt->second.end()) continue;
        userIt->second.erase(key);
        if (userIt->second.empty()) moduleIt->second.erase(userIt);
    }
    _undo.clear();
}
