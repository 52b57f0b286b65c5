// The user record, login records and the home activity.
#include <gtest/gtest.h>

#include "bean/home_activity.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "bean/login_record.h"
#include "bean/user.h"
#include "core/configs.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

class FixedClock : public ::testing::Test {
protected:
    void TearDown() override { zelto::clock::setForTests(nullptr); }
    // Tests think in seconds while the clock delivers milliseconds, hence the factor of 1000. The
    // value is captured by copy because the clock calls the function long after this method has
    // returned.
    void setNowSeconds(qint64 s) {
        zelto::clock::setForTests([s] { return s * 1000; });
    }
};

TEST(User, ReadingAndJsonForm) {
    // Null and a map without an id give no user instead of an error.
    EXPECT_FALSE(User::fromJson(Json()));
    EXPECT_FALSE(User::fromJson(J(R"({"name":"x"})")));

    const User bare = *User::fromJson(J(R"({"id":"u1"})"));
    EXPECT_EQ(bare.id, QStringLiteral("u1"));
    EXPECT_FALSE(bare.name || bare.time || bare.platform || bare.email);
    EXPECT_EQ(bare.getAccount(), QStringLiteral("--"));
    EXPECT_EQ(bare.toJson().dump(),
              R"({"id":"u1","name":null,"avatar":null,"phone":null,"email":null,"headerimg":null,"time":null,)"
              R"("platform":null,"weixinid":null,"appleid":null})");

    // The id is text and has 21 digits, more than a 64-bit integer can hold, so it must not be
    // turned into a number anywhere on the way.
    const Json full = J(R"({"id":"100000000000000000007","name":"Ann","avatar":"a.png","phone":"138","email":"a@b.c",
        "headerimg":"h.png","time":1655136000,"platform":6,"weixinid":"wx","appleid":"ap"})");
    EXPECT_EQ(User::fromJson(full)->toJson(), full);
}

TEST(User, ValueOfTheWrongKindFailsTheRead) {
    // An id of the wrong kind throws, unlike a missing one. An array is an error too, although
    // null is not.
    const char* broken[] = {
        R"({"id":7})",
        R"({"id":"u1","time":"1655136000"})",
        R"({"id":"u1","platform":"6"})",
        R"({"id":"u1","email":5})",
        R"(["u1"])",
    };
    for (const char* map : broken) {
        SCOPED_TRACE(map);
        EXPECT_THROW(User::fromJson(J(map)), JsonReadError);
    }
}

