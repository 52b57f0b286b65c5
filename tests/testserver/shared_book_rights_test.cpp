// zelto-server's shared books, as the program runs it: only the owner
// changes a book's settings, an invitation code lets one user in, the
// owner's removal of a member revokes the book's codes, and wrong codes are
// limited with a wait that grows.
#include <gtest/gtest.h>

#include <map>

#include "support/data_mode_server.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kRightsStart = 1700000000000;

class SharedBookRightsTest : public DataModeServerTest {
protected:
    void SetUp() override {
        at(kRightsStart);
        owner = registerUser(QStringLiteral("owner@b.c"));
        member = registerUser(QStringLiteral("member@b.c"));
        other = registerUser(QStringLiteral("other@b.c"));
        ASSERT_FALSE(owner.uid.isEmpty() || member.uid.isEmpty() || other.uid.isEmpty());
        const Json made = post(QStringLiteral("book/submit"), {{"uid", owner.uid}, {"v", R"({"name":"Trip","range":"y"})"}}, owner.token);
        ASSERT_EQ(made["ec"], 200) << made.dump();
        book = QString::number(made["data"]["v"]["bookid"].get<qint64>());
    }
    // The server again, its clock standing at `ms`; the logins stay.
    void at(qint64 ms) { start({QStringLiteral("--clock-ms"), QString::number(ms)}); }

    QString inviteCode() {
        const Json reply = post(QStringLiteral("book/invitecode"), {{"uid", owner.uid}, {"bookid", book}}, owner.token);
        EXPECT_EQ(reply["ec"], 200) << reply.dump();
        return reply["ec"] == 200 ? QString::fromStdString(reply["data"]["v"].get<std::string>()) : QString();
    }
    Json join(const Login& user, const QString& code) {
        return post(QStringLiteral("book/addbycode"), {{"uid", user.uid}, {"v", code}}, user.token);
    }
    Json configOf(const Login& user) {
        const Json list = post(QStringLiteral("book/list"), {{"uid", user.uid}, {"t", "-1"}}, user.token)["data"]["list"];
        for (const Json& b : list)
            if (QString::number(b.value("bookid", qint64(0))) == book) return Json::parse(b["config"].get<std::string>());
        return nullptr;
    }

    Login owner, member, other;
    QString book;
};

TEST_F(SharedBookRightsTest, OnlyTheOwnerChangesTheBooksSettingsAndOnlyItsRange) {
    ASSERT_EQ(join(member, inviteCode())["ec"], 200);
    struct Case {
        const char* name;
        bool byOwner;
        std::string config;
        const char* em;  // null: accepted
    };
    const std::vector<Case> cases = {
        {"a member's range", false, R"({"range":"all"})", "Only the book's owner may change its settings"},
        {"a member's other settings", false, R"({"anything":[1,2]})", "Only the book's owner may change its settings"},
        {"the owner's range", true, R"({"range":"m"})", nullptr},
        {"the owner's range cleared", true, R"({"range":null})", nullptr},
        {"the owner's other keys", true, R"({"range":"y","admin":true})", "v may hold only the range"},
        {"the owner's range of the wrong kind", true, R"({"range":5})", "range must be a text"},
        {"the owner's endless range", true, R"({"range":")" + std::string(100, 'y') + "\"}", "The range is too long"},
        {"the owner's range again", true, R"({"range":"y"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Login& user = c.byOwner ? owner : member;
        const Json reply =
            post(QStringLiteral("book/config"), {{"uid", user.uid}, {"did", book}, {"v", QString::fromStdString(c.config)}}, user.token);
        if (c.em) {
            EXPECT_EQ(reply["ec"], 400) << reply.dump();
            EXPECT_EQ(reply["em"], c.em);
        } else {
            EXPECT_EQ(reply["ec"], 200) << reply.dump();
        }
    }
    // Both see the owner's last setting.
    EXPECT_EQ(configOf(owner), Json({{"range", "y"}}));
    EXPECT_EQ(configOf(member), Json({{"range", "y"}}));
}

TEST_F(SharedBookRightsTest, ACodeLetsOneUserInAndARemovedMemberCannotComeBackWithTheBooksCodes) {
    const QString first = inviteCode();
    EXPECT_EQ(join(member, first)["ec"], 200);
    // Used up: no one else joins with it.
    EXPECT_EQ(join(other, first)["ec"], 400);
    EXPECT_EQ(post(QStringLiteral("book/infobycode"), {{"uid", other.uid}, {"v", first}}, other.token)["ec"], 400);

    // The member saw a code meant for someone else before the owner removed him.
    const QString pending = inviteCode();
    ASSERT_EQ(post(QStringLiteral("book/infobycode"), {{"uid", member.uid}, {"v", pending}}, member.token)["ec"], 200);
    const Json removed = post(QStringLiteral("book/quit"), {{"uid", owner.uid}, {"bookid", book}, {"v", member.uid}}, owner.token);
    ASSERT_EQ(removed["ec"], 200) << removed.dump();
    const Json back = join(member, pending);
    EXPECT_EQ(back["ec"], 400) << back.dump();
    EXPECT_EQ(back["em"], "The invitation code is not valid or has expired");
    const Json members = post(QStringLiteral("book/members"), {{"uid", owner.uid}, {"bookid", book}}, owner.token);
    ASSERT_EQ(members["data"]["list"].size(), 1u) << members.dump();

    // A fresh code is the owner's choice again.
    EXPECT_EQ(join(member, inviteCode())["ec"], 200);
    // A member who leaves by himself takes nothing from the others' codes.
    const QString forOther = inviteCode();
    ASSERT_EQ(post(QStringLiteral("book/quit"), {{"uid", member.uid}, {"bookid", book}, {"v", member.uid}}, member.token)["ec"], 200);
    EXPECT_EQ(join(other, forOther)["ec"], 200);
}

