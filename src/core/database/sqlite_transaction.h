#pragma once

#include <QString>

class SqliteConnection;

// Opens a transaction for its lifetime: commit() makes the changes stick;
// leaving the scope without commit() (an exception, an early return) rolls
// them back. Inside an open transaction it becomes a savepoint, so a nested
// guard rolls back only its own changes and the outer one decides the rest.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();
    void rollback();

private:
    void end(bool commit);

    SqliteConnection& _connection;
    QString _savepoint;  // empty for an outermost transaction
    bool _open = true;
};
