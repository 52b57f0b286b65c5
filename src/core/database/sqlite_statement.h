#pragma once

#include <vector>

#include <QString>

#include "core/database/db_error.h"
#include "core/database/sql_value.h"

struct sqlite3_stmt;
class SqliteConnection;

// A prepared statement. Owns the SQLite statement and finalises it when
// destroyed; movable, not copyable. Every failing call throws DbError.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds one value to the placeholder at a 1-based index.
    void bind(int index, const SqlValue& value);
    // Binds the values to the placeholders in order. The number of values
    // must match the number of placeholders exactly: a missing value would
    // otherwise silently become null.
    void bindAll(const SqlArgs& args);

    // Advances to the next row: true when a row is ready, false when the
    // statement is done.
    bool step();
    // Runs the statement to its end; the number of rows it changed.
    int execute();
    // Makes the statement ready to run again, with its bindings cleared.
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    bool columnIsNull(int index) const;
    qint64 columnInt64(int index) const;
    QString columnText(int index) const;
    // The current row as a JSON object, column name to value.
    DbRow row() const;

    const QString& sql() const { return _sql; }
    // The SQLite statement itself, for readers that take the columns of
    // each row straight from it.
    sqlite3_stmt* handle() const { return _stmt; }

private:
    DbRow _columnValue(int index) const;

    SqliteConnection* _connection;
    sqlite3_stmt* _stmt = nullptr;
    QString _sql;
    // The result's column names as last seen (SQLite keeps them until the
    // statement is prepared again), and whether they are all different.
    mutable std::vector<const char*> _columnNames;
    mutable bool _uniqueColumnNames = false;
};
