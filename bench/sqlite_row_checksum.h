#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtGlobal>

// Takes every column of the statement's current row out once, as the engine
// hands it over, and folds it into a checksum so the reads are not optimised
// away. Unsigned, so that adding up 19-digit ids wraps instead of overflowing.
inline quint64 sqliteRowChecksum(sqlite3_stmt* stmt) {
    quint64 checksum = 0;
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            checksum += quint64(sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            checksum += quint64(qint64(sqlite3_column_double(stmt, c)));
            break;
        case SQLITE_TEXT:
            checksum += quint64(sqlite3_column_bytes(stmt, c));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            break;
        default:
            break;
        }
    }
    return checksum;
}
