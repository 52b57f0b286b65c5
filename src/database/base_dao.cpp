#include "database/base_dao.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/db_schema.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "utils/logger.h"

namespace {

const QString kBillTable = QStringLiteral("user_bill");

bool isIdentifier(const QString& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

// Only plain identifiers ever reach the statement text.
const QString& checkedName(const QString& name) {
    if (!isIdentifier(name)) throw DbError::misuse(QStringLiteral("Invalid table or column name \"%1\"").arg(name));
    return name;
}

QString quoted(const QString& name) { return QLatin1Char('"') + checkedName(name) + QLatin1Char('"'); }

// The value a NOT NULL column gets when the record has none for it: the
// column's default when it declares one, else zero or the empty text.
SqlValue neutralValue(const DbColumn& column) {
    if (column.defaultValue && qstrcmp(column.defaultValue, "NULL") != 0) {
        const QString literal = QString::fromLatin1(column.defaultValue);
        if (literal == QLatin1String("''")) return SqlValue(QString());
        bool ok = false;
        const qint64 number = literal.toLongLong(&ok);
        if (ok) return SqlValue(number);
        return SqlValue(literal);
    }
    return qstrcmp(column.type, "TEXT") == 0 ? SqlValue(QString()) : SqlValue(0);
}

bool needsNeutral(const DbColumn* column) {
    return column && column->has(DbColumn::NotNull) && !column->has(DbColumn::PrimaryKey);
}

// An infinite or NaN amount is refused before anything is written: SQLite
// would keep an infinity (and a NaN as null), and the row could then not be
// read back, so the record would silently be gone.
void baseDaoCheckFinite(const QString& table, const QString& column, const SqlValue& value) {
    if (value.type() != SqlValue::Type::Real || std::isfinite(value.toReal())) return;
    throw DbError::misuse(QStringLiteral("%1.%2 is not a finite number (%3); nothing was saved")
                              .arg(table, column, value.toString()));
}

using BoundRow = BaseDaoCore::BoundRow;

BoundRow bindRow(const QString& table, const DbRow& row, const DbTable* schema) {
    if (!row.is_object()) throw DbError::misuse(QStringLiteral("A row must be a JSON object"));
    BoundRow out;
    out.columns.reserve(static_cast<qsizetype>(row.size()));
    out.values.reserve(static_cast<qsizetype>(row.size()));
    for (auto it = row.begin(); it != row.end(); ++it) {
        const QString column = QString::fromStdString(it.key());
        SqlValue value = SqlValue::fromJson(it.value());
        baseDaoCheckFinite(table, column, value);
        if (value.isNull() && schema) {
            const DbColumn* def = schema->column(column);
            if (needsNeutral(def)) value = neutralValue(*def);
        }
        out.columns.append(column);
        out.values.append(std::move(value));
    }
    if (schema) {
        for (const DbColumn& def : schema->columns) {
            if (!needsNeutral(&def) || def.defaultValue) continue;
            const QString column = QString::fromLatin1(def.name);
            if (out.columns.contains(column)) continue;
            out.columns.append(column);
            out.values.append(neutralValue(def));
        }
    }
    if (out.columns.isEmpty()) throw DbError::misuse(QStringLiteral("A row without columns cannot be written"));
    return out;
}

// INSERT OR REPLACE of rowCount rows of the columns in one statement.
QString insertSql(const QString& table, const QStringList& columns, qsizetype rowCount = 1) {
    QStringList names;
    names.reserve(columns.size());
    for (const QString& c : columns) names.append(quoted(c));
    const QString marks = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');
    return QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES %3")
        .arg(quoted(table), names.join(QLatin1Char(',')), QStringList(rowCount, marks).join(QLatin1Char(',')));
}

// The most rows one INSERT of writeRows takes, and the most values: within
// SQLite's own bound on placeholders (32766) whatever the table.
constexpr qsizetype kMaxRowsPerInsert = 500;
constexpr qsizetype kMaxValuesPerInsert = 30000;

QString setClause(const QString& table, const SqlFields& values, SqlArgs& args) {
    QStringList parts;
    parts.reserve(values.size());
    for (const auto& [column, value] : values) {
        baseDaoCheckFinite(table, column, value);
        parts.append(quoted(column) + QStringLiteral("=?"));
        args.append(value);
    }
    return parts.join(QLatin1Char(','));
}

}  // namespace

QString BaseDaoCore::getPKName() const { return QStringLiteral("id"); }

SqliteConnection& BaseDaoCore::database() { return DBProvider::db().database(); }

std::optional<QString> BaseDaoCore::generateWhereAndSQL(const QStringList& wheres, bool whereEquals) {
    if (wheres.isEmpty()) return std::nullopt;
    QString text;
    for (const QString& item : wheres) {
        text += text.isEmpty() ? QStringLiteral(" ") : QStringLiteral("AND ");
        if (whereEquals) {
            text += checkedName(item) + QStringLiteral("=? ");
        } else {
            text += item + QLatin1Char(' ');
        }
    }
    return text;
}

std::optional<QString> BaseDaoCore::buildOrderSQL(const QList<OrderByCol>& orderCols) {
    if (orderCols.isEmpty()) return std::nullopt;
    QStringList pieces;
    pieces.reserve(orderCols.size());
    for (const OrderByCol& col : orderCols) {
        checkedName(col.column);
        pieces.append(QLatin1Char(' ') + col.toString());
    }
    return pieces.join(QLatin1Char(','));
}

QString BaseDaoCore::escapeKeyword(const QString& text) {
    if (text.isEmpty()) return QString();
    // The escape character goes first, so the escapes added for the later
    // characters are not escaped again.
    static const QChar kSpecial[] = {u'/', u'\'', u'%', u'&', u'_', u'(', u')', u'[', u']'};
    QString out = text;
    for (const QChar c : kSpecial) out.replace(c, QStringLiteral("/") + c);
    return out;
}

QString BaseDaoCore::escapeValue() { return QStringLiteral(" ESCAPE '/'"); }

QList<DbRow> BaseDaoCore::listAllRaw(const QStringList& wheres, const SqlArgs& args, const QueryOptions& options) const {
    SqliteStatement statement = prepareList(wheres, args, options);
    QList<DbRow> rows;
    while (statement.step()) rows.append(statement.row());
    return rows;
}

SqliteStatement BaseDaoCore::prepareList(const QStringList& wheres, const SqlArgs& args,
                                         const QueryOptions& options) const {
    const QString table = getTableName();
    const std::optional<QString> where = generateWhereAndSQL(wheres, options.whereEquals);
    const std::optional<QString> order = buildOrderSQL(options.orderCols);
    logger::logd(QStringLiteral("====listAll  ") + table + QStringLiteral(" where=") + wheres.join(QLatin1Char(',')) +
                 QStringLiteral("  args=") + toString(args) + QStringLiteral(" orderSQL=") + order.value_or(QString()));

    QString sql = QStringLiteral("SELECT * FROM ") + quoted(table);
    SqlArgs bound = args;
    if (where) sql += QStringLiteral(" WHERE") + *where;
    if (order) sql += QStringLiteral(" ORDER BY") + *order;
    if (options.limit) {
        sql += QStringLiteral(" LIMIT ?");
        bound.append(*options.limit);
    }
    SqliteStatement statement(database(), sql);
    statement.bindAll(bound);
    return statement;
}

std::optional<DbRow> BaseDaoCore::findItemById(const SqlValue& key) const { return KeyLookup(*this).find(key); }

BaseDaoCore::KeyLookup::KeyLookup(const BaseDaoCore& dao) : _dao(dao) {}

BaseDaoCore::KeyLookup::~KeyLookup() = default;

std::optional<DbRow> BaseDaoCore::KeyLookup::find(const SqlValue& key) {
    if (key.isNull()) return std::nullopt;
    if (_statement) {
        _statement->reset();
    } else {
        _statement = std::make_unique<SqliteStatement>(
            database(), QStringLiteral("SELECT * FROM %1 WHERE %2 = ? LIMIT 1")
                            .arg(quoted(_dao.getTableName()), quoted(_dao.getPKName())));
    }
    _statement->bind(1, key);
    std::optional<DbRow> row;
    if (_statement->step()) row = _statement->row();
    // Done with the row: the statement holds no read open between keys.
    _statement->reset();
    return row;
}

BaseDaoCore::BoundRow BaseDaoCore::bindDbRow(const DbRow& row) const {
    const QString table = getTableName();
    return bindRow(table, row, DbSchema::table(table));
}

void BaseDaoCore::checkFinite(const QString& table, const QString& column, const SqlValue& value) {
    baseDaoCheckFinite(table, column, value);
}

bool BaseDaoCore::insertOrReplaceRow(const DbRow& row) const {
    const QString table = getTableName();
    const BoundRow bound = bindRow(table, row, DbSchema::table(table));
    database().execute(insertSql(table, bound.columns), bound.values);
    return true;
}

void BaseDaoCore::writeRows(const RowSource& next, const std::optional<Scope>& clearFirst) const {
    const QString table = getTableName();
    SqliteConnection& db = database();
    SqliteTransaction transaction(db);
    if (clearFirst) deleteAll(clearFirst->wheres, clearFirst->args, clearFirst->whereEquals);
    // Consecutive rows with the same columns (the rows of one record type
    // share them) go in together, several to a statement, and a statement
    // of a group's size serves every group of that size. A statement per
    // row costs more than its parsing: each statement of a transaction that
    // runs triggers opens a statement journal, and the bill search index's
    // full-text table writes out what it has gathered at each one, so a
    // statement per bill left the index in a piece per bill to merge.
    // The statements stay prepared on the connection from one batch to the
    // next (each page of a pull writes the same shape of rows).
    std::vector<BoundRow> group;
    const auto writeGroup = [&] {
        if (group.empty()) return;
        const QStringList& columns = group.front().columns;
        const qsizetype rows = qsizetype(group.size());
        const QString key = table + QLatin1Char('|') + columns.join(QLatin1Char(',')) + QLatin1Char('|') +
                            QString::number(rows);
        SqliteStatement& insert = db.cachedStatement(key, [&] { return insertSql(table, columns, rows); });
        // Reset however the run ends: the bound copies of the values are
        // freed, and a failed run is not left pending on the connection.
        const struct ResetAfter {
            SqliteStatement& statement;
            ~ResetAfter() { statement.reset(); }
        } resetAfter{insert};
        int index = 1;
        for (const BoundRow& bound : group)
            for (const SqlValue& value : bound.values) insert.bind(index++, value);
        insert.execute();
        group.clear();
    };
    while (std::optional<BoundRow> row = next()) {
        BoundRow bound = std::move(*row);
        if (!group.empty() && bound.columns != group.front().columns) writeGroup();
        group.push_back(std::move(bound));
        const qsizetype width = std::max<qsizetype>(1, group.front().columns.size());
        if (qsizetype(group.size()) >= std::min(kMaxRowsPerInsert, kMaxValuesPerInsert / width)) writeGroup();
    }
    writeGroup();
    transaction.commit();
}

int BaseDaoCore::deleteAll(const QStringList& wheres, const SqlArgs& whereArgs, bool whereEquals) const {
    QString sql = QStringLiteral("DELETE FROM ") + quoted(getTableName());
    if (const std::optional<QString> where = generateWhereAndSQL(wheres, whereEquals)) sql += QStringLiteral(" WHERE") + *where;
    return database().execute(sql, whereArgs);
}

bool BaseDaoCore::deleteById(const SqlValue& key) const {
    const QString table = getTableName();
    const QString pk = getPKName();
    logger::logd(QStringLiteral("====BaseDao.delete  ") + table + QStringLiteral(" where=") + pk + QStringLiteral("  args=") +
                 key.toString());
    if (key.isNull()) return false;
    return database().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table), quoted(pk)), {key}) > 0;
}

