/*
 * Wraps one prepared SQLite statement: the constructor compiles the SQL, bind and bindAll fill the
 * placeholders, step moves through the result, and the column readers and row() take values from
 * the current row. SQLite's error codes become DbError through the connection, which therefore has
 * to outlive the statement. Before a statement is bound and run again it needs reset, which also
 * drops the old values. row() keeps the column names between calls, so that rows after the first
 * cost less.
 */
#include "core/database/sqlite_statement.h"

#include <set>
#include <string_view>

#include <sqlite3.h>

#include "core/database/sqlite_connection.h"

SqliteStatement::SqliteStatement(SqliteConnection& connection, const QString& sql)
    : _connection(&connection), _sql(sql) {
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(connection.handle(), text.constData(), static_cast<int>(text.size()), &_stmt, &tail);
    if (rc != SQLITE_OK) {
        // Built before the finalize below, since a further SQLite call could change the error the
        // connection reports.
        const DbError error = connection.lastError(rc, sql);
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
        throw error;
    }
    // SQLite answers OK but gives no statement when the text holds only blanks or comments.
    if (!_stmt) throw DbError::misuse(QStringLiteral("Empty statement"), sql);
    // One statement per object: trailing text would be silently ignored.
    while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\t' || *tail == '\r' || *tail == ';')) ++tail;
    // "SELECT 1; " passes, as only blanks follow. "SELECT 1; SELECT 2" stops at the second SELECT
    // and throws; a comment after the semicolon is refused too.
    if (tail && *tail) {
        // A constructor that throws never gets its destructor run, so the statement is freed by
        // hand.
        sqlite3_finalize(_stmt);
        _stmt = nullptr;
        throw DbError::misuse(QStringLiteral("More than one statement in one prepare"), sql);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_stmt); }

// The source is left with a null statement, which sqlite3_finalize accepts, so its destructor
// frees nothing. The column names are not taken along; row() collects them again.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _connection(other._connection), _stmt(other._stmt), _sql(std::move(other._sql)) {
    other._stmt = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is freed before its pointer is overwritten; without the self
        // check above, a self-move would free the one it keeps.
        sqlite3_finalize(_stmt);
        _connection = other._connection;
        _stmt = other._stmt;
        _sql = std::move(other._sql);
        other._stmt = nullptr;
        _columnNames.clear();  // seen on the statement finalized above
    }
    return *this;
}

void SqliteStatement::bind(int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    switch (value.type()) {
    case SqlValue::Type::Null:
        rc = sqlite3_bind_null(_stmt, index);
        break;
    case SqlValue::Type::Integer:
        rc = sqlite3_bind_int64(_stmt, index, value.toInt64());
        break;
    case SqlValue::Type::Real:
        rc = sqlite3_bind_double(_stmt, index, value.toReal());
        break;
    case SqlValue::Type::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the value may be gone
        // by the time step runs.
        rc = sqlite3_bind_text64(_stmt, index, value.bytes().constData(), static_cast<sqlite3_uint64>(value.bytes().size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    case SqlValue::Type::Blob:
        rc = sqlite3_bind_blob64(_stmt, index, value.bytes().constData(), static_cast<sqlite3_uint64>(value.bytes().size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK) throw _connection->lastError(rc, _sql);
}

void SqliteStatement::bindAll(const SqlArgs& args) {
    const int expected = sqlite3_bind_parameter_count(_stmt);
    if (args.size() != expected) {
        throw DbError::misuse(
            QStringLiteral("The statement has %1 placeholders but %2 values were given").arg(expected).arg(args.size()), _sql);
    }
    // SQLite counts placeholders from 1, the list from 0: args[0] goes to placeholder 1.
    for (int i = 0; i < expected; ++i) bind(i + 1, args[i]);
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw _connection->lastError(rc, _sql);
}

int SqliteStatement::execute() {
    // Rows the statement returns are skipped. The loop ends only when it is done, as a failure
    // throws out of step.
    while (step()) {
    }
    return _connection->changes();
}

void SqliteStatement::reset() {
    // The result code is ignored: it repeats the error of the last step, which step has already
    // thrown.
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(_stmt); }

QString SqliteStatement::columnName(int index) const { return QString::fromUtf8(sqlite3_column_name(_stmt, index)); }

bool SqliteStatement::columnIsNull(int index) const { return sqlite3_column_type(_stmt, index) == SQLITE_NULL; }

qint64 SqliteStatement::columnInt64(int index) const { return sqlite3_column_int64(_stmt, index); }

QString SqliteStatement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
    // The text is fetched before its length, because fetching may convert the value and the length
    // must count the converted bytes. NULL gives a null QString.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(_stmt, index)) : QString();
}

DbRow SqliteStatement::_columnValue(int i) const {
    switch (sqlite3_column_type(_stmt, i)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(_stmt, i));
    case SQLITE_FLOAT: return sqlite3_column_double(_stmt, i);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, i));
        // The length comes from SQLite, so text with a zero byte inside is kept whole.
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(_stmt, i));
        const int size = sqlite3_column_bytes(_stmt, i);
        // SQLite gives a null pointer and size 0 for an empty blob, which makes an empty vector.
        return DbRow::binary(std::vector<std::uint8_t>(data, data + size));
    }
    default: return nullptr;
    }
}

DbRow SqliteStatement::row() const {
    const int count = sqlite3_column_count(_stmt);
    bool known = static_cast<int>(_columnNames.size()) == count;
    // Compares addresses, not text. As long as SQLite hands out the same ones, the names and the
    // check for duplicates below are reused.
    for (int i = 0; known && i < count; ++i) known = sqlite3_column_name(_stmt, i) == _columnNames[static_cast<size_t>(i)];
    if (!known) {
        _columnNames.clear();
        std::set<std::string_view> seen;
        _uniqueColumnNames = true;
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(_stmt, i);
            _columnNames.push_back(name);
            // For the columns id, name, id the third insert fails and the flag turns false; it
            // then stays false for the rest.
            _uniqueColumnNames = _uniqueColumnNames && seen.insert(name ? name : "").second;
        }
    }
    DbRow out = DbRow::object();
    if (_uniqueColumnNames) {
        // Every name is new: append in column order without looking each
        // one up in the object first.
        auto& fields = static_cast<DbRow::object_t::Container&>(out.get_ref<DbRow::object_t&>());
        fields.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const char* name = _columnNames[static_cast<size_t>(i)];
            fields.emplace_back(name ? name : "", _columnValue(i));
        }
        return out;
    }
    // A later column of the same name takes the first one's place.
    for (int i = 0; i < count; ++i) {
        const char* name = _columnNames[static_cast<size_t>(i)];
        // Columns a, b, a with the values 1, 2, 3 give a = 3 and b = 2.
        out[name ? name : ""] = _columnValue(i);
    }
    return out;
}