TEST(User, AccountByPlatform) {
    // The expected names are the English ones, so this locale is loaded first.
    S::load(AppLocale(QStringLiteral("en")));
    struct Case {
        std::optional<int> platform;
        const char* map;  // extra fields
        const char* account;
    };
    // The platform alone decides which field is used. 2 shows the phone and 6 the email, with "--"
    // when the email is empty or missing. 10 gives the fixed name whatever the appleid holds. An
    // unlisted platform such as 4, or none at all, gives "--" even when a phone is present.
    const Case cases[] = {
        {2, R"({"phone":"13800000000"})", "13800000000"},
        {3, "{}", "Weibo"},
        {5, "{}", "QQ"},
        {6, R"({"email":"ann@example.com"})", "ann@example.com"},
        {6, R"({"email":""})", "--"},
        {6, "{}", "--"},
        {7, "{}", "WeChat"},
        {10, R"({"appleid":""})", "AppleID"},
        {10, R"({"appleid":"x@icloud.com"})", "AppleID"},
        {4, R"({"phone":"138","email":"a@b"})", "--"},
        {std::nullopt, R"({"phone":"138"})", "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        Json map = J(c.map);
        // Without an id the reader would return no user, and the call on the result below would be
        // undefined.
        map["id"] = "u1";
        if (c.platform) map["platform"] = *c.platform;
        EXPECT_EQ(User::fromJson(map)->getAccount(), QString::fromUtf8(c.account));
    }
}

using UserDayCount = FixedClock;

TEST_F(UserDayCount, WholeDaysAtLeastOne) {
    const qint64 now = 1700000000;
    setNowSeconds(now);
    struct Case {
        qint64 registeredAgo;
        int days;
    };
    // Only full days count: 48 hours minus one second is still day 1, and 48 hours is day 2.
    // Results below 1 are lifted to 1, which covers a user registered just now as well as a
    // registration time five days in the future.
    const Case cases[] = {{0, 1}, {36 * 3600, 1}, {48 * 3600 - 1, 1}, {48 * 3600, 2}, {49 * 3600, 2},
                          {-5 * 86400, 1}, {400 * 86400, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registeredAgo);
        User u;
        u.time = now - c.registeredAgo;
        EXPECT_EQ(u.dayCount(), c.days);
    }

    User unknown;
    // With no registration time, dayCount() stores the current time in the user. The call changes
    // the record, and later calls count from that moment.
    EXPECT_EQ(unknown.dayCount(), 1);
    EXPECT_EQ(unknown.time, now);  // filled in
}

TEST(LoginRecord, CurrentOnlyForOneOrThisDevice) {
    TestHome home;
    // This test has no fixture, so it resets KV and Configs itself, here and again at the end. The
    // device id has to be stored before Configs is asked for it.
    KV::resetForTests();
    KV::init();
    Configs::resetForTests();
    const QString thisDevice = QStringLiteral("0b8f3c52-6d1e-4a55-9c3e-2f4d7a1b9e60");
    KV::saveSysString(QStringLiteral("local_device_id"), thisDevice);

    EXPECT_FALSE(LoginRecord::fromJson(Json()));
    const LoginRecord marked =
        *LoginRecord::fromJson(J(R"({"id":3,"time":100,"deviceid":"d1","iscurrent":1,"name":"PC"})"));
    EXPECT_EQ(marked.id, 3);
    EXPECT_EQ(marked.name, QStringLiteral("PC"));
    EXPECT_TRUE(marked.isCurrentLogin());

    // This device's login is only recognised once its id has been read.
    Json mine = J(R"({"iscurrent":0})");
    mine["deviceid"] = thisDevice.toStdString();
    const LoginRecord own = *LoginRecord::fromJson(mine);
    // The same record gives two answers. isCurrentLogin() compares with the device id Configs
    // already holds and does not load it, so getDeviceID() has to run first for this device to be
    // recognised.
    EXPECT_FALSE(own.isCurrentLogin());
    EXPECT_EQ(Configs::getDeviceID(), thisDevice);
    EXPECT_TRUE(own.isCurrentLogin());

    // Only the value 1 marks a current login, not just any number above 0. An empty map still
    // gives a record, unlike null, so the result can be used directly here.
    const char* notCurrent[] = {R"({"deviceid":"d1","iscurrent":2})", R"({"deviceid":"d1"})", R"({})"};
    for (const char* map : notCurrent) {
        SCOPED_TRACE(map);
        EXPECT_FALSE(LoginRecord::fromJson(J(map))->isCurrentLogin());
    }
    EXPECT_THROW(LoginRecord::fromJson(J(R"({"iscurrent":"1"})")), JsonReadError);
    Configs::resetForTests();
    KV::resetForTests();
}

using HomeActivityTest = FixedClock;

TEST_F(HomeActivityTest, ValidityAndJsonForm) {
    // Reading null returns an activity that is not valid, where the other readers return nothing.
    // Callers have to ask validate() instead of testing the result.
    const HomeActivity none = HomeActivity::fromJson(Json());
    EXPECT_FALSE(none.validate());
    EXPECT_TRUE(none.toJson().is_null());
    EXPECT_EQ(none.start, 0);

    const HomeActivity a = HomeActivity::fromJson(
        J(R"({"gototitle":"Go","desc":"d","goto":"ztgoto://x","title":"T","id":"a1","start":100,"end":200})"));
    EXPECT_TRUE(a.validate());
    // The keys come out in a fixed order, whatever order they were read in.
    EXPECT_EQ(a.toJson().dump(),
              R"({"id":"a1","title":"T","goto":"ztgoto://x","start":100,"end":200,"desc":"d","gototitle":"Go"})");
    EXPECT_EQ(HomeActivity::fromJson(a.toJson()).toJson(), a.toJson());

    // Id, title and goto must all be present and not empty. An activity that fails this is written
    // as null, so its remaining fields are not kept.
    const char* invalid[] = {R"({"title":"T","goto":"g"})", R"({"id":"","title":"T","goto":"g"})",
                             R"({"id":"a","title":"T"})", R"({"id":"a","title":"","goto":"g"})"};
    for (const char* map : invalid) {
        SCOPED_TRACE(map);
        const HomeActivity bad = HomeActivity::fromJson(J(map));
        EXPECT_FALSE(bad.validate());
        EXPECT_TRUE(bad.toJson().is_null());
    }
    const HomeActivity noTimes = HomeActivity::fromJson(J(R"({"id":"a","title":"T","goto":"g","start":null})"));
    EXPECT_EQ(noTimes.start, 0);
    EXPECT_EQ(noTimes.end, 0);
    // A missing id only makes the activity invalid, but an id of the wrong kind throws.
    EXPECT_THROW(HomeActivity::fromJson(J(R"({"id":1})")), JsonReadError);
}

TEST_F(HomeActivityTest, ShownBetweenStartAndEndInclusive) {
    // The activity has no id or title and would fail validate(), yet notExpired() still answers
    // from the times alone. Code that shows an activity has to check both.
    HomeActivity a;
    a.start = 100;
    a.end = 200;
    // Both ends belong to the range: 100 and 200 are shown, 99 and 201 are not.
    const std::pair<qint64, bool> cases[] = {{99, false}, {100, true}, {150, true}, {200, true}, {201, false}};
    for (const auto& [now, shown] : cases) {
        SCOPED_TRACE(now);
        setNowSeconds(now);
        EXPECT_EQ(a.notExpired(), shown);
    }
    EXPECT_EQ(HomeActivity::getRemoveKey(QStringLiteral("a1")), QStringLiteral("home_activity_rm_a1"));
}

}  // namespace
