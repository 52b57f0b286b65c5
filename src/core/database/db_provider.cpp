#include "core/database/db_provider.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "core/database/db_error.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_transaction.h"
#include "core/database/wal_checkpointer.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

const QString kFileName = QStringLiteral("zeltoapp.db");
// Journal files that belong to the database file and move with it.
const QStringList kSidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

std::function<QString()>& loginUserIdProvider() {
    static std::function<QString()> provider;
    return provider;
}

// The upgrade ladder: every step whose bound is above the version stored in
// the file runs, in this order.
enum class Step { Create, AddColumn, CleanImportBills, MigrateTags };

struct LadderStep {
    int below;
    Step step;
    const char* table = nullptr;
    const char* column = nullptr;
    const char* type = nullptr;
    const char* defaultValue = nullptr;
};

constexpr LadderStep kLadder[] = {
    {13, Step::Create, "asset_type"},
    {13, Step::Create, "user_asset"},
    {13, Step::Create, "bank"},
    {18, Step::AddColumn, "user_bill", "fromact", "TEXT", "NULL"},
    {18, Step::AddColumn, "user_bill", "targetact", "TEXT", "NULL"},
    {23, Step::AddColumn, "user_asset", "loan", "TEXT", "NULL"},
    {24, Step::Create, "user_card"},
    {26, Step::AddColumn, "category", "parentid", "INTEGER", "-1"},
    {26, Step::AddColumn, "category", "level", "INTEGER", "1"},
    {38, Step::AddColumn, "category", "editable", "INTEGER", "1"},
    {38, Step::AddColumn, "user_bill", "packid", "INTEGER", "-1"},
    {38, Step::AddColumn, "user_asset", "sort", "INTEGER", "0"},
    {39, Step::AddColumn, "user_asset", "lastpaytime", "INTEGER", "-1"},
    {44, Step::Create, "book_type"},
    {45, Step::Create, "key_value"},
    {46, Step::Create, "user_book2"},
    {46, Step::AddColumn, "user_bill", "bookid", "INTEGER", "-1"},
    {46, Step::AddColumn, "category", "bookid", "INTEGER", "-1"},
    {47, Step::Create, "user_budget"},
    {48, Step::AddColumn, "user_book2", "memberid", "TEXT", "NULL"},
    {49, Step::AddColumn, "user_bill", "images", "TEXT", "NULL"},
    {50, Step::Create, "user_installment"},
    {51, Step::AddColumn, "user_bill", "platform", "INTEGER", "0"},
    {54, Step::Create, "user_repeattask"},
    {55, Step::AddColumn, "user_bill", "username", "TEXT", "NULL"},
    {304, Step::AddColumn, "user_card", "sort", "INTEGER", "0"},
    {305, Step::AddColumn, "user_book2", "config", "TEXT", "NULL"},
    {306, Step::Create, "book_member"},
    {307, Step::AddColumn, "user_budget", "sort", "INTEGER", "0"},
    {312, Step::AddColumn, "user_asset", "currency", "TEXT", "NULL"},
    {312, Step::Create, "currency3"},
    {313, Step::AddColumn, "bank", "name2", "TEXT", "NULL"},
    {313, Step::AddColumn, "bank", "name3", "TEXT", "NULL"},
    {315, Step::AddColumn, "user_bill", "bookname", "TEXT", "NULL"},
    {736, Step::Create, "user_log"},
    {737, Step::AddColumn, "book_type", "icon", "TEXT", "NULL"},
    {740, Step::Create, "common_question"},
    {801, Step::Create, "asset_snapshot"},
    {803, Step::AddColumn, "user_log", "tag", "TEXT", "NULL"},
    {900, Step::CleanImportBills},
    {903, Step::AddColumn, "user_asset", "remark", "TEXT", "NULL"},
    {910, Step::Create, "grace_period_disable"},
    {913, Step::AddColumn, "bank", "type2", "TEXT", "''"},
    {914, Step::AddColumn, "book_type", "range", "TEXT", "NULL"},
    {938, Step::Create, "bill_tag_groups"},
    {938, Step::Create, "bill_tags8"},
    {938, Step::MigrateTags},
    {939, Step::Create, "saving_plan"},
    {939, Step::Create, "saving_transaction"},
};

