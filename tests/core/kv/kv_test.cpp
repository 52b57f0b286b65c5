/*
 * Exercises the static KV store through its public calls, against the file at KV::storePath(). The
 * fixture opens the store before each test, and a test calls open() again to drop what is in
 * memory and read the file, which tells a value that was saved from one that was only cached.
 * Saves and reads go either to a bare key or to a key prefixed with the current login id, and both
 * kinds sit side by side in the one store. KV keeps its state between calls, so setting up has an
 * order: reset, then the login source, then init().
 */
#include "core/kv/kv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <stdexcept>

#include "core/kv/kv_keys.h"
#include "core/kv/kv_store.h"
#include "support/qt_printers.h"
#include "support/test_home.h"

namespace {

// The login source installed by open() captures this fixture, so it is valid only while the
// fixture lives.
class KVTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { KV::resetForTests(); }

    // Starts the store as a new process would: read from the file again.
    void open() {
        // The reset has to come first: init() does nothing on an open store, so without it the
        // values in memory would hide what the file holds.
        KV::resetForTests();
        // The lambda reads _userId at the time of each call, so a test switches user by assigning
        // the member, with no need to reopen.
        KV::setLoginUserIdSource([this] { return _userId; });
        KV::init();
    }

    // Declared as a member, it exists before SetUp() opens the store and outlasts the reset in
    // TearDown().
    TestHome _home;
    QString _userId;  // empty: logged out
};

TEST_F(KVTest, UseBeforeInitIsAProgrammingError) {
    // SetUp() has already opened the store, so it must be closed again to reach the state before
    // init().
    KV::resetForTests();
    EXPECT_FALSE(KV::isOpen());
    EXPECT_THROW(KV::getSysInt(QStringLiteral("k")), std::logic_error);
    EXPECT_THROW(KV::saveSysInt(QStringLiteral("k"), 1), std::logic_error);
    KV::init();
    EXPECT_TRUE(KV::isOpen());
}

TEST_F(KVTest, UserScopeFollowsTheLoginAtEveryCall) {
    // Logged out: the bare key, shared with the system scope.
    KV::saveUserInt(QStringLiteral("key_current_bookid"), 5);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("key_current_bookid")), 5);

    _userId = QStringLiteral("u1");
    // A user key is the login id, an underscore and the key: "u1" and "k" give "u1_k".
    EXPECT_EQ(KV::_getUserKey(QStringLiteral("k")), QStringLiteral("u1_k"));
    // The 5 sits under the bare key. A user read looks up only the prefixed key and does not fall
    // back to the bare one.
    EXPECT_EQ(KV::getUserInt(QStringLiteral("key_current_bookid")), std::nullopt);
    KV::saveUserInt(QStringLiteral("key_current_bookid"), 7);
    KV::saveUserString(QStringLiteral("name"), QStringLiteral("one"));
    KV::saveUserBool(QStringLiteral("flag"), true);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u1_key_current_bookid")), 7);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("key_current_bookid")), 5);

    // Another user sees none of u1's values.
    _userId = QStringLiteral("u2");
    // Getting back the 99 passed in shows that the key is absent for u2, which a stored value
    // would contradict.
    EXPECT_EQ(KV::getUserInt(QStringLiteral("key_current_bookid"), 99), 99);
    EXPECT_EQ(KV::getUserString(QStringLiteral("name")), std::nullopt);
    EXPECT_FALSE(KV::getUserBool(QStringLiteral("flag")));
    KV::saveUserInt(QStringLiteral("key_current_bookid"), 8);

    _userId = QStringLiteral("u1");
    EXPECT_EQ(KV::getUserInt(QStringLiteral("key_current_bookid")), 7);
    EXPECT_EQ(KV::getUserString(QStringLiteral("name")), QStringLiteral("one"));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("flag")));
    KV::removeUser(QStringLiteral("name"));
    // containsKey() takes the key as stored, so the prefix is spelled out here while removeUser()
    // added it by itself.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u1_name")));

    _userId.clear();
    EXPECT_EQ(KV::getUserInt(QStringLiteral("key_current_bookid")), 5);

    // All of it is on disk.
    open();
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u2_key_current_bookid")), 8);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u1_key_current_bookid")), 7);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("key_current_bookid")), 5);
}

TEST_F(KVTest, WithoutALoginSourceNobodyIsLoggedIn) {
    KV::setLoginUserIdSource({});
    EXPECT_EQ(KV::_getUserKey(QStringLiteral("k")), QStringLiteral("k"));
}

TEST_F(KVTest, BooleanRule) {
    struct Case {
        const char* name;
        std::optional<qint64> stored;
        std::optional<bool> def;
        bool expected;
    };
    // Only a stored 1 reads as true. The default counts just when the key is absent, so a stored 2
    // with default true still gives false.
    const Case cases[] = {
        {"absent, no default", std::nullopt, std::nullopt, false},
        {"absent, default false", std::nullopt, false, false},
        {"absent, default true", std::nullopt, true, true},
        {"1", 1, std::nullopt, true},
        {"0 beats a true default", 0, true, false},
        {"2 is not true", 2, true, false},
        {"-1 is not true", -1, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the key "b"; a value left by one row would turn an absent row into a
        // stored one.
        KV::removeSys(QStringLiteral("b"));
        if (c.stored) KV::saveSysInt(QStringLiteral("b"), *c.stored);
        EXPECT_EQ(KV::getSysBool(QStringLiteral("b"), c.def), c.expected);
        EXPECT_EQ(KV::_getBool(QStringLiteral("b"), c.def), c.expected);
    }
    // Writes are integers.
    KV::saveSysBool(QStringLiteral("b"), true);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("b")), 1);
    KV::_setBool(QStringLiteral("b"), false);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("b")), 0);
    // The user-scope reader's default is false.
    EXPECT_FALSE(KV::getUserBool(QStringLiteral("never")));
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("never"), true));
}

