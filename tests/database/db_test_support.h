#pragma once

// Shared pieces of the database tests: a fixture with its own ZELTO_HOME and
// a closed DBProvider, and direct SQLite access for building and reading
// files without going through the code under test.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <sqlite3.h>

#include "core/database/db_provider.h"
#include "support/test_home.h"

namespace dbtest {

// Runs SQL text (any number of statements) on a file with its own
// connection; fails the test on an error.
inline void exec(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString() << "\n" << sql.toStdString();
}

// The rows of a query, each column as text ("NULL" for null), joined by "|".
inline QStringList query(const QString& path, const QString& sql) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql.toStdString();
        sqlite3_close(db);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            cells.append(text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

inline int userVersion(const QString& path) { return query(path, QStringLiteral("PRAGMA user_version")).value(0).toInt(); }

// Every test starts and ends with no open database, in a home of its own.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    QString dbPath() const { return _home.file(QStringLiteral("zeltoapp.db")); }
    QString documentsPath() const { return _home.file(QStringLiteral("Documents/zeltoapp.db")); }

    TestHome _home;

private:
    static void reset() {
        DBProvider::db().close();
        DBProvider::setLoginUserIdProvider({});
    }
};

}  // namespace dbtest
