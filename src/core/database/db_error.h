#pragma once

#include <QString>
#include <stdexcept>

// A failed database operation. Every database call reports failure by
// throwing this, so a caller can always tell "no rows" (an empty result)
// from "failed". It keeps SQLite's result codes, the message and the
// statement text (which never holds a value: values are bound).
class DbError : public std::runtime_error {
public:
    DbError(int code, int extendedCode, const QString& message, const QString& sql = {});

    // SQLite's primary result code (SQLITE_CORRUPT, SQLITE_BUSY, ...).
    int code() const { return _code; }
    int extendedCode() const { return _extendedCode; }
    const QString& message() const { return _message; }
    const QString& sql() const { return _sql; }

    // The file is damaged or is not a database at all.
    bool isCorruption() const;
    // Another connection holds a lock; the file itself is fine.
    bool isBusy() const;
    // The file may not be written (it was opened read-only).
    bool isReadOnly() const;

    // The same error with a sentence of context in front of its message.
    DbError withContext(const QString& context) const;

    // An error of our own making (bad arguments, an invalid name), reported
    // with SQLite's code for misuse.
    static DbError misuse(const QString& message, const QString& sql = {});

private:
    int _code;
    int _extendedCode;
    QString _message;
    QString _sql;
};
