/*
 * Builds the exception for failed database operations: what() carries message and statement
 * together, while the parts stay available separately. The predicates compare the primary result
 * code, so an extended code such as 517 (SQLITE_BUSY_SNAPSHOT) passed as the code would not count
 * as busy.
 */
#include "core/database/db_error.h"

#include <sqlite3.h>

namespace {

std::string describe(int code, const QString& message, const QString& sql) {
    QString text = message;
    if (text.isEmpty()) text = QString::fromUtf8(sqlite3_errstr(code));
    if (!sql.isEmpty()) text += QStringLiteral(" [") + sql + QLatin1Char(']');
    return text.toStdString();
}

}  // namespace

DbError::DbError(int code, int extendedCode, const QString& message, const QString& sql)
    : std::runtime_error(describe(code, message, sql)),
      _code(code),
      _extendedCode(extendedCode),
      _message(message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(code)) : message),
      _sql(sql) {}

bool DbError::isCorruption() const { return _code == SQLITE_CORRUPT || _code == SQLITE_NOTADB; }

bool DbError::isReadOnly() const { return _code == SQLITE_READONLY; }

bool DbError::isBusy() const { return _code == SQLITE_BUSY || _code == SQLITE_LOCKED; }

DbError DbError::withContext(const QString& context) const {
    // Built from _message and not from what(), which already ends with the statement: context
    // "Open", message "locked" and statement S give "Open: locked [S]".
    return DbError(_code, _extendedCode, context + QStringLiteral(": ") + _message, _sql);
}

DbError DbError::misuse(const QString& message, const QString& sql) {
    return DbError(SQLITE_MISUSE, SQLITE_MISUSE, message, sql);
}