TEST_F(SharedBookRightsTest, WrongInvitationCodesMakeTheNextTryWait) {
    const QString code = inviteCode();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Json wrong = join(member, QStringLiteral("WRONG00%1").arg(i));
        EXPECT_EQ(wrong["ec"], 400);
        EXPECT_EQ(wrong["em"], "The invitation code is not valid or has expired");
    }
    const Json held = join(member, code);
    EXPECT_EQ(held["ec"], 400);
    EXPECT_EQ(held["em"], "Too many wrong invitation codes. Please try again in 30 seconds");
    EXPECT_EQ(post(QStringLiteral("book/infobycode"), {{"uid", member.uid}, {"v", code}}, member.token)["em"],
              "Too many wrong invitation codes. Please try again in 30 seconds");
    // Another user of the same client is not held back yet.
    EXPECT_EQ(post(QStringLiteral("book/infobycode"), {{"uid", other.uid}, {"v", code}}, other.token)["ec"], 200);
    at(kRightsStart + 30000);
    EXPECT_EQ(join(member, code)["ec"], 200);
    // One more wrong one right after a wait counts afresh for the user.
    EXPECT_EQ(join(other, QStringLiteral("WRONG999"))["em"], "The invitation code is not valid or has expired");
}

TEST_F(SharedBookRightsTest, OtherUsersWrongCodesNeverHoldBackAnother) {
    const QString code = inviteCode();
    // Twenty wrong codes from the one address every client of a local
    // server shares, each user within his own five: each is held back
    // alone.
    for (int u = 0; u < 4; ++u) {
        const Login guesser = registerUser(QStringLiteral("guesser%1@b.c").arg(u));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(join(guesser, QStringLiteral("WRONG%1%2").arg(u).arg(i, 3, 10, QLatin1Char('0')))["ec"], 400);
        EXPECT_EQ(join(guesser, code)["em"], "Too many wrong invitation codes. Please try again in 30 seconds");
    }
    EXPECT_EQ(join(member, code)["ec"], 200);
}

TEST_F(SharedBookRightsTest, ASharedBooksBillsComeWithTheNameOfTheMemberWhoMadeThem) {
    ASSERT_EQ(join(member, inviteCode())["ec"], 200);
    ASSERT_EQ(post(QStringLiteral("user/update"), {{"uid", member.uid}, {"v", R"({"name":"Mia"})"}}, member.token)["ec"], 200);
    const auto push = [this](const Login& user, qint64 id, const QString& bookId) {
        const Json bill = {{"id", id}, {"userid", user.uid.toStdString()}, {"bookid", bookId.toLongLong()},
                           {"money", 5.0}, {"status", 2}, {"type", 0}, {"time", 1700000000}};
        const Json bills = {{"bills", {{"changelist", Json::array({bill}).dump()}}}};
        const Json reply = post(QStringLiteral("bill/syncall"), {{"uid", user.uid}, {"v", QString::fromStdString(bills.dump())}},
                                user.token);
        EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
        return reply.value("ec", 0);
    };
    ASSERT_EQ(push(member, 41, book), 200);
    ASSERT_EQ(push(member, 42, QStringLiteral("-1")), 200);
    // Every page of a whole pull, from the default book on.
    const auto namesPulledBy = [this](const Login& user) {
        std::map<qint64, Json> names;
        Fields fields{{"uid", user.uid}, {"bookid", "-1"}, {"lasttimes", "{}"}, {"pageoffset", "0"}};
        for (int page = 0; page < 20; ++page) {
            const Json reply = post(QStringLiteral("syncv2/pull"), fields, user.token);
            EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
            if (reply.value("ec", 0) != 200) break;
            const Json& data = reply.at("data");
            for (const Json& change : data.value("changes", Json::array()))
                names[change.at("id").get<qint64>()] = change.value("username", Json());
            if (data.value("hasmore", 0) != 1) break;
            fields = {{"uid", user.uid},
                      {"bookid", QString::number(data.value("bookid", qint64(-1)))},
                      {"lasttimes", "{}"},
                      {"pageoffset", QString::number(data.value("pageoffset", qint64(0)))},
                      {"pagesign", QString::fromStdString(data.value("pagesign", std::string()))}};
        }
        return names;
    };
    // The owner sees the member's name on the member's bill of the shared
    // book; the member's own default book is no one else's.
    EXPECT_EQ(namesPulledBy(owner)[41], "Mia");
    const std::map<qint64, Json> own = namesPulledBy(member);
    ASSERT_TRUE(own.count(42));
    EXPECT_EQ(own.at(42), Json());
}

}  // namespace
