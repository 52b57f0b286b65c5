#include "core/database/sqlite_transaction.h"

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "utils/logger.h"

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : _connection(connection) {
    if (connection.inTransaction()) {
        _savepoint = QStringLiteral("zelto_sp%1").arg(connection._savepointDepth + 1);
        connection.exec(QStringLiteral("SAVEPOINT ") + _savepoint);
        ++connection._savepointDepth;
    } else {
        // Taking the write lock at once keeps a later write from failing
        // halfway through because another connection got in first.
        connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
}

SqliteTransaction::~SqliteTransaction() {
    if (!_open) return;
    try {
        end(false);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Rollback failed: ") + QString::fromUtf8(e.what()));
    }
}

void SqliteTransaction::commit() { end(true); }

void SqliteTransaction::rollback() { end(false); }

void SqliteTransaction::end(bool commit) {
    if (!_open) throw DbError::misuse(QStringLiteral("The transaction has already ended"));
    _open = false;
    const bool outermost = _savepoint.isEmpty();
    if (!outermost) --_connection._savepointDepth;
    auto undo = [this, outermost] {
        // SQLite may already have rolled back on its own after some errors
        // (a full disk, an I/O error); then there is nothing left to undo.
        if (!_connection.inTransaction()) return;
        if (outermost) {
            _connection.exec(QStringLiteral("ROLLBACK"));
        } else {
            _connection.exec(QStringLiteral("ROLLBACK TO ") + _savepoint);
            _connection.exec(QStringLiteral("RELEASE ") + _savepoint);
        }
    };
    if (!commit) {
        undo();
        return;
    }
    try {
        _connection.exec(outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + _savepoint);
    } catch (...) {
        // A commit that failed (a busy file) must not leave the transaction
        // open behind the caller's back.
        try {
            undo();
        } catch (const std::exception& e) {
            logger::loge(QStringLiteral("Rollback after a failed commit failed: ") + QString::fromUtf8(e.what()));
        }
        throw;
    }
}