int BaseDaoCore::updateFieldsBy(const QStringList& wheres, const SqlArgs& args, const SqlFields& values) const {
    if (values.isEmpty()) return 0;
    SqlArgs bound;
    const QString table = getTableName();
    QString sql = QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ") + setClause(table, values, bound);
    if (const std::optional<QString> where = generateWhereAndSQL(wheres, true)) sql += QStringLiteral(" WHERE") + *where;
    bound.append(args);
    return database().execute(sql, bound);
}

void BaseDaoCore::writeSortOrder(const SqlArgs& keys) const {
    SqliteTransaction transaction(database());
    int position = 0;
    for (const SqlValue& key : keys) updateFieldsBy({getPKName()}, {key}, {{QStringLiteral("sort"), position++}});
    transaction.commit();
}

bool BaseDaoCore::deleteByIds(const QList<qint64>& ids) const {
    if (ids.isEmpty()) return false;
    SqliteConnection& db = database();
    SqliteTransaction transaction(db);
    SqliteStatement statement(db, QStringLiteral("DELETE FROM ") + quoted(kBillTable) + QStringLiteral(" WHERE id=?"));
    std::optional<DbError> firstError;
    int failures = 0;
    for (const qint64 id : ids) {
        try {
            statement.reset();
            statement.bind(1, id);
            statement.execute();
        } catch (const DbError& e) {
            // SQLite ends the whole transaction after some errors; then
            // nothing is left to go on with.
            if (!db.inTransaction()) throw;
            logger::loge(QStringLiteral("Deleting bill %1 failed: %2").arg(id).arg(e.message()));
            if (!firstError) firstError = e;
            ++failures;
        }
    }
    transaction.commit();
    if (firstError) {
        throw firstError->withContext(QStringLiteral("%1 of %2 bill deletions failed").arg(failures).arg(ids.size()));
    }
    return true;
}

bool BaseDaoCore::updateFields(qint64 billId, const SqlFields& values) const {
    if (values.isEmpty()) return false;
    SqlArgs bound;
    const QString sql = QStringLiteral("UPDATE OR REPLACE ") + quoted(kBillTable) + QStringLiteral(" SET ") +
                        setClause(kBillTable, values, bound) + QStringLiteral(" WHERE id=?");
    bound.append(billId);
    return database().execute(sql, bound) > 0;
}

void BaseDaoCore::logUnreadableRow(const DbRow& row, const std::exception& error) const {
    QString key;
    const std::string pk = getPKName().toStdString();
    if (row.is_object() && row.contains(pk)) key = QString::fromStdString(row.at(pk).dump());
    logger::loge(QStringLiteral("Skipped an unreadable row of %1 (%2=%3): %4")
                     .arg(getTableName(), getPKName(), key, QString::fromUtf8(error.what())));
}
