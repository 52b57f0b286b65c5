// Rows as JSON objects: column order, value kinds, repeated names, and a
// result whose columns change when the table does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/database/sqlite_connection.h"
#include "support/test_home.h"

namespace {

TEST(SqliteStatementRowTest, ColumnsInOrderWithTheirKinds) {
    TestHome home;
    auto db = SqliteConnection::open(home.file(QStringLiteral("rows.db")));
    SqliteStatement s = db->prepare(QStringLiteral("SELECT 7 AS b, 1.5 AS a, 'x' AS c, NULL AS d, x'0102' AS e"));
    ASSERT_TRUE(s.step());
    const DbRow row = s.row();
    EXPECT_EQ(row.dump(), R"({"b":7,"a":1.5,"c":"x","d":null,"e":{"bytes":[1,2],"subtype":null}})");
    EXPECT_EQ(row["a"], 1.5);
}

TEST(SqliteStatementRowTest, ARepeatedNameKeepsTheLaterValueInTheFirstPlace) {
    TestHome home;
    auto db = SqliteConnection::open(home.file(QStringLiteral("rows.db")));
    SqliteStatement s = db->prepare(QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS a"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.row().dump(), R"({"a":3,"b":2})");
}

TEST(SqliteStatementRowTest, RowsFollowTheColumnsAfterTheTableChanges) {
    TestHome home;
    auto db = SqliteConnection::open(home.file(QStringLiteral("rows.db")));
    db->exec(QStringLiteral("CREATE TABLE t (a INTEGER, b INTEGER)"));
    db->exec(QStringLiteral("INSERT INTO t VALUES (1, 2)"));
    SqliteStatement s = db->prepare(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.row().dump(), R"({"a":1,"b":2})");
    s.reset();
    db->exec(QStringLiteral("ALTER TABLE t ADD COLUMN a2 INTEGER DEFAULT 5"));
    ASSERT_TRUE(s.step());  // prepared again by SQLite, now with three columns
    EXPECT_EQ(s.row().dump(), R"({"a":1,"b":2,"a2":5})");

    // A statement moved into another one reads its own columns.
    SqliteStatement other = db->prepare(QStringLiteral("SELECT 9 AS z"));
    ASSERT_TRUE(other.step());
    EXPECT_EQ(other.row().dump(), R"({"z":9})");
    s = std::move(other);
    EXPECT_EQ(s.row().dump(), R"({"z":9})");
}

}  // namespace
