// zelto-server finds a shared book's categories by their ids through an
// index it keeps beside the trees: a file written before the index existed
// gets it at the next start, members reach the book's categories and no
// one else does.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/data_mode_server.h"

namespace {

using Json = nlohmann::ordered_json;

class ServerIndexesTest : public DataModeServerTest {
protected:
    void SetUp() override {
        DataModeServerTest::SetUp();
        owner = registerUser(QStringLiteral("owner@b.c"));
        member = registerUser(QStringLiteral("member@b.c"));
        other = registerUser(QStringLiteral("other@b.c"));
        ASSERT_FALSE(owner.uid.isEmpty() || member.uid.isEmpty() || other.uid.isEmpty());
        const Json made = post(QStringLiteral("book/submit"), {{"uid", owner.uid}, {"v", R"({"name":"Trip"})"}}, owner.token);
        ASSERT_EQ(made["ec"], 200) << made.dump();
        book = QString::number(made["data"]["v"]["bookid"].get<qint64>());
        const Json code = post(QStringLiteral("book/invitecode"), {{"uid", owner.uid}, {"bookid", book}}, owner.token);
        ASSERT_EQ(code["ec"], 200) << code.dump();
        ASSERT_EQ(post(QStringLiteral("book/addbycode"), {{"uid", member.uid}, {"v", QString::fromStdString(code["data"]["v"].get<std::string>())}},
                       member.token)["ec"],
                  200);
    }
    Json tree(const Login& user) {
        return post(QStringLiteral("category/listv2"), {{"uid", user.uid}, {"bookid", book}, {"t", "0"}}, user.token);
    }
    // A new name for the category of the id.
    Json rename(const Login& user, qint64 id, const QString& name) {
        return post(QStringLiteral("category/submitv2"),
                    {{"uid", user.uid}, {"v", name}, {"t", "0"}, {"did", QString::number(id)}}, user.token);
    }
    // What a server without the index left: the trees alone.
    void dropTheIndex() {
        _server.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dataFile().toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM state WHERE module = 'category' AND user = 'ids'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_GT(sqlite3_changes(db), 0);
        sqlite3_close(db);
        start();
    }

    Login owner, member, other;
    QString book;
};

TEST_F(ServerIndexesTest, ASharedBooksCategoriesAreFoundByTheirIdsOnAnOlderFileToo) {
    const Json first = tree(owner);
    ASSERT_EQ(first["ec"], 200) << first.dump();
    const qint64 top = first["data"]["list"][0]["id"].get<qint64>();
    const qint64 second = first["data"]["list"][1]["id"].get<qint64>();
    const Json added = post(QStringLiteral("category/submitv2"),
                            {{"uid", owner.uid}, {"v", "Tea"}, {"t", "0"}, {"bookid", book}, {"parentid", QString::number(top)}},
                            owner.token);
    ASSERT_EQ(added["ec"], 200) << added.dump();
    const qint64 tea = added["data"]["id"].get<qint64>();

    dropTheIndex();
    // A member reaches the book's categories by id, one old and one new.
    EXPECT_EQ(rename(member, tea, QStringLiteral("Green tea"))["ec"], 200);
    EXPECT_EQ(rename(member, second, QStringLiteral("Second"))["ec"], 200);
    // Someone else does not, whatever the index holds.
    EXPECT_NE(rename(other, tea, QStringLiteral("Mine"))["ec"], 200);
    // The order of the ids given is the shared tree's.
    const Json order = Json::array({second, top});
    EXPECT_EQ(post(QStringLiteral("category/reorder2"), {{"uid", member.uid}, {"v", QString::fromStdString(order.dump())}},
                   member.token)["ec"],
              200);

    start();
    const Json after = tree(owner)["data"]["list"];
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0]["id"], second);
    EXPECT_EQ(after[0]["name"], "Second");
    EXPECT_EQ(after[1]["id"], top);
    EXPECT_EQ(after[1]["sublist"].back()["name"], "Green tea");

    // A deleted category is found no more.
    const Json deleted = post(QStringLiteral("category/deletev2"), {{"uid", owner.uid}, {"did", QString::number(tea)}}, owner.token);
    EXPECT_EQ(deleted["ec"], 200) << deleted.dump();
    EXPECT_EQ(rename(member, tea, QStringLiteral("Back"))["ec"], 404);
}

}  // namespace
