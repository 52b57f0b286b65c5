// The app lock kit: lock types per user, the lock code kept only as a salted
// hash (older forms accepted once and rewritten), the 60-second rule, and the
// lifecycle listener that measures the time away.
#include <gtest/gtest.h>

#include "core/auth/local_auth_kit.h"
#include "core/auth/page_lifecycle_listener.h"
#include "core/encrypt/encrypt.h"
#include "core/kv/kv.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

// Gives each test an empty KV store, a kit without loaded state and a clock that reads _now. KV is
// set up before the kit, because the kit keeps its lock type and code there.
class LocalAuthKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV::resetForTests();
        KV::init();
        LocalAuthKit::resetForTests();
        zelto::clock::setForTests([this] { return _now; });
    }
    void TearDown() override {
        // The clock lambda points to this fixture and has to go before the fixture does.
        zelto::clock::setForTests({});
        LocalAuthKit::resetForTests();
        KV::resetForTests();
    }
    // Reads the stored form directly from KV, past the kit, so a test can see whether it is a
    // hash. A missing code reads as an empty text.
    static QString storedCode() {
        return KV::_getString(KV::_getUserKey(LocalAuthKit::kSecurityPinCodeKey)).value_or(QString());
    }
    // Switches the user that KV builds its user keys from. The lock type the kit has already
    // loaded belongs to the former user until init() is called again.
    void loginAs(const QString& id) {
        KV::setLoginUserIdSource([id] { return id; });
    }

    TestHome _home;
    qint64 _now = 1700000000000;
};

TEST_F(LocalAuthKitTest, FreshUserHasNoLockAndNoCode) {
    LocalAuthKit::init();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("0000")));
}

TEST_F(LocalAuthKitTest, NeedAuthIsStrictlyMoreThanSixtySeconds) {
    const struct {
        qint64 ago;
        bool due;
    } cases[] = {{0, false}, {30000, false}, {60000, false}, {60001, true}, {90000, true}};
    for (const auto& c : cases) EXPECT_EQ(LocalAuthKit::needAuth(_now - c.ago), c.due) << c.ago;
    // -1 stands for a time that was never noted. Measured against the clock it gives 1700000000001
    // ms, so the lock is due.
    EXPECT_TRUE(LocalAuthKit::needAuth(-1));
}

TEST_F(LocalAuthKitTest, CodeLockStoresOnlyAHashThatVerifies) {
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("4821")));
    EXPECT_EQ(LocalAuthKit::securityType(), 2);  // at once, before any reload
    const QString stored = storedCode();
    EXPECT_TRUE(LocalAuthKit::isHashedForm(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QLatin1String("4821")));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("4821")));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("4822")));
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QString()));
    // Salted: the same code hashes differently each time.
    EXPECT_NE(LocalAuthKit::hashCode(QStringLiteral("4821")), LocalAuthKit::hashCode(QStringLiteral("4821")));

    // Dropping the loaded state and calling init() acts like a restart: the type must now come
    // from KV.
    LocalAuthKit::resetForTests();
    LocalAuthKit::init();
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    // Changing to type 3 without a code keeps the stored one.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE_AND_BIO));
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("4821")));
}

// A refusal must leave both halves alone, the type in memory and the stored code. If only one
// changed, the lock could ask for a code that no longer fits.
TEST_F(LocalAuthKitTest, RefusedSavesChangeNothing) {
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("1111")));
    const QString before = storedCode();
    const struct {
        int type;
        std::optional<QString> code;
    } refused[] = {
        {1, std::nullopt},                      // no biometrics on the desktop
        {7, QStringLiteral("1234")},            // no such type
        {2, QStringLiteral("123")},             // not four digits
        {2, QStringLiteral("12a4")},
        {3, QStringLiteral("12345")},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(LocalAuthKit::saveSecurityType(r.type, r.code)) << r.type;
        EXPECT_EQ(LocalAuthKit::securityType(), 2);
        EXPECT_EQ(storedCode(), before);
    }
    // A code lock with no code given nor stored would be a lock nothing opens.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE));
    EXPECT_FALSE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE));
    EXPECT_TRUE(LocalAuthKit::isNotSet());
}

