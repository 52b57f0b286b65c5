#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/sql_value.h"
#include "database/order_by_col.h"

class SqliteConnection;
class SqliteStatement;

// How a list query is cut and ordered. With whereEquals true the condition
// list holds column names (each becomes "column=?"); with false it holds
// complete condition fragments written in the code ("time<=?").
struct QueryOptions {
    std::optional<int> limit = std::nullopt;
    QList<OrderByCol> orderCols = {};
    bool whereEquals = true;
};

// The part of every DAO that works on rows, whatever the record type. A DAO
// keeps no state: every call takes the one connection from DBProvider.
// Failures are thrown as DbError, never turned into an empty result; an
// empty result always means "no rows".
//
// Names put into SQL text (table, key, columns, order columns) must be plain
// identifiers written in the code; anything else is refused. Every value
// goes in as a bound parameter. An empty condition list means no condition.
class BaseDaoCore {
public:
    virtual ~BaseDaoCore() = default;

    virtual QString getTableName() const = 0;
    // The key column of findItemById, findById and deleteById.
    virtual QString getPKName() const;

    // SELECT * with the conditions, order and limit.
    QList<DbRow> listAllRaw(const QStringList& wheres = {}, const SqlArgs& args = {},
                            const QueryOptions& options = {}) const;
    // The statement of listAllRaw, prepared and bound, for a reader that
    // takes the rows from it one by one.
    SqliteStatement prepareList(const QStringList& wheres = {}, const SqlArgs& args = {},
                                const QueryOptions& options = {}) const;
    // The row whose key equals the key; none for a null key (no query) or
    // when there is no such row.
    std::optional<DbRow> findItemById(const SqlValue& key) const;

    // findItemById for many keys in a row (the categories and tags of a
    // bill list): the statement is prepared once, on the first key, and run
    // again for each further key. Lives no longer than the DAO it reads.
    class KeyLookup {
    public:
        explicit KeyLookup(const BaseDaoCore& dao);
        ~KeyLookup();
        KeyLookup(const KeyLookup&) = delete;
        KeyLookup& operator=(const KeyLookup&) = delete;
        std::optional<DbRow> find(const SqlValue& key);

    private:
        const BaseDaoCore& _dao;
        std::unique_ptr<SqliteStatement> _statement;
    };
    // Writes one row with INSERT OR REPLACE: a row with the same key is
    // replaced whole (columns the row leaves out take their defaults).
    bool insertOrReplaceRow(const DbRow& row) const;
    // Deletes the matching rows (every row without conditions); the count.
    int deleteAll(const QStringList& wheres = {}, const SqlArgs& whereArgs = {}, bool whereEquals = true) const;
    // Deletes the rows whose key equals the key; true when one went.
    bool deleteById(const SqlValue& key) const;
    // Sets the columns of the rows that match the column equalities; the
    // number of rows changed.
    int updateFieldsBy(const QStringList& wheres, const SqlArgs& args, const SqlFields& values) const;
    // The row of each key gets "sort" = the key's position in the list (0,
    // 1, 2 ...) and nothing else changes, in one transaction: a sort page's
    // copies never write back balances or names that changed meanwhile.
    void writeSortOrder(const SqlArgs& keys) const;

    // Bill-table operations, whatever the DAO: they always act on user_bill.
    // Deletes the bills in one transaction; a failing delete does not stop
    // the others, but is reported (thrown) once the rest is committed. False
    // for an empty list.
    bool deleteByIds(const QList<qint64>& ids) const;
    // UPDATE OR REPLACE of the bill's columns; true when a row was changed.
    bool updateFields(qint64 billId, const SqlFields& values) const;

    // " a=? AND b=? " (or the fragments joined the same way); none for an
    // empty list.
    static std::optional<QString> generateWhereAndSQL(const QStringList& wheres, bool whereEquals = true);
    // " a DESC, b ASC"; none for an empty list.
    static std::optional<QString> buildOrderSQL(const QList<OrderByCol>& orderCols);
    // Escapes the LIKE wildcards and the escape character itself with "/",
    // for a pattern "%" + escaped + "%" followed by escapeValue().
    static QString escapeKeyword(const QString& text);
    // " ESCAPE '/'"
    static QString escapeValue();

    static SqliteConnection& database();

