// The server's store itself, in process: what a request reads and writes,
// what a rollback undoes, what a restart on the same file finds.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sqlite3.h>

#include "testserver/server_state.h"

namespace {

using Json = ServerState::Json;

// Each test gets its own temporary folder, and openState() opens the same path in it each time. A
// test plays a restart by destroying one state and then opening another, so that the second has
// nothing but the file to go by.
class ServerStateTest : public ::testing::Test {
protected:
    QString file() const { return _dir.filePath(QStringLiteral("state.db")); }
    // A failed open is recorded with EXPECT, since googletest's ASSERT cannot be used in a
    // function that returns a value; the state is returned either way.
    std::unique_ptr<ServerState> openState() {
        auto state = std::make_unique<ServerState>();
        QString error;
        EXPECT_TRUE(state->open(file(), &error)) << error.toStdString();
        return state;
    }
    // The keys come out in the order the rows are iterated, so comparing these lists checks the
    // order as well as the content.
    static QStringList keys(const ServerState::Rows& rows) {
        QStringList out;
        for (const auto& [key, value] : rows) out.append(key);
        return out;
    }

    QTemporaryDir _dir;
};

// Two committed rows are the ground. The second request then overwrites, removes, adds, writes
// under a new user and draws a number, so the rollback has one change of each kind to undo.
TEST_F(ServerStateTest, ARollbackUndoesTheRequestsWritesAndWhatFindGivesAfterIt) {
    auto state = openState();
    state->begin();
    state->put("m", "u", "kept", Json{{"n", 1}});
    state->put("m", "u", "dropped", 7);
    ASSERT_TRUE(state->commit());

    state->begin();
    const Json* kept = state->find("m", "u", "kept");
    ASSERT_TRUE(kept);
    state->put("m", "u", "kept", Json{{"n", 2}});
    // The pointer shows the request's own change.
    EXPECT_EQ(*kept, (Json{{"n", 2}}));
    state->remove("m", "u", "dropped");
    state->put("m", "u", "new", "x");
    state->put("m", "v", "other", true);
    EXPECT_EQ(state->nextNumber("id"), 1);
    // The row put for "v" must not show up among those of "u".
    EXPECT_EQ(keys(state->rows("m", "u")), (QStringList{"kept", "new"}));
    state->rollback();

    // The rows are looked up anew instead of through `kept`: the test does not rely on a pointer
    // taken before the rollback.
    ASSERT_TRUE(state->find("m", "u", "kept"));
    EXPECT_EQ(*state->find("m", "u", "kept"), (Json{{"n", 1}}));
    EXPECT_EQ(state->value("m", "u", "dropped"), 7);
    EXPECT_FALSE(state->find("m", "u", "new"));
    EXPECT_FALSE(state->find("m", "v", "other"));
    EXPECT_EQ(keys(state->rows("m", "u")), (QStringList{"dropped", "kept"}));
    // "v" had no row but the undone one, so it must vanish as a user too and not stay with an
    // empty set of rows.
    EXPECT_EQ(state->users("m").size(), 1u);
    // The counter did not move either.
    EXPECT_EQ(state->nextNumber("id"), 1);

    // What the rollback undid stays undone in the file.
    state.reset();
    state = openState();
    EXPECT_EQ(state->value("m", "u", "dropped"), 7);
}

TEST_F(ServerStateTest, TheLastOfTwoValuesOfOneKeyInARequestIsTheOneKept) {
    auto state = openState();
    state->begin();
    state->put("m", "u", "k", "first");
    const Json* seen = state->find("m", "u", "k");
    ASSERT_TRUE(seen);
    // The value changes from a text to an array, and the pointer taken before must show the new
    // kind as well.
    state->put("m", "u", "k", Json::array({1, 2}));
    EXPECT_EQ(*seen, Json::array({1, 2}));
    EXPECT_EQ(state->rows("m", "u").at("k"), Json::array({1, 2}));
    // Removed and put again within the request.
    state->remove("m", "u", "gone-and-back");
    // The remove before this met no row and must do no harm. Of the put, remove and put that
    // follow, the last one wins, so 2 is expected after the restart and not 1.
    state->put("m", "u", "gone-and-back", 1);
    state->remove("m", "u", "gone-and-back");
    state->put("m", "u", "gone-and-back", 2);
    // This row lives and dies within the request, so the commit must leave nothing of it in the
    // file.
    state->put("m", "u", "gone", 1);
    state->remove("m", "u", "gone");
    EXPECT_FALSE(state->find("m", "u", "gone"));
    ASSERT_TRUE(state->commit());

    state.reset();
    state = openState();
    EXPECT_EQ(state->value("m", "u", "k"), Json::array({1, 2}));
    EXPECT_EQ(state->value("m", "u", "gone-and-back"), 2);
    EXPECT_FALSE(state->find("m", "u", "gone"));
}

TEST_F(ServerStateTest, ARestartOnTheSameFileSeesEverythingCommittedAndOnlyThat) {
    // The record holds what a round trip could lose: keys out of alphabetical order, a fraction, a
    // null, text beyond ASCII, and 9007199254740993, which is 2^53 + 1 and would become
    // 9007199254740992 as a double.
    const Json record = Json::parse(R"({"b":1.5,"a":[true,null,"ü 记账"],"z":-3,"big":9007199254740993})");
    {
        auto state = openState();
        // Outside a request each change is kept on its own.
        state->put("account", "", "phone/+8613800000000", "u1");
        state->begin();
        // The key itself contains slashes, quotes and braces, and must be found again exactly as
        // given.
        state->put("budget", "u1", "book/-1/{\"month\":\"2026-1\"}", record);
        state->put("budget", "", "book/7/x", 1);
        state->put("tag", "u1", "tags", Json::array());
        state->put("tag", "u2", "tags", Json::array({"t"}));
        EXPECT_EQ(state->nextNumber("id"), 1);
        ASSERT_TRUE(state->commit());
        state->begin();
        state->put("tag", "u1", "uncommitted", 1);
        // The server ends here without a commit.
    }
    auto state = openState();
    EXPECT_EQ(state->value("account", "", "phone/+8613800000000"), "u1");
    const Json* stored = state->find("budget", "u1", "book/-1/{\"month\":\"2026-1\"}");
    ASSERT_TRUE(stored);
    // The same value, keys in their order, numbers as they were.
    EXPECT_EQ(stored->dump(), record.dump());
    // The committed request drew 1, so 2 comes next; a counter that began again would hand out the
    // same number twice.
    EXPECT_EQ(state->nextNumber("id"), 2);
    EXPECT_FALSE(state->find("tag", "u1", "uncommitted"));
    // "u1" still counts as a user here: its row "tags" holds an empty array, which is a stored
    // value and not a missing row.
    const auto tags = state->users("tag");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags.at("u2").at("tags"), Json::array({"t"}));
    EXPECT_EQ(keys(state->rows("budget", "")), QStringList{"book/7/x"});
}