// The older biometric switch has to go as well: init() still reads it, so a switch left behind
// could bring a lock back at the next start.
TEST_F(LocalAuthKitTest, RemovingTheLockRemovesCodeAndOlderBiometricSwitch) {
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2468")));
    KV::saveUserBool(LocalAuthKit::kBioAuthOpenKey, true);
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE));
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(LocalAuthKit::hasSecurityCode());
    EXPECT_FALSE(KV::containsKey(LocalAuthKit::kBioAuthOpenKey));
    LocalAuthKit::init();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
}

TEST_F(LocalAuthKitTest, OlderStoredCodesVerifyOnceAndAreRewrittenAsHashes) {
    const QString key = KV::_getUserKey(LocalAuthKit::kSecurityPinCodeKey);
    const struct {
        const char* name;
        bool encrypted;
    } forms[] = {{"in clear", false}, {"encrypted", true}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // Writes the code past the kit, since saveSecurityType() would store a hash. The second
        // round thereby also replaces the hash left by the first.
        KV::_setString(key, QStringLiteral("5790"), form.encrypted);
        KV::saveUserInt(LocalAuthKit::kSecurityProtectKey, 2);
        ASSERT_FALSE(LocalAuthKit::isHashedForm(storedCode()));
        EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("0000")));
        EXPECT_FALSE(LocalAuthKit::isHashedForm(storedCode()));  // a wrong code rewrites nothing
        EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("5790")));
        EXPECT_TRUE(LocalAuthKit::isHashedForm(storedCode()));
        // This time the code is checked against the rewritten hash, which proves that the
        // rewriting kept it usable.
        EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("5790")));
    }
}

// The switch alone sets no lock, because without a stored code nothing could open it here. Once a
// code hash is stored, the next init() turns the same switch into the type with code and
// biometrics.
TEST_F(LocalAuthKitTest, OlderBiometricSwitchLocksOnlyWhereACodeOpensIt) {
    KV::saveUserBool(LocalAuthKit::kBioAuthOpenKey, true);
    LocalAuthKit::init();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    KV::_setString(KV::_getUserKey(LocalAuthKit::kSecurityPinCodeKey), LocalAuthKit::hashCode(QStringLiteral("1357")));
    LocalAuthKit::init();
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_CODE_AND_BIO);
    EXPECT_EQ(LocalAuthKit::showBioAuth(), 0);
}

TEST_F(LocalAuthKitTest, LockIsKeptPerUser) {
    loginAs(QStringLiteral("42"));
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("4242")));
    loginAs(QStringLiteral("43"));
    // Loads the lock of user 43, who has none. The code of user 42 lies under another key and
    // doesn't verify here, but is found again after switching back.
    LocalAuthKit::init();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(LocalAuthKit::verifySecurityCode(QStringLiteral("4242")));
    loginAs(QStringLiteral("42"));
    LocalAuthKit::init();
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    EXPECT_TRUE(LocalAuthKit::verifySecurityCode(QStringLiteral("4242")));
}

// The time away runs from the first inactive report to the resume: 1000 + 2000 + 87000 = 90000 ms.
// If the second inactive report were noted too, only 87000 ms would be measured and the callback
// would run twice.
TEST(PageLifecycleListenerTest, MeasuresTheTimeAwayFromTheFirstInactiveReport) {
    qint64 now = 1000000;
    zelto::clock::setForTests([&now] { return now; });
    QList<qint64> resumes;
    int inactive = 0;
    PageLifecycleListener listener([&](qint64 ms) { resumes.append(ms); }, [&] { ++inactive; });
    FakeAppLifecycle lifecycle;
    listener.addObserver(lifecycle);

    lifecycle.setState(LifecycleState::Inactive);
    now += 1000;
    lifecycle.setState(LifecycleState::Paused);
    now += 2000;
    lifecycle.setState(LifecycleState::Inactive);  // after paused: not noted again
    now += 87000;
    lifecycle.setState(LifecycleState::Resumed);
    EXPECT_EQ(inactive, 1);
    EXPECT_EQ(resumes, QList<qint64>{90000});

    listener.removeObserver();
    lifecycle.setState(LifecycleState::Inactive);
    EXPECT_EQ(inactive, 1);
    // The clock lambda refers to the local variable now, so it must be removed before the test
    // returns.
    zelto::clock::setForTests({});
}