    // The columns and values of one row as an INSERT binds them.
    struct BoundRow {
        QStringList columns;
        SqlArgs values;
    };

protected:
    // The row's columns and values as written: a NOT NULL column the row
    // gives null or nothing for takes its neutral value. Throws DbError for
    // a row that is not an object, has no columns or has an amount that is
    // not finite.
    BoundRow bindDbRow(const DbRow& row) const;
    // Refuses (throws DbError) an infinite or NaN real of the column.
    static void checkFinite(const QString& table, const QString& column, const SqlValue& value);

    // Hands out the rows of a batch one by one; none at the end.
    using RowSource = std::function<std::optional<BoundRow>()>;
    struct Scope {
        QStringList wheres;
        SqlArgs args;
        bool whereEquals;
    };
    // In one transaction: deletes the scope's rows (when given), then writes
    // every row with INSERT OR REPLACE. All or nothing.
    void writeRows(const RowSource& next, const std::optional<Scope>& clearFirst) const;
    void logUnreadableRow(const DbRow& row, const std::exception& error) const;
};

// The DAO base of one record type. A subclass names its table (and key
// column, when it is not "id") and reads a row into a record; the record
// gives its row through toDbJson().
template <class T>
class BaseDao : public BaseDaoCore {
public:
    using Ptr = std::shared_ptr<T>;
    using List = QList<Ptr>;
    using Filter = std::function<bool(const T&)>;

    // One row into one record; null when the row gives none. May throw for
    // a row it cannot read: that row is then skipped and logged.
    virtual Ptr parseFromDB(const DbRow& row) const = 0;
    // The record's row: one column per key.
    virtual DbRow toDbRow(const T& record) const { return record.toDbJson(); }
    // The record's row as a batch write binds it: toDbRow() read column by
    // column, unless a DAO writes the same columns and values directly.
    virtual BoundRow boundRow(const T& record) const { return bindDbRow(toDbRow(record)); }

    // parseDB of listAllRaw.
    List listAll(const QStringList& wheres = {}, const SqlArgs& args = {}, const QueryOptions& options = {},
                 const Filter& dbFilter = {}) const {
        return parseDB(listAllRaw(wheres, args, options), dbFilter);
    }

    // Every row read in order; rows that give no record, rows that cannot be
    // read (logged) and records the filter does not accept are left out.
    List parseDB(const QList<DbRow>& rows, const Filter& dbFilter = {}) const {
        List out;
        out.reserve(rows.size());
        for (const DbRow& row : rows) {
            Ptr record = readRow(row);
            if (!record) continue;
            if (dbFilter && !dbFilter(*record)) continue;
            out.append(std::move(record));
        }
        return out;
    }

    // The record whose key equals the key; null for a null key (no query),
    // for no row, and for a row that cannot be read (logged).
    Ptr findById(const SqlValue& key) const {
        const std::optional<DbRow> row = findItemById(key);
        return row ? readRow(*row) : nullptr;
    }
    // The same through a lookup made over this DAO.
    Ptr findById(KeyLookup& lookup, const SqlValue& key) const {
        const std::optional<DbRow> row = lookup.find(key);
        return row ? readRow(*row) : nullptr;
    }

    // False for a null record, else true once the row is written.
    bool insertOrReplace(const Ptr& record) const { return record && insertOrReplace(*record); }
    bool insertOrReplace(const T& record) const { return insertOrReplaceRow(toDbRow(record)); }
    bool update(const Ptr& record) const { return insertOrReplace(record); }
    bool update(const T& record) const { return insertOrReplace(record); }

    // Writes every non-null record in one transaction, all or none. With
    // clearAllAtFirst the table is emptied first, in the same transaction:
    // a failed write leaves the old rows in place.
    void saveAll(const List& records, bool clearAllAtFirst = false) const {
        writeRows(sourceOf(records), clearAllAtFirst ? std::optional<Scope>(Scope{{}, {}, true}) : std::nullopt);
    }

    // Replaces the rows of a scope with the records: deletes the rows that
    // match the conditions and writes the records, in one transaction.
    void replaceAll(const QStringList& wheres, const SqlArgs& whereArgs, const List& records,
                    bool whereEquals = true) const {
        writeRows(sourceOf(records), Scope{wheres, whereArgs, whereEquals});
    }

private:
    Ptr readRow(const DbRow& row) const {
        try {
            return parseFromDB(row);
        } catch (const std::exception& e) {
            logUnreadableRow(row, e);
            return nullptr;
        }
    }

    RowSource sourceOf(const List& records) const {
        return [this, &records, i = qsizetype(0)]() mutable -> std::optional<BoundRow> {
            while (i < records.size()) {
                const Ptr& record = records[i++];
                if (record) return boundRow(*record);
            }
            return std::nullopt;
        };
    }
};
