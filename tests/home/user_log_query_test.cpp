// The user log page's query: the logged-in user's newest entries, by tag.
#include <gtest/gtest.h>

#include "bean/user_log.h"
#include "home/user_log_query.h"
#include "database/db_test_support.h"
#include "database/user_log_dao.h"
#include "utils/session_test_support.h"

namespace {

// Saves log entries through UserLogDao, reads them back with _loadLogs, and checks which entries
// and tags come out and in what order. The query takes its user from the fake session, which SetUp
// sets to "u1", so rows of other users can sit in the same table.
class UserLogQueryTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        _session.userId = QStringLiteral("u1");
    }

    static std::shared_ptr<UserLog> entry(qint64 id, const char* user, qint64 time, std::optional<QString> tag) {
        auto log = std::make_shared<UserLog>();
        log->logid = id;
        log->userid = QString::fromLatin1(user);
        log->time = time;
        log->tag = std::move(tag);
        log->message = QStringLiteral("m%1").arg(id);
        return log;
    }

    FakeLoginSession _session;
};

TEST_F(UserLogQueryTest, NewestFourHundredOfTheUserOnly) {
    UserLogDao::List logs;
    // The times rise with the ids, so the newest 400 of these 450 are ids 450 down to 51.
    for (int i = 1; i <= 450; ++i) logs.append(entry(i, "u1", 1000 + i, std::nullopt));
    // This entry is newer than all the others and would come first if the user were not checked.
    logs.append(entry(9001, "u2", 99999, QStringLiteral("AssetDiff")));
    UserLogDao().saveAll(logs);
    const auto data = user_log_query::_loadLogs(std::nullopt);
    ASSERT_EQ(data.entries.size(), 400);
    EXPECT_EQ(data.entries.first()->logid, 450);
    EXPECT_EQ(data.entries.last()->logid, 51);
    EXPECT_TRUE(data.tags.isEmpty());  // another user's tag brings no chip
}

TEST_F(UserLogQueryTest, TagsInFirstMetOrderAndOneTagAtATime) {
    UserLogDao().saveAll({entry(1, "u1", 10, QStringLiteral("AssetDiff")), entry(2, "u1", 20, QStringLiteral("ClearBook")),
                          entry(3, "u1", 30, std::nullopt), entry(4, "u1", 40, QStringLiteral("AssetDiff")),
                          entry(5, "u1", 50, QStringLiteral("ChangeAvatar"))});
    const auto all = user_log_query::_loadLogs(std::nullopt);
    EXPECT_EQ(all.entries.size(), 5);
    // Tags are collected from newest to oldest: entry 3 has none, and entry 1 repeats the tag
    // already met at entry 4.
    EXPECT_EQ(all.tags, (QStringList{"ChangeAvatar", "AssetDiff", "ClearBook"}));
    // An empty tag filters nothing, just like no tag.
    EXPECT_EQ(user_log_query::_loadLogs(QString()).entries.size(), 5);

    const auto diff = user_log_query::_loadLogs(QStringLiteral("AssetDiff"));
    ASSERT_EQ(diff.entries.size(), 2);
    EXPECT_EQ(diff.entries[0]->logid, 4);
    EXPECT_EQ(diff.entries[1]->logid, 1);
    EXPECT_EQ(diff.tags, QStringList{"AssetDiff"});
}

TEST_F(UserLogQueryTest, NobodyLoggedInSeesNoEntries) {
    UserLogDao().saveAll({entry(1, "u1", 10, std::nullopt)});
    // Cleared only after saving, so the row exists and the empty result comes from the missing
    // login.
    _session.userId.clear();
    EXPECT_TRUE(user_log_query::_loadLogs(std::nullopt).entries.isEmpty());
}

}  // namespace