// With no inactive report the start stays at -1, and 5000 - (-1) gives 5001. On a real clock this
// is far more than sixty seconds, so such a resume asks for the lock. The second callback is left
// out here and may be missing.
TEST(PageLifecycleListenerTest, ResumeWithoutInactiveReportMeasuresFromMinusOne) {
    zelto::clock::setForTests([] { return qint64(5000); });
    QList<qint64> resumes;
    PageLifecycleListener listener([&](qint64 ms) { resumes.append(ms); });
    listener.didChangeAppLifecycleState(LifecycleState::Resumed);
    EXPECT_EQ(resumes, QList<qint64>{5001});
    zelto::clock::setForTests({});
}

}  // namespace

namespace {

// The attempt limit: five wrong codes are free, then the wait starts at
// 30 s and doubles up to an hour; a restart keeps it, a right code clears it.
class LocalAuthAttemptLimitTest : public LocalAuthKitTest {};

// From the fifth wrong code on, the wait is 30000 ms doubled for each further one. The eleventh
// gives 1920000 ms; the twelfth would give 3840000 ms and is cut to 3600000. Each round of the
// loop enters one wrong code, tries the right one a millisecond too early, restarts, and then lets
// the wait run out.
TEST_F(LocalAuthAttemptLimitTest, WaitsGrowAfterFiveWrongCodesAndSurviveARestart) {
    loginAs(QStringLiteral("u1"));
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2580")));
    using C = LocalAuthKit::CodeCheck;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LocalAuthKit::checkSecurityCode(QStringLiteral("1111")), C::Wrong);
        EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), 0) << i;
    }
    // The fifth, sixth, ... wrong code and the wait each one starts.
    const qint64 waits[] = {30000, 60000, 120000, 240000, 480000, 960000, 1920000, 3600000, 3600000};
    for (const qint64 wait : waits) {
        EXPECT_EQ(LocalAuthKit::checkSecurityCode(QStringLiteral("1111")), C::Wrong);
        EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), wait);
        // While waiting even the right code is not looked at.
        _now += wait - 1;
        EXPECT_EQ(LocalAuthKit::checkSecurityCode(QStringLiteral("2580")), C::Throttled);
        // A restart reads the count and the time back.
        KV::resetForTests();
        KV::init();
        // The user has to be named before init(), because the count and the time are kept per
        // user.
        loginAs(QStringLiteral("u1"));
        LocalAuthKit::init();
        EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), 1);
        _now += 1;
    }
    // Four free attempts and nine from the loop make 13. The throttled attempts in between are not
    // counted, or the number would be 22.
    EXPECT_EQ(LocalAuthKit::failedAttempts(), 13);
    EXPECT_EQ(LocalAuthKit::checkSecurityCode(QStringLiteral("2580")), C::Verified);
    EXPECT_EQ(LocalAuthKit::failedAttempts(), 0);
    // After the right code the count starts from zero, so a single wrong code brings no wait
    // again.
    EXPECT_EQ(LocalAuthKit::checkSecurityCode(QStringLiteral("1111")), C::Wrong);
    EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), 0);
}

TEST_F(LocalAuthAttemptLimitTest, CountsArePerUserAndANewCodeStartsOver) {
    loginAs(QStringLiteral("u1"));
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("2580")));
    // The fifth wrong code is the first to start a wait, here 30000 ms.
    for (int i = 0; i < 5; ++i) LocalAuthKit::checkSecurityCode(QStringLiteral("0000"));
    EXPECT_GT(LocalAuthKit::codeWaitLeftMs(), 0);
    loginAs(QStringLiteral("u2"));
    EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), 0);
    EXPECT_EQ(LocalAuthKit::failedAttempts(), 0);
    loginAs(QStringLiteral("u1"));
    EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), 30000);
    // A clock set back does not stretch the wait beyond the longest one.
    _now -= 10LL * 24 * 3600 * 1000;
    EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), LocalAuthKit::kLongestWaitMs);
    _now += 10LL * 24 * 3600 * 1000;
    // Saving a new code clears the count and the wait even though the 30 seconds have not passed.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_CODE, QStringLiteral("1357")));
    EXPECT_EQ(LocalAuthKit::codeWaitLeftMs(), 0);
    EXPECT_EQ(LocalAuthKit::failedAttempts(), 0);
}

}  // namespace
