#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// One column of a table: its name, its declared type (as SQLite will store
// it), its constraints and its default (an SQL literal, or none).
struct DbColumn {
    enum Flag : unsigned { None = 0, NotNull = 1, PrimaryKey = 2, AutoIncrement = 4 };

    const char* name;
    const char* type;
    unsigned flags = None;
    const char* defaultValue = nullptr;

    bool has(Flag flag) const { return (flags & flag) != 0; }
    // The column's text in a CREATE TABLE statement.
    QString definition() const;
};

// One table with its columns in their order.
struct DbTable {
    const char* name;
    std::span<const DbColumn> columns;

    const DbColumn* column(QStringView columnName) const;
    // CREATE TABLE IF NOT EXISTS with every column, so that a table that
    // already exists is left alone.
    QString createSql() const;
};

// One index of a table, named by its columns in their order. Indexes change
// no table and no column: they only let the list queries find their rows
// without reading the whole table.
struct DbIndex {
    const char* name;
    const char* table;
    const char* columns;  // "a, b, c"
    // A partial index holds only the rows this condition is true for. SQLite
    // uses it only for a statement whose WHERE contains the very same term
    // ("fromid=? AND fromid>0", not "fromid=?" alone), so each statement
    // that should use it carries the term.
    const char* where = nullptr;

    // CREATE INDEX IF NOT EXISTS, so that an index already there is left alone.
    QString createSql() const;
};

// The schema of the database file, written down as data: every table the
// program keeps, in the order a new file creates them. The CREATE
// statements are made from it, and tests check the file against it.
class DbSchema {
public:
    // The schema version kept in the file's user version.
    static constexpr int version = 939;

    static std::span<const DbTable> tables();
    // The table of that name, or null for a table the schema does not hold.
    static const DbTable* table(QStringView name);
    // The indexes the list queries use, made after the tables.
    static std::span<const DbIndex> indexes();
    // Names of indexes an older file may hold that indexes() replaces; they
    // are dropped once their replacements are made.
    static std::span<const char* const> retiredIndexes();
    // The CREATE statement of a table of the schema (throws DbError for a
    // name the schema does not hold).
    static QString createSql(QStringView table);

    // The full-text index of bill remarks that the keyword search reads
    // instead of every remark: an FTS5 table of trigrams (so it finds any
    // part of a remark of three or more characters) holding each remark of
    // three or more characters as it is, under its bill's id (the trigrams
    // fold letters of every script themselves), with plain SQL only, so
    // that any connection may write bills,
    // and the triggers that keep it in step with user_bill in the
    // transaction of every write. Like the list indexes it changes no table
    // of the schema: a file without it (or with only some of its parts) gets
    // it whole when opened, and a program without it reads the remarks.
    static constexpr const char* searchIndexTable = "bill_search";
    // The index table and its triggers, in the order they are made.
    static std::span<const char* const> searchIndexObjects();
    static QStringList searchIndexCreateSql();
    // Fills a new index from the bills already there.
    static QString searchIndexFillSql();
    // Drops every part that exists.
    static QStringList searchIndexDropSql();
    // Drops the triggers alone.
    static QStringList searchIndexTriggerDropSql();
    // The parts as the builds before the current triggers made them, each
    // part of which kept the index in step as the current ones do: a file
    // with exactly these gets the current triggers, and its index is kept.
    static QStringList formerSearchIndexCreateSql();
};