TEST_F(KVTest, TypedReadsAndWrites) {
    KV::saveSysString(QStringLiteral("s"), QStringLiteral("text"));
    // Too large for a double to hold exactly: near 1.7e18 doubles lie 256 apart, so a trip through
    // one would change the last digits.
    KV::saveSysInt(QStringLiteral("i"), 1'700'000'000'123'100'042);
    // A whole-valued double must come back as a double. If the file kept it as the integer 12,
    // getSysDouble() would throw after the reopen.
    KV::saveSysDouble(QStringLiteral("d"), 12.0);
    KV::saveSysString(QStringLiteral("empty"), QString());
    open();

    EXPECT_EQ(KV::getSysString(QStringLiteral("s")), QStringLiteral("text"));
    EXPECT_EQ(KV::getSysInt(QStringLiteral("i")), 1'700'000'000'123'100'042);
    EXPECT_EQ(KV::getSysDouble(QStringLiteral("d")), 12.0);
    EXPECT_EQ(KV::getSysString(QStringLiteral("empty")), QString()) << "an empty text is a stored value";
    EXPECT_TRUE(KV::containsKey(QStringLiteral("empty")));

    // Defaults apply to absent keys only.
    EXPECT_EQ(KV::getSysString(QStringLiteral("absent"), false, QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("empty"), false, QStringLiteral("def")), QString());
    EXPECT_EQ(KV::getSysInt(QStringLiteral("absent"), 3), 3);
    EXPECT_EQ(KV::getSysDouble(QStringLiteral("absent")), std::nullopt);

    // A null text removes the key.
    EXPECT_TRUE(KV::saveSysString(QStringLiteral("s"), std::nullopt));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("s")));
    KV::saveSysInt(QStringLiteral("gone"), 1);
    KV::removeSys(QStringLiteral("gone"));
    open();
    EXPECT_FALSE(KV::containsKey(QStringLiteral("s")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("gone")));
}

TEST_F(KVTest, ReadingAnotherKindFailsWithATypeError) {
    KV::saveSysString(QStringLiteral("text"), QStringLiteral("12"));
    KV::saveSysInt(QStringLiteral("int"), 12);
    KV::saveSysDouble(QStringLiteral("double"), 12.0);

    // Nothing is converted, not even when the value would fit: the text "12" and the double 12.0
    // are both refused as an integer.
    EXPECT_THROW(KV::getSysInt(QStringLiteral("text")), KVTypeError);
    EXPECT_THROW(KV::getSysInt(QStringLiteral("double")), KVTypeError);
    EXPECT_THROW(KV::getSysDouble(QStringLiteral("int")), KVTypeError);
    EXPECT_THROW(KV::getSysString(QStringLiteral("int")), KVTypeError);
    EXPECT_THROW(KV::getSysBool(QStringLiteral("text")), KVTypeError);
    // A default does not soften a mismatch, since the key is present.
    EXPECT_THROW(KV::getSysBool(QStringLiteral("text"), true), KVTypeError);
    // Nobody is logged in, so the user read reaches the bare key "text" and meets the same string.
    EXPECT_THROW(KV::getUserInt(QStringLiteral("text")), KVTypeError);
    // The failed read changed nothing.
    EXPECT_EQ(KV::getSysString(QStringLiteral("text")), QStringLiteral("12"));
}

TEST_F(KVTest, InitReadsTheFileOnce) {
    KV::saveSysInt(QStringLiteral("k"), 1);
    // With the file gone, the 1 read below can only come from memory.
    QFile::remove(KV::storePath());
    KV::init();  // already open: nothing is read again
    EXPECT_EQ(KV::getSysInt(QStringLiteral("k")), 1);
}

TEST_F(KVTest, ADamagedStoreStartsEmptyAndKeepsWorking) {
    KV::saveSysInt(QStringLiteral("k"), 1);
    // Closing the store first leaves the damaged text as the only thing the next init() can find.
    KV::resetForTests();
    {
        // The inner scope ends the QFile, which flushes and closes it before init() reads the
        // path.
        QFile f(KV::storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\"format\":1,\"values\":{\"k\":");
    }
    KV::init();
    EXPECT_FALSE(KV::containsKey(QStringLiteral("k")));
    // A save after the damage must write a whole, readable file again; the reopen below proves it
    // by finding the 2.
    EXPECT_TRUE(KV::saveSysInt(QStringLiteral("k"), 2));
    open();
    EXPECT_EQ(KV::getSysInt(QStringLiteral("k")), 2);
}

// The key is "refresh_cate_", the first number, an underscore and the second number. A negative id
// keeps its sign, and a 64-bit id keeps every digit.
TEST(KVKeysTest, CategoryRefreshTime) {
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(-1, 0), QStringLiteral("refresh_cate_-1_0"));
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(25, 1), QStringLiteral("refresh_cate_25_1"));
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(1'700'000'000'123'100'042, 1),
              QStringLiteral("refresh_cate_1700000000123100042_1"));
}

}  // namespace
