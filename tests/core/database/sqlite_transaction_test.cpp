// The SQLite wrapper: nested transactions, statements that are refused.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/database/db_error.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_transaction.h"
#include "support/qt_printers.h"
#include "support/test_home.h"

namespace {

// Each test starts on a new database with one table, changes it through insert() and transaction
// guards, then reads the surviving rows back with values(). The UNIQUE column lets a test provoke
// a constraint error by inserting the same value twice.
class SqliteTransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        _db = SqliteConnection::open(_home.file(QStringLiteral("t.db")));
        _db->exec(QStringLiteral("CREATE TABLE t (v INTEGER UNIQUE)"));
    }
    QList<qint64> values() {
        SqliteStatement s = _db->prepare(QStringLiteral("SELECT v FROM t ORDER BY v"));
        QList<qint64> out;
        while (s.step()) out.append(s.columnInt64(0));
        return out;
    }
    void insert(qint64 v) { _db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {v}); }

    TestHome _home;
    // Declared after _home so that it is destroyed first: the connection closes before the home
    // holding its file goes.
    std::unique_ptr<SqliteConnection> _db;
};

TEST_F(SqliteTransactionTest, InnerRollbackKeepsTheOuterWork) {
    {
        SqliteTransaction outer(*_db);
        insert(1);
        {
            SqliteTransaction inner(*_db);
            insert(2);
            inner.rollback();
        }
        try {
            SqliteTransaction inner(*_db);
            insert(3);
            // The outer transaction already holds 1, so this throws before the commit and 3 is
            // undone along with it.
            insert(1);  // fails: the guard rolls back its own part
            inner.commit();
        } catch (const DbError& e) {
            EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
        }
        {
            SqliteTransaction inner(*_db);
            insert(4);
            inner.commit();
        }
        // The inner commit of 4 becomes lasting only here, together with 1.
        outer.commit();
    }
    EXPECT_EQ(values(), (QList<qint64>{1, 4}));
    EXPECT_FALSE(_db->inTransaction());
}

TEST_F(SqliteTransactionTest, LeavingTheScopeWithoutCommitRollsBack) {
    try {
        SqliteTransaction tx(*_db);
        insert(1);
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    // Unwinding destroyed the guard before the handler ran, so the row is already gone.
    EXPECT_TRUE(values().isEmpty());
    EXPECT_FALSE(_db->inTransaction());
}

TEST_F(SqliteTransactionTest, StatementsAreRefusedRatherThanHalfRun) {
    // A second statement in one prepare would be ignored silently.
    EXPECT_THROW(_db->prepare(QStringLiteral("INSERT INTO t VALUES (1); DROP TABLE t")), DbError);
    EXPECT_THROW(_db->prepare(QStringLiteral("SELECT nope FROM t")), DbError);
    // SQLite reads an unbound placeholder as NULL, so without the refusal this would insert a NULL
    // row.
    EXPECT_THROW(_db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {}), DbError);
    EXPECT_TRUE(_db->tableExists(QStringLiteral("t")));
    EXPECT_TRUE(values().isEmpty());
}

}  // namespace