TEST_F(ServerStateTest, RowsByKeyPrefixAreExactlyThoseStartingWithIt) {
    auto state = openState();
    state->begin();
    // The keys sit at the edges of the ranges. '0' is the byte right after '/', so "code0" would
    // slip into "code/" if the upper end were one step too wide, and "codf" tests "code" in the
    // same way. The é takes two bytes in UTF-8, the first above 'f', so that key sorts last.
    for (const char* key : {"cod", "code", "code/", "code/1", "code/2/x", "code0", "codf", "codé/1", "a"})
        state->put("book", "", key, 1);
    // These two match the prefix but belong to another user and to a module whose name merely
    // begins with "book".
    state->put("book", "other", "code/9", 1);
    state->put("books", "", "code/8", 1);
    ASSERT_TRUE(state->commit());

    const struct {
        const char* prefix;
        QStringList expected;
    } cases[] = {
        {"code/", {"code/", "code/1", "code/2/x"}},
        {"code", {"code", "code/", "code/1", "code/2/x", "code0"}},
        {"codé/", {"codé/1"}},
        {"code/2", {"code/2/x"}},
        {"zz", {}},
        {"", {"a", "cod", "code", "code/", "code/1", "code/2/x", "code0", "codf", "codé/1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keys(state->rows("book", "", QString::fromUtf8(c.prefix))), c.expected) << c.prefix;
}

TEST_F(ServerStateTest, ARemovedUserLeavesNothingInAnyModuleAndOthersKeepTheirs) {
    auto state = openState();
    state->begin();
    for (const char* module : {"account", "asset", "budget", "tag"}) {
        state->put(module, "gone", "k", 1);
        state->put(module, "kept", "k", 2);
    }
    // Here "gone" is a key and not a user: the removal must go by the user alone, so this row
    // stays.
    state->put("account", "", "gone", "index row of no user");
    ASSERT_TRUE(state->commit());

    state->begin();
    // The row is read before the removal, so a copy the store may have kept from that read must go
    // too.
    const Json* cached = state->find("asset", "gone", "k");
    ASSERT_TRUE(cached);
    state->removeUser("gone");
    EXPECT_FALSE(state->find("asset", "gone", "k"));
    ASSERT_TRUE(state->commit());

    state.reset();
    state = openState();
    for (const char* module : {"account", "asset", "budget", "tag"}) {
        EXPECT_TRUE(state->rows(module, "gone").empty()) << module;
        EXPECT_EQ(state->value(module, "kept", "k"), 2) << module;
    }
    EXPECT_EQ(state->value("account", "", "gone"), "index row of no user");
}

TEST_F(ServerStateTest, ARequestThatCouldNotReadKeepsNoneOfItsChanges) {
    auto state = openState();
    // Put outside a request, this row is kept at once and must outlive the failure of the request
    // after it.
    state->put("m", "u", "before", 1);
    state->begin();
    state->put("m", "u", "k", 1);
    // The table goes away under the request: its reads fail, and what
    // they miss is not taken for missing rows.
    ASSERT_EQ(sqlite3_exec(state->database(), "DROP TABLE state", nullptr, nullptr, nullptr), SQLITE_OK);
    // A failed read gives null just as a missing row does. The difference shows in the commit,
    // which returns false, and the request's own "k" is gone after it.
    EXPECT_FALSE(state->find("m", "u", "other"));
    EXPECT_FALSE(state->commit());
    EXPECT_FALSE(state->find("m", "u", "k"));
    EXPECT_EQ(state->value("m", "u", "before"), 1);
}

TEST_F(ServerStateTest, ClearEmptiesTheStoreAndTheModulesOwnTables) {
    auto state = openState();
    // The table is made through the store's own connection and filled with one row, as a module
    // would do it.
    ASSERT_EQ(sqlite3_exec(state->database(), "CREATE TABLE own (id INTEGER PRIMARY KEY); INSERT INTO own VALUES (1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    state->put("m", "u", "k", 1);
    const Json* before = state->find("m", "u", "k");
    ASSERT_TRUE(before);
    state->clear();
    EXPECT_FALSE(state->find("m", "u", "k"));
    sqlite3_stmt* count = nullptr;
    // Preparing this fails if the table is gone, so clear() has to empty the table and leave it
    // standing.
    ASSERT_EQ(sqlite3_prepare_v2(state->database(), "SELECT count(*) FROM own", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    // An unfinished statement keeps an SQLite connection from closing fully, so it is finalized
    // before the state is destroyed and the file opened again.
    sqlite3_finalize(count);
    state.reset();
    state = openState();
    EXPECT_TRUE(state->users("m").empty());
}

}  // namespace
