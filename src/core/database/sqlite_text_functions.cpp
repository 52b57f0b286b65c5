#include "core/database/sqlite_text_functions.h"

#include <QChar>
#include <QByteArray>
#include <sqlite3.h>

namespace {

QString sqliteTextArg(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void sqliteTextContains(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const QString haystack = sqliteTextArg(values[0]);
    const QString needle = sqliteTextArg(values[1]);
    sqlite3_result_int(context, haystack.contains(needle, Qt::CaseInsensitive) ? 1 : 0);
}

void sqliteTextFold(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray folded = sqliteFoldText(sqliteTextArg(values[0])).toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString sqliteFoldText(const QString& text) {
    QString folded = text;
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    const qsizetype size = folded.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = out[i];
        if (unit < 0x80) {
            if (unit >= u'A' && unit <= u'Z') out[i] = char16_t(unit + 32);
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(out[i + 1])) {
            const char32_t folded32 = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, out[i + 1]));
            // Folding keeps a code point in its plane, so the pair stays a pair.
            if (QChar::requiresSurrogates(folded32)) {
                out[i] = QChar::highSurrogate(folded32);
                out[i + 1] = QChar::lowSurrogate(folded32);
            }
            ++i;
            continue;
        }
        const char32_t folded16 = QChar::toCaseFolded(char32_t(unit));
        if (folded16 <= 0xffff) out[i] = char16_t(folded16);
    }
    return folded;
}

int registerSqliteTextFunctions(sqlite3* db) {
    int rc = sqlite3_create_function_v2(db, "zt_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                        &sqliteTextContains, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Innocuous: the search index's triggers call it, and a trigger may call
    // only such functions where the file's schema is not trusted.
    return sqlite3_create_function_v2(db, "zt_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, &sqliteTextFold, nullptr, nullptr, nullptr);
}
