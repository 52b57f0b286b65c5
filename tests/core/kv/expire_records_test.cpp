/*
 * Checks when a stored time counts as expired and under which key it is kept. The clock and the
 * login user id are read from the fixture's members at each call, so a test moves time or changes
 * user by assigning _now or _userId. Records go through KV, which lets the tests inspect the
 * stored value or plant a bad one.
 */
#include "core/kv/expire_records.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/kv/kv.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

class ExpireRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        zelto::clock::setForTests([this] { return _now; });
        KV::resetForTests();
        KV::setLoginUserIdSource([this] { return _userId; });
        KV::init();
    }
    void TearDown() override {
        KV::resetForTests();
        // The clock function captures the fixture and must be gone before the fixture is.
        zelto::clock::setForTests({});
    }

    TestHome _home;
    qint64 _now = 1'700'000'000'123;
    QString _userId = QStringLiteral("u1");
};

TEST_F(ExpireRecordsTest, ARecordLastsExactlyItsLifetime) {
    EXPECT_TRUE(functions::isExpired(QStringLiteral("k"), 1000)) << "no record is expired";
    functions::recordExpire(QStringLiteral("k"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u1_k")), 1'700'000'000'123) << "user scope, milliseconds";

    // The limit itself still counts as valid: with a lifetime of 1000, an age of 1000 is not
    // expired and 1001 is.
    const std::pair<qint64, bool> laterBy[] = {{0, false}, {999, false}, {1000, false}, {1001, true}};
    for (const auto& [elapsed, expired] : laterBy) {
        _now = 1'700'000'000'123 + elapsed;
        EXPECT_EQ(functions::isExpired(QStringLiteral("k"), 1000), expired) << elapsed;
    }
    // A clock set back puts the record in the future: not expired.
    _now = 1'600'000'000'000;
    EXPECT_FALSE(functions::isExpired(QStringLiteral("k"), 1000));
}

TEST_F(ExpireRecordsTest, ScopesAreKeptApart) {
    functions::recordExpire(QStringLiteral("k"), false);
    // Without user scope the key is stored bare, as "k"; with it, the key becomes "u1_k".
    EXPECT_EQ(KV::getSysInt(QStringLiteral("k")), _now);
    EXPECT_FALSE(functions::isExpired(QStringLiteral("k"), 1000, false));
    EXPECT_TRUE(functions::isExpired(QStringLiteral("k"), 1000)) << "the user record is another key";

    functions::recordExpire(QStringLiteral("k"));
    _userId = QStringLiteral("u2");
    // The lookup now goes to "u2_k", which was never written.
    EXPECT_TRUE(functions::isExpired(QStringLiteral("k"), 1000)) << "each user has their own records";
}

TEST_F(ExpireRecordsTest, ARecordThatIsNotATimeCountsAsExpired) {
    KV::saveUserString(QStringLiteral("k"), QStringLiteral("yesterday"));
    EXPECT_TRUE(functions::isExpired(QStringLiteral("k"), 1000));
    functions::recordExpire(QStringLiteral("k"));
    EXPECT_FALSE(functions::isExpired(QStringLiteral("k"), 1000));

    // Subtracting this value from the current time would overflow qint64, yet the record must
    // still come out as expired.
    KV::saveUserInt(QStringLiteral("far"), std::numeric_limits<qint64>::min());
    EXPECT_TRUE(functions::isExpired(QStringLiteral("far"), 1000));
}

}  // namespace
