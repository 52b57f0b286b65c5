// Entries of the local operation log and their messages.
#include <gtest/gtest.h>

#include <QSet>

#include "bean/asset.h"
#include "bean/json_utils.h"
#include "bean/user_log.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"
#include "utils/session_test_support.h"

namespace {

using json_utils::Json;

// The clock counts milliseconds, so this value is used unchanged as the time of an entry.
constexpr qint64 kNow = 1700000000123;

class UserLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV::resetForTests();
        KV::init();
        ImageHostConfig::resetForTests();
        // The id source remembers the last id it gave out. Without this reset an id from an
        // earlier test could push up the exact ids expected here.
        UserLog::resetIdsForTests();
        zelto::clock::setForTests([] { return kNow; });
    }
    // The clock and random overrides would outlast the test, so both are cleared here, including
    // those a test sets in its own body.
    void TearDown() override {
        zelto::clock::setForTests(nullptr);
        zelto::random::setForTests(nullptr);
        UserLog::resetIdsForTests();
        ImageHostConfig::resetForTests();
        KV::resetForTests();
    }

    TestHome _home;
    FakeLoginSession _session;
};

Asset cash() {
    Asset a;
    a.assetId = 12;
    a.name = QStringLiteral("Cash");
    a.money = 100;
    return a;
}

TEST_F(UserLogTest, NewEntryCarriesTimeUserAndRandomPart) {
    // The stub returns 42 only for a bound of 10000. The id kNow + 42 therefore shows that the
    // random part is drawn with exactly that bound.
    zelto::random::setForTests([](quint32 bound) { return bound == 10000 ? 42u : 0u; });
    _session.userId = QStringLiteral("u1");
    const UserLog l = UserLog::newLog(QStringLiteral("T"), QStringLiteral("a=b"));
    EXPECT_EQ(l.time, kNow);
    EXPECT_EQ(l.logid, kNow + 42);
    EXPECT_EQ(l.userid, QStringLiteral("u1"));
    EXPECT_EQ(l.toJson().dump(),
              R"({"logid":1700000000165,"userid":"u1","time":1700000000123,"tag":"T","message":"a=b"})");

    // Without a user the entry is still made, with an empty userid.
    _session.userId.clear();
    EXPECT_EQ(UserLog::newLog(QStringLiteral("T"), QString()).userid, QString());
}

TEST_F(UserLogTest, EntriesOfOneMillisecondNeverShareAnId) {
    // Even a generator that always draws the same number cannot make two
    // entries replace each other in the log table.
    zelto::random::setForTests([](quint32) { return 7u; });
    QSet<qint64> ids;
    qint64 previous = 0;
    // Every draw proposes the same id, kNow + 7. From the second entry on, newLog has to go past
    // the last id given out instead of using the proposal.
    for (int i = 0; i < 200; ++i) {
        const UserLog l = UserLog::newLog(QStringLiteral("T"), QStringLiteral("m"));
        EXPECT_EQ(l.time, kNow);
        ASSERT_GT(l.logid, previous);
        ids.insert(l.logid);
        previous = l.logid;
    }
    EXPECT_EQ(ids.size(), 200);

    // The clock going back does not reuse ids either.
    zelto::clock::setForTests([] { return kNow - 5000; });
    EXPECT_GT(UserLog::newLog(QStringLiteral("T"), QStringLiteral("m")).logid, previous);
}

TEST_F(UserLogTest, MessageBuilders) {
    // This stored mark is what the messages below show as the old location and as the upload
    // location.
    KV::saveSysString(QStringLiteral("client_location_mark"), QStringLiteral("xp"));
    Asset odd = cash();
    // The name contains a placeholder on purpose. If the message were built with chained arg()
    // calls, a later value would land inside the name.
    odd.name = QStringLiteral("Card %1");
    odd.assetId = 1700000000000123456;
    odd.money = -0.1;
    struct Case {
        UserLog log;
        const char* tag;
        const char* message;
    };
    // An unset new location is written as "Empty" and an unset avatar as "null", while an empty
    // location leaves nothing after the equals sign. Whole amounts keep one decimal, as in 100.0.
    // The difference is new minus old, 80.5 - 100 = -19.5, and it is rounded: 0.3 - 0.1 in plain
    // doubles would not print as 0.2.
    const Case cases[] = {
        {UserLog::newSwitchLocation(std::nullopt), "SwitchLocation", "old=xp;new=Empty"},
        {UserLog::newSwitchLocation(QString()), "SwitchLocation", "old=xp;new="},
        {UserLog::newDeleteAssetLog(cash()), "AssetDelete", "name=Cash;id=ass12;money=100.0"},
        {UserLog::newDeleteAssetLog(odd), "AssetDelete", "name=Card %1;id=ass1700000000000123456;money=-0.1"},
        {UserLog::newAssetDiffLog(cash(), 100, 80.5, true), "AssetDiff",
         "name=Cash;id=ass12;oldValue=100.0;newValue=80.5;generateDiffBill=true;diff=-19.5"},
        {UserLog::newAssetDiffLog(cash(), 0.1, 0.3, false), "AssetDiff",
         "name=Cash;id=ass12;oldValue=0.1;newValue=0.3;generateDiffBill=false;diff=0.2"},
        {UserLog::newImageUploadError(QStringLiteral("timeout")), "ImageUploadError", "location=xp;error=timeout"},
        {UserLog::newAvatarLog(QStringLiteral("a.png"), QStringLiteral("b.png")), "ChangeAvatar", "old=a.png\r\nb.png"},
        {UserLog::newAvatarLog(std::nullopt, QStringLiteral("b.png")), "ChangeAvatar", "old=null\r\nb.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.log.tag, QString::fromUtf8(c.tag));
        EXPECT_EQ(c.log.message, QString::fromUtf8(c.message));
    }

    KV::removeSys(QStringLiteral("client_location_mark"));
    // The host config is reset along with the removed mark, so that no location read earlier can
    // show up in the message.
    ImageHostConfig::resetForTests();
    EXPECT_EQ(UserLog::newImageUploadError(QStringLiteral("e")).message, QStringLiteral("location=;error=e"));
}

TEST_F(UserLogTest, ReadingBackAndBrokenRows) {
    const UserLog l = UserLog::newLog(QStringLiteral("T"), QStringLiteral("m"));
    EXPECT_EQ(UserLog::fromJson(l.toJson())->toJson(), l.toJson());
    EXPECT_FALSE(UserLog::fromJson(Json()));
    // Userid and tag may be missing and stay unset. Logid, time and message are required, and
    // leaving out any of them fails the read.
    const UserLog bare = *UserLog::fromJson(Json::parse(R"({"logid":1,"time":2,"message":"m"})"));
    EXPECT_FALSE(bare.userid);
    EXPECT_FALSE(bare.tag);

    // The last row shows that an optional field is still checked: a missing tag is fine, but a tag
    // that is a number throws.
    const char* broken[] = {
        R"({"time":2,"message":"m"})",
        R"({"logid":1,"message":"m"})",
        R"({"logid":1,"time":2})",
        R"({"logid":"1","time":2,"message":"m"})",
        R"({"logid":1,"time":2,"message":"m","tag":3})",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(UserLog::fromJson(Json::parse(map)), json_utils::JsonReadError);
    }
}

}  // namespace