// Reads one row of the former tag table the way a tag is read: "id",
// "name" and "userid" texts, "groupid" null or a text, the numbers with
// their defaults. None for a row without id or name (or with a groupid of
// another kind); throws for a value of the wrong kind.
std::optional<DbRow> readLegacyTag(const DbRow& row) {
    auto text = [&row](const char* key, bool required) -> DbRow {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null()) {
            if (required) throw std::runtime_error(std::string("tag without ") + key);
            return nullptr;
        }
        if (!it->is_string()) throw std::runtime_error(std::string("tag ") + key + " is not a text");
        return *it;
    };
    auto integer = [&row](const char* key, std::optional<qint64> fallback) -> DbRow {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null()) return fallback ? DbRow(*fallback) : DbRow(nullptr);
        if (!it->is_number_integer()) throw std::runtime_error(std::string("tag ") + key + " is not an integer");
        return *it;
    };
    if (!row.contains("id") || !row.contains("name")) return std::nullopt;
    const auto group = row.find("groupid");
    if (group != row.end() && !group->is_null() && !group->is_string()) return std::nullopt;

    DbRow tag = DbRow::object();
    tag["id"] = text("id", true);
    tag["groupid"] = group == row.end() ? DbRow(nullptr) : *group;
    tag["name"] = text("name", true);
    tag["sort"] = integer("sort", 0);
    tag["bookid"] = integer("bookid", std::nullopt);
    tag["userid"] = text("userid", true);
    tag["color"] = text("color", false);
    tag["createtime"] = integer("createtime", 0);
    tag["updatetime"] = integer("updatetime", 0);
    tag["status"] = integer("status", 1);
    return tag;
}

// Whether this process may write the file or folder: its owner's write bit
// is set and the system grants write access. A file or folder whose owner
// may not write it was made so on purpose, and is respected even by a
// process that could write it anyway.
bool dbProviderMayWrite(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return false;
    return (st.st_mode & S_IWUSR) && ::access(native.constData(), W_OK) == 0;
}

QString dbProviderFolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Creates a missing database file owner-only, and takes group and other
// access away from an existing one, keeping the owner's bits as they are.
// SQLite gives its journal files the permissions of the database file.
// True when the file may not be written, or its folder may not (where no
// journal can be made): it is then opened read-only, and neither the file's
// mode nor anything beside it is changed.
bool prepareFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) {
            throw DbError(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                          QStringLiteral("Cannot create the database file %1: %2").arg(path, file.errorString()));
        }
        file.close();
        return false;
    }
    if (!dbProviderMayWrite(path) || !dbProviderMayWrite(dbProviderFolderOf(path))) return true;
    const QFileDevice::Permissions permissions = file.permissions();
    if (permissions & kOthers) QFile::setPermissions(path, permissions & kOwnerBits);
    // Journal files an earlier read-only open left without write access
    // would make every write of this one fail.
    for (const QString& suffix : kSidecars) {
        const QString sidecar = path + suffix;
        if (!QFileInfo::exists(sidecar) || dbProviderMayWrite(sidecar)) continue;
        if (QFile::setPermissions(sidecar, kOwnerOnly)) {
            logger::loge(QStringLiteral("Gave the journal file %1 back its owner's write access").arg(sidecar));
        } else {
            logger::loge(QStringLiteral("The journal file %1 may not be written; changes may fail").arg(sidecar));
        }
    }
    return false;
}

