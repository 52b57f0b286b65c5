/*
 * Adds a substring test to a connection's SQL and leaves the comparison to QString, which folds
 * case by Unicode rules where SQLite's own functions do so for ASCII only.
 */
#include "core/database/sqlite_text_functions.h"

#include <QChar>
#include <QByteArray>
#include <sqlite3.h>

namespace {

QString sqliteTextArg(sqlite3_value* value) {
    // Fetched before the length is asked for, because this call may convert the value to UTF-8.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void sqliteTextContains(sqlite3_context* context, int, sqlite3_value** values) {
    // NULL gives 0 and not NULL, so NOT zt_contains(...) is true for a row without text.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QString haystack = sqliteTextArg(values[0]);
    const QString needle = sqliteTextArg(values[1]);
    // An empty word is found in every text and gives 1.
    sqlite3_result_int(context, haystack.contains(needle, Qt::CaseInsensitive) ? 1 : 0);
}

}  // namespace

int registerSqliteTextFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "zt_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      &sqliteTextContains, nullptr, nullptr, nullptr);
}