// The text of a column for ALTER TABLE ADD COLUMN, which cannot add a key
// column, nor one that may not be null unless it has a default.
std::optional<QString> addableDefinition(const DbColumn& column) {
    if (column.has(DbColumn::PrimaryKey)) return std::nullopt;
    if (column.has(DbColumn::NotNull) && !column.defaultValue) return std::nullopt;
    return column.definition();
}

// Write-ahead logging with synchronous FULL: a commit is one append to the
// -wal file and one sync, against the rollback journal's several, and a
// committed bill survives a crash or power loss all the same. Set once the
// schema is in place, so that a file that cannot be opened is not touched.
void useWriteAheadLog(SqliteConnection& db) {
    SqliteStatement mode(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    const QString now = mode.step() ? mode.columnText(0) : QString();
    if (now.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        logger::loge(QStringLiteral("The database stays in journal mode %1").arg(now));
    db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

// A page cache of up to 32 MB, so that the bills of a large file stay in
// memory between lists instead of being read from the file again for every
// query (the default is 2 MB). Pages are only taken as they are read.
void usePageCache(SqliteConnection& db) { db.exec(QStringLiteral("PRAGMA cache_size=-32768")); }

QString readOnlyMessage(const QString& path) {
    const bool folderWritable = dbProviderMayWrite(dbProviderFolderOf(path));
    const QString what = folderWritable ? QStringLiteral("The database file %1 is read-only")
                                        : QStringLiteral("The folder of the database file %1 is read-only");
    return what.arg(path) + QStringLiteral(": your bills can be viewed, but changes cannot be saved.");
}

}  // namespace

DBProvider::DBProvider() = default;
DBProvider::~DBProvider() = default;

DBProvider& DBProvider::db() {
    static DBProvider instance;
    return instance;
}

SqliteConnection& DBProvider::database() {
    if (!_connection) {
        _connection = initDB();
        // A read-only file has no log of its own to copy.
        if (!_connection->isReadOnly()) _startCheckpointer();
    }
    return *_connection;
}

// A commit leaves the log to the checkpointer's thread. Without a thread
// SQLite's own checkpoint in the commit stays.
void DBProvider::_startCheckpointer() {
    try {
        _checkpointer = std::make_unique<WalCheckpointer>(*_connection);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("The database log is copied in each commit: ") + QString::fromUtf8(e.what()));
    }
}

bool DBProvider::setWriteAheadLog(bool wal) {
    SqliteConnection& db = database();
    if (db.isReadOnly()) return false;
    _checkpointer.reset();
    const auto inLog = [&db] {
        SqliteStatement mode(db, QStringLiteral("PRAGMA journal_mode"));
        return mode.step() && mode.columnText(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    };
    try {
        SqliteStatement change(db, wal ? QStringLiteral("PRAGMA journal_mode=WAL") : QStringLiteral("PRAGMA journal_mode=DELETE"));
        while (change.step()) {
        }
        db.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (...) {
        // The file stays as it was, and so does its checkpointer.
        if (inLog()) _startCheckpointer();
        throw;
    }
    const bool now = inLog();
    if (now) _startCheckpointer();
    return now == wal;
}

std::unique_ptr<SqliteConnection> DBProvider::initDB() {
    const QString path = getDataBaseFile();
    logger::logd(QStringLiteral("打开数据库 version=%1  path=%2").arg(DbSchema::version).arg(path));
    const bool readOnly = prepareFile(path);
    std::unique_ptr<SqliteConnection> connection = SqliteConnection::open(path, readOnly);
    usePageCache(*connection);
    _applySchema(*connection);
    if (connection->isReadOnly()) {
        logger::loge(readOnlyMessage(path));
    } else {
        useWriteAheadLog(*connection);
    }
    return connection;
}

void DBProvider::close() {
    _checkpointer.reset();
    _connection.reset();
}

bool DBProvider::isReadOnly() const { return _connection && _connection->isReadOnly(); }

DbOpenStatus DBProvider::tryOpen() {
    DbOpenStatus status;
    try {
        status.path = getDataBaseFile();
        const SqliteConnection& connection = database();
        if (connection.isReadOnly()) {
            status.state = DbOpenStatus::State::ReadOnly;
            status.message = readOnlyMessage(status.path);
        }
    } catch (const std::exception& e) {
        status.state = DbOpenStatus::State::Failed;
        status.message = QString::fromUtf8(e.what());
        logger::loge(QStringLiteral("The database could not be opened: ") + status.message);
    }
    return status;
}

DbOpenStatus DBProvider::startNewDatabase() {
    close();
    const QString path = getDataBaseFile();
    if (QFileInfo::exists(path)) {
        const QString aside = keepFileAside(QStringLiteral("unopenable"));
        if (aside.isEmpty()) {
            return {DbOpenStatus::State::Failed,
                    QStringLiteral("The database file %1 could not be put aside, so no new one was started.").arg(path), path};
        }
        logger::loge(QStringLiteral("The database file that could not be opened is kept as ") + aside);
    }
    return tryOpen();
}

QString DBProvider::keepFileAside(const QString& tag) {
    const QString path = getDataBaseFile();
    if (!QFileInfo::exists(path)) return {};
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs(), Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-') + stamp;
    QString aside = base;
    for (int n = 1; QFileInfo::exists(aside); ++n) aside = base + QStringLiteral("-%1").arg(n);
    // The main file first: once it is gone nothing opens the journals.
    const QStringList suffixes = QStringList{QString()} + kSidecars;
    QStringList moved;
    for (const QString& s : suffixes) {
        if (!QFileInfo::exists(path + s)) continue;
        QFile file(path + s);
        if (!file.rename(aside + s)) {
            logger::loge(QStringLiteral("Could not put the database file %1 aside: %2").arg(path + s, file.errorString()));
            for (const QString& m : moved) QFile::rename(aside + m, path + m);
            return {};
        }
        moved.append(s);
    }
    return aside;
}

void DBProvider::setLoginUserIdProvider(std::function<QString()> provider) {
    loginUserIdProvider() = std::move(provider);
}

QString DBProvider::getDataBaseFile() {
    const QString path = AppPaths::appDataFile(kFileName);
    if (!QFileInfo::exists(path)) _moveFromDocuments(path);
    return path;
}

void DBProvider::_moveFromDocuments(const QString& path) {
    QStringList placed;  // files already at the new place, removed again on failure
    QStringList temporaries;
    try {
        const QString documents = AppPaths::documentsDir();
        if (documents.isEmpty()) return;
        const QString old = QDir(documents).filePath(kFileName);
        if (!QFileInfo::exists(old)) return;

        // The main file first, then the journal files that belong to it.
        QStringList suffixes = {QString()};
        for (const QString& s : kSidecars) {
            if (QFileInfo::exists(old + s)) suffixes.append(s);
        }
        // Copy everything next to its new place, then rename into place, the
        // main file last: a half-done move never shows as a database file.
        for (const QString& s : suffixes) {
            const QString temporary = path + s + QStringLiteral(".moving");
            QFile::remove(temporary);
            QFile source(old + s);
            if (!source.copy(temporary)) {
                throw std::runtime_error(QStringLiteral("copy of %1 failed: %2").arg(old + s, source.errorString()).toStdString());
            }
            temporaries.append(temporary);
            QFile::setPermissions(temporary, kOwnerOnly);
        }
        for (qsizetype i = suffixes.size() - 1; i >= 0; --i) {
            const QString target = path + suffixes[i];
            const QString temporary = path + suffixes[i] + QStringLiteral(".moving");
            QFile::remove(target);
            QFile moved(temporary);
            if (!moved.rename(target)) {
                throw std::runtime_error(QStringLiteral("rename to %1 failed: %2").arg(target, moved.errorString()).toStdString());
            }
            temporaries.removeAll(temporary);
            placed.append(target);
        }
        for (const QString& s : suffixes) {
            if (!QFile::remove(old + s)) logger::loge(QStringLiteral("Could not remove the moved file ") + old + s);
        }
        logger::logd(QStringLiteral("Moved the database file from ") + old + QStringLiteral(" to ") + path);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("========zelto db 迁移失败: ") + QString::fromUtf8(e.what()));
        for (const QString& f : temporaries) QFile::remove(f);
        for (const QString& f : placed) QFile::remove(f);
    }
}

void DBProvider::_applySchema(SqliteConnection& db) {
    const int target = DbSchema::version;
    int stored = db.userVersion();
    if (stored == target) {
        // A file of this version made before the indexes existed gets them
        // now; a read-only file is used as it is.
        if (!db.isReadOnly()) {
            SqliteTransaction transaction(db);
            _createIndexes(db);
            transaction.commit();
        }
        return;
    }
    if (stored > target) {
        // A newer program wrote this file; its version is left as it is.
        logger::logd(QStringLiteral("Database version %1 is newer than %2; opened as it is").arg(stored).arg(target));
        return;
    }
    if (db.isReadOnly()) {
        throw DbError(SQLITE_READONLY, SQLITE_READONLY,
                      QStringLiteral("The database file is read-only and at version %1; it cannot be brought to version %2 "
                                     "without writing it")
                          .arg(stored)
                          .arg(target));
    }
    SqliteTransaction transaction(db);
    // Read again under the write lock: another process may have upgraded
    // the file in the meantime.
    stored = db.userVersion();
    if (stored >= target) {
        transaction.commit();
        return;
    }
    try {
        if (stored == 0) {
            _onCreate(db, target);
        } else {
            _onUpgrade(db, stored, target);
            _bringToSchema(db);
            _createIndexes(db);
        }
        db.setUserVersion(target);
        transaction.commit();
    } catch (const DbError& e) {
        throw e.withContext(
            QStringLiteral("Could not bring the database from version %1 to %2; it stays at version %1").arg(stored).arg(target));
    }
}

QString DBProvider::_buildAppendColumn(const QString& table, const QString& column, const QString& type,
                                       const std::optional<QString>& defaultValue) {
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column + QLatin1Char(' ') + type +
           QStringLiteral(" DEFAULT ") + defaultValue.value_or(QStringLiteral("NULL")) + QLatin1Char(';');
}

void DBProvider::_execute_sql(SqliteConnection& db, const QString& sql) {
    logger::logd(QStringLiteral("=======SQL========== ") + sql);
    db.exec(sql);
}

void DBProvider::_onCreate(SqliteConnection& db, int version) {
    logger::logd(QStringLiteral("创建数据库 version=%1").arg(version));
    for (const DbTable& table : DbSchema::tables()) _execute_sql(db, table.createSql());
    _createIndexes(db);
}

void DBProvider::_createIndexes(SqliteConnection& db) {
    const auto present = [&db](const QString& name) {
        SqliteStatement statement(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"));
        statement.bindAll({name});
        return statement.step();
    };
    bool allMade = true;
    for (const DbIndex& index : DbSchema::indexes()) {
        const QString name = QLatin1String(index.name);
        if (present(name)) continue;
        try {
            SqliteTransaction step(db);
            _execute_sql(db, index.createSql());
            step.commit();
        } catch (const DbError& e) {
            allMade = false;
            logger::loge(QStringLiteral("Could not make the index %1: %2").arg(name, e.message()));
        }
    }
    _createSearchIndex(db);
    // An index that was replaced goes only once its replacement is there:
    // until then the old one still serves the queries.
    if (!allMade) return;
    for (const char* retired : DbSchema::retiredIndexes()) {
        const QString name = QLatin1String(retired);
        if (!present(name)) continue;
        try {
            SqliteTransaction step(db);
            _execute_sql(db, QStringLiteral("DROP INDEX IF EXISTS ") + name);
            step.commit();
        } catch (const DbError& e) {
            logger::loge(QStringLiteral("Could not drop the index %1: %2").arg(name, e.message()));
        }
    }
}

// A statement over the search index's parts in sqlite_master:
// "SELECT <columns> FROM sqlite_master WHERE name IN (...)", bound.
static SqliteStatement dbProviderSearchIndexRows(SqliteConnection& db, const QString& columns) {
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM sqlite_master WHERE name IN (");
    SqlArgs names;
    for (const char* name : DbSchema::searchIndexObjects()) {
        sql += names.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        names.append(QString::fromLatin1(name));
    }
    SqliteStatement statement(db, sql + QLatin1Char(')'));
    statement.bindAll(names);
    return statement;
}

// Whether the search index's parts in the file are exactly the ones the
// statements make, each as written (one statement makes each part).
static bool dbProviderSearchIndexIs(SqliteConnection& db, const QStringList& creates) {
    SqliteStatement statement = dbProviderSearchIndexRows(db, QStringLiteral("sql"));
    QStringList stored;
    while (statement.step()) stored.append(statement.columnText(0));
    if (stored.size() != creates.size()) return false;
    for (const QString& create : creates)
        if (!stored.contains(create)) return false;
    return true;
}

void DBProvider::_createSearchIndex(SqliteConnection& db) {
    // The index is the one this program makes: every part there, each as
    // this program writes it.
    if (dbProviderSearchIndexIs(db, DbSchema::searchIndexCreateSql())) return;
    try {
        SqliteTransaction step(db);
        if (dbProviderSearchIndexIs(db, DbSchema::formerSearchIndexCreateSql())) {
            // The former triggers kept the index in step: only the
            // triggers are made again, and the index stays as it is.
            for (const QString& sql : DbSchema::searchIndexTriggerDropSql()) _execute_sql(db, sql);
            for (const QString& sql : DbSchema::searchIndexCreateSql().mid(1)) _execute_sql(db, sql);
            step.commit();
            return;
        }
        // An index an earlier build made otherwise, or one with only some
        // of its parts, is made again whole.
        for (const QString& sql : DbSchema::searchIndexDropSql()) _execute_sql(db, sql);
        for (const QString& sql : DbSchema::searchIndexCreateSql()) _execute_sql(db, sql);
        _execute_sql(db, DbSchema::searchIndexFillSql());
        step.commit();
    } catch (const DbError& e) {
        logger::loge(QStringLiteral("Could not make the bill search index: ") + e.message());
    }
}

bool DBProvider::hasSearchIndex(SqliteConnection& db) {
    SqliteStatement statement = dbProviderSearchIndexRows(db, QStringLiteral("count(*)"));
    return statement.step() && statement.columnInt64(0) == qint64(DbSchema::searchIndexObjects().size());
}

void DBProvider::_onUpgrade(SqliteConnection& db, int oldVersion, int newVersion) {
    logger::logd(QStringLiteral("Upgrading the database from version %1 to %2").arg(oldVersion).arg(newVersion));
    for (const LadderStep& s : kLadder) {
        if (s.below <= oldVersion) continue;
        switch (s.step) {
        case Step::Create:
            // IF NOT EXISTS: a table that is already there is left alone.
            _execute_sql(db, DbSchema::createSql(QString::fromLatin1(s.table)));
            break;
        case Step::AddColumn: {
            const QString table = QLatin1String(s.table);
            const QString column = QLatin1String(s.column);
            // A table created by an earlier step already has its current
            // columns; adding one again is the one failure to expect.
            const QStringList columns = db.columnNames(table);
            if (columns.contains(column)) {
                logger::logd(QStringLiteral("Column %1.%2 exists; not added again").arg(table, column));
                break;
            }
            // A table the file should have had but lacks is made in its
            // current form once the ladder is done.
            if (columns.isEmpty()) {
                logger::loge(QStringLiteral("Table %1 is missing; column %2 is not added to it").arg(table, column));
                break;
            }
            _execute_sql(db, _buildAppendColumn(table, column, QLatin1String(s.type), QString::fromLatin1(s.defaultValue)));
            break;
        }
        case Step::CleanImportBills: {
            const QStringList columns = db.columnNames(QStringLiteral("user_bill"));
            if (columns.isEmpty()) break;
            // A file that lacks a column the clean-up reads (a damaged one)
            // holds no bill it could match: the column is added with its
            // default once the ladder is done.
            const QStringList needed = {QStringLiteral("userid"), QStringLiteral("status"), QStringLiteral("packid")};
            const auto lacking = std::find_if(needed.begin(), needed.end(), [&columns](const QString& c) {
                return !columns.contains(c, Qt::CaseInsensitive);
            });
            if (lacking != needed.end()) {
                logger::loge(QStringLiteral("user_bill lacks its column %1; no import bills to clean up").arg(*lacking));
                break;
            }
            const auto& provider = loginUserIdProvider();
            const int count = deleteWrongDeletedImportBills(db, provider ? provider() : QString());
            logger::logd(QStringLiteral("deleteWrongDeletedImportBills count=%1").arg(count));
            break;
        }
        case Step::MigrateTags:
            _migrateTags(db);
            break;
        }
    }
}

void DBProvider::_bringToSchema(SqliteConnection& db) {
    for (const DbTable& table : DbSchema::tables()) {
        const QString name = QLatin1String(table.name);
        const QStringList present = db.columnNames(name);
        if (present.isEmpty()) {
            _execute_sql(db, table.createSql());
            logger::loge(QStringLiteral("Repaired the database: created the missing table %1").arg(name));
            continue;
        }
        for (const DbColumn& column : table.columns) {
            const QString columnName = QLatin1String(column.name);
            if (present.contains(columnName, Qt::CaseInsensitive)) continue;
            const std::optional<QString> definition = addableDefinition(column);
            if (!definition) {
                throw DbError(SQLITE_ERROR, SQLITE_ERROR,
                              QStringLiteral("Table %1 lacks its column %2, which cannot be added").arg(name, columnName));
            }
            _execute_sql(db, QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" ADD COLUMN ") + *definition);
            logger::loge(QStringLiteral("Repaired the database: added the missing column %1.%2").arg(name, columnName));
        }
    }
}

int DBProvider::deleteWrongDeletedImportBills(SqliteConnection& db, const QString& userId) {
    return db.execute(QStringLiteral("DELETE from user_bill WHERE userid=? AND status>? and packid>0"), {userId, 10086});
}

bool DBProvider::_migrateTags(SqliteConnection& db) {
    if (!db.tableExists(QStringLiteral("bill_tags"))) {
        logger::logd(QStringLiteral("No former tag table bill_tags; nothing to move"));
        return false;
    }
    QList<DbRow> tags;
    {
        SqliteStatement select(db, QStringLiteral("SELECT * FROM bill_tags"));
        while (select.step()) {
            const DbRow row = select.row();
            try {
                if (std::optional<DbRow> tag = readLegacyTag(row)) tags.append(std::move(*tag));
            } catch (const std::exception& e) {
                logger::loge(QStringLiteral("Skipped an unreadable row of bill_tags: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    if (!tags.isEmpty()) {
        SqliteTransaction transaction(db);
        SqliteStatement insert(db, QStringLiteral("INSERT OR REPLACE INTO bill_tags8 (id,groupid,name,sort,bookid,userid,color,"
                                                  "createtime,updatetime,status) VALUES (?,?,?,?,?,?,?,?,?,?)"));
        for (const DbRow& tag : tags) {
            insert.reset();
            SqlArgs values;
            for (auto it = tag.begin(); it != tag.end(); ++it) values.append(SqlValue::fromJson(it.value()));
            insert.bindAll(values);
            insert.execute();
        }
        transaction.commit();
    }
    logger::logd(QStringLiteral("======迁移 user_tag 表成功,count=%1").arg(tags.size()));
    return true;
}
