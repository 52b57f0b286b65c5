// The login holder: reading the stored login, login and logout.
#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "core/encrypt/encrypt.h"
#include "database/book_dao.h"
#include "support/qt_printers.h"

namespace {

using accounttest::AccountFixture;

// Tests write and read this key directly, beside the manager, so they check what really lies in
// the store. The older plain form of the same user sits under "u_account_data".
const QString kUserKey = QStringLiteral("u_account_datav2");
const QString kToken = QStringLiteral("tok-5f1c9a-secret");

// The token's key carries the user id: "u1" gives "u_actok2_u1". A stored token can therefore only
// be looked up once the id of its user is known.
QString tokenKey(const QString& id) { return QStringLiteral("u_actok2_") + id; }

// The stored text under the key, decrypted; none when absent.
std::optional<QString> sealed(const QString& key) { return KV::getSysString(key, true); }

using AccountInit = AccountFixture;

// Starts from a store that already holds both halves of a login, the user and the token, and
// checks that init() alone brings it back.
TEST_F(AccountInit, ReadsTheEncryptedLoginAndBecomesTheLoginSource) {
    storeLogin(makeUser(QStringLiteral("u1")), kToken);
    const std::optional<User> user = accountManager().init();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->name, QStringLiteral("Ann Secret"));
    EXPECT_TRUE(accountManager().isLogin());
    EXPECT_EQ(accountManager().getLoginUserId(), QStringLiteral("u1"));
    EXPECT_EQ(accountManager().token(), kToken);

    // The rest of the program sees the same login.
    EXPECT_EQ(LoginSession::current().loginUserId(), QStringLiteral("u1"));
    EXPECT_TRUE(LoginSession::current().isLoggedIn());
    // While u1 is logged in, user-scoped keys get the id and an underscore in front, so "k"
    // becomes "u1_k". Logged out, the same call returns plain "k", as the table of unreadable
    // states checks.
    EXPECT_EQ(KV::_getUserKey(QStringLiteral("k")), QStringLiteral("u1_k"));
    EXPECT_TRUE(accountManager().checkLogin());
    EXPECT_TRUE(_toasts.texts.isEmpty());
}

TEST_F(AccountInit, OlderPlainKeysAreMovedToEncryptedOnes) {
    // Saved without the encrypt flag, so both values lie in the store as readable text, the way
    // the older keys held them.
    KV::saveSysString(QStringLiteral("u_account_data"), userText(makeUser(QStringLiteral("u1"))));
    KV::saveSysString(QStringLiteral("u_actok_u1"), kToken);

    accountManager().init();
    EXPECT_TRUE(accountManager().isLogin());
    EXPECT_EQ(accountManager().token(), kToken);

    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_account_data")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("u_actok_u1")));
    // Read without the decrypt flag, which returns the text as it is stored. Reading through
    // sealed() would hide whether the move had encrypted it.
    const QString storedUser = *KV::getSysString(kUserKey);
    const QString storedToken = *KV::getSysString(tokenKey(QStringLiteral("u1")));
    EXPECT_TRUE(Encrypt::isCurrentForm(storedUser));
    EXPECT_TRUE(Encrypt::isCurrentForm(storedToken));
    EXPECT_FALSE(storedUser.contains(QStringLiteral("Ann Secret")));
    EXPECT_EQ(sealed(tokenKey(QStringLiteral("u1"))), kToken);

    // A second start reads the new keys.
    AccountManager::resetForTests();
    // The reset drops the login held in memory and the older keys are already gone, so this id can
    // only come from the encrypted copies.
    accountManager().init();
    EXPECT_EQ(accountManager().getLoginUserId(), QStringLiteral("u1"));
}

// Each row stores one incomplete or damaged login and must end logged out without a throw. Held
// user and login are checked apart, because a readable user stays held even when its token is
// absent or unusable.
TEST_F(AccountInit, UnreadableOrPartialStatesStartLoggedOut) {
    const QString userJson = userText(makeUser(QStringLiteral("u1")));
    struct Case {
        const char* name;
        std::function<void()> store;
        // Whether user() still has a value after init(), though isLogin() is false in every row.
        bool userHeld;
        const char* logLine;  // a line that must be logged, if any
    };
    const Case cases[] = {
        {"nothing stored", [] {}, false, nullptr},
        {"user without token", [&] { KV::saveSysString(kUserKey, userJson, true); }, true, nullptr},
        {"user does not decrypt",
         [&] {
             // Written without the encrypt flag, so init() meets this text as it stands and fails
             // to decrypt it. The token beside it is properly encrypted, which leaves the user as
             // the only cause of the failure.
             KV::saveSysString(kUserKey, QStringLiteral("v2:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="));
             KV::saveSysString(tokenKey(QStringLiteral("u1")), kToken, true);
         },
         false, "Account init error: the stored user cannot be decrypted"},
        {"token does not decrypt",
         [&] {
             KV::saveSysString(kUserKey, userJson, true);
             KV::saveSysString(tokenKey(QStringLiteral("u1")), QStringLiteral("plain-not-sealed"));
         },
         true, "Account init error: the stored login token cannot be decrypted"},
        {"user is not JSON",
         [&] {
             // The closing brace is missing, but the text is encrypted properly: decryption
             // succeeds and only the parsing fails. It holds the name on purpose, so the check
             // below would notice an error message that quoted the input.
             KV::saveSysString(kUserKey, QStringLiteral("{\"id\":\"u1\",\"name\":\"Ann Secret\""), true);
             KV::saveSysString(tokenKey(QStringLiteral("u1")), kToken, true);
         },
         false, "Account init error: the stored user is not valid JSON"},
        {"user of the wrong kind",
         [&] { KV::saveSysString(kUserKey, QStringLiteral("{\"id\":\"u1\",\"time\":\"x\"}"), true); }, false,
         "Account init error: \"time\""},
        {"user is JSON null",
         [&] {
             // "null" is valid JSON, so it takes another path than the broken text above: no user
             // results, and no log line is demanded.
             KV::saveSysString(kUserKey, QStringLiteral("null"), true);
             KV::saveSysString(tokenKey(QStringLiteral("u1")), kToken, true);
         },
         false, nullptr},
        {"user without id", [&] { KV::saveSysString(kUserKey, QStringLiteral("{\"name\":\"x\"}"), true); }, false,
         nullptr},
        {"empty older token",
         [&] {
             KV::saveSysString(kUserKey, userJson, true);
             KV::saveSysString(QStringLiteral("u_actok_u1"), QString());
         },
         true, nullptr},
        {"user stored as a number", [&] { KV::saveSysInt(kUserKey, 5); }, false, "Account init error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // State is cleared before the new home and KV::init(), so nothing saved by the previous
        // row can be read in this one. Capturing is switched on before the row stores anything, so
        // the secrecy check below covers that step too.
        resetAll();
        TestHome home;  // a store of its own
        KV::init();
        logger::captureForTests(true);
        c.store();

        accountManager().init();
        EXPECT_FALSE(accountManager().isLogin());
        EXPECT_EQ(accountManager().user().has_value(), c.userHeld);
        EXPECT_EQ(accountManager().getLoginUserId(), QString());
        // A held user without a token must not open that user's scope: the key stays without a
        // prefix even in the rows where userHeld is true.
        EXPECT_EQ(KV::_getUserKey(QStringLiteral("k")), QStringLiteral("k"));
        // Only part of a line has to match, so a row can name just the stable beginning of a
        // message, such as the prefix and the field "time". Rows with a null logLine demand
        // nothing.
        if (c.logLine) {
            const QStringList lines = logger::capturedLines();
            EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) {
                return l.contains(QString::fromUtf8(c.logLine));
            })) << lines.join(QLatin1Char('\n')).toStdString();
        }
        for (const QString& line : logger::capturedLines()) {
            EXPECT_FALSE(line.contains(QStringLiteral("Ann Secret"))) << line.toStdString();
            EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
        }
    }
}

// With the store reset, init() has nothing to read from. It must turn that failure into a log line
// and leave the manager logged out, so that a wrong start order does not end the program.
TEST_F(AccountInit, InitBeforeThePreferenceStoreIsLoggedNotThrown) {
    KV::resetForTests();
    EXPECT_NO_THROW(accountManager().init());
    EXPECT_FALSE(accountManager().isLogin());
    EXPECT_TRUE(logger::capturedLines().join(QLatin1Char('\n')).contains(QStringLiteral("Account init error: ")));
}

TEST_F(AccountInit, CheckLoginToastsWhenLoggedOut) {
    // A user without a token counts as logged out, so checkLogin() has to refuse although a user
    // is held.
    KV::saveSysString(kUserKey, userText(makeUser(QStringLiteral("u1"))), true);
    accountManager().init();
    EXPECT_FALSE(accountManager().checkLogin());
    EXPECT_FALSE(accountManager().checkLogin(QStringLiteral("Log in to sync")));
    EXPECT_EQ(_toasts.texts, QStringList({QStringLiteral("Please log in first"), QStringLiteral("Log in to sync")}));
}

using AccountLogin = AccountFixture;

// onPreLogin() needs both the user and the token and refuses either one alone. With both,
// isLogin() turns true in memory only: neither key is written and neither event is sent.
TEST_F(AccountLogin, PreLoginHoldsWithoutStoringOrAnnouncing) {
    accountManager().init();
    recordEvents({QStringLiteral("account.change"), QStringLiteral("account.refresh")});
    EXPECT_FALSE(accountManager().onPreLogin(makeUser(QStringLiteral("u1")), std::nullopt));
    EXPECT_FALSE(accountManager().onPreLogin(std::nullopt, kToken));
    EXPECT_TRUE(accountManager().onPreLogin(makeUser(QStringLiteral("u1")), kToken));
    EXPECT_TRUE(accountManager().isLogin());
    EXPECT_FALSE(KV::containsKey(kUserKey));
    EXPECT_FALSE(KV::containsKey(tokenKey(QStringLiteral("u1"))));
    EXPECT_TRUE(_events.isEmpty());
}

TEST_F(AccountLogin, AfterLoginStoresRestoresTheBookThenAnnounces) {
    accountManager().init();
    BookManager::instance().init();
    ASSERT_EQ(bookManager().getCurrentBookId(), -1);

    // The user's last book, from an earlier session on this device.
    Book last(42, QStringLiteral("u1"));
    last.name = QStringLiteral("Trip");
    BookDao().insertOrReplace(last);
    // Written under the full key, since nobody is logged in yet and a user-scoped save would lack
    // the "u1_" prefix.
    KV::saveSysInt(QStringLiteral("u1_key_current_bookid"), 42);

    QStringList seen;
    // The listener reads the store and the current book at the moment of the event. That proves
    // the order: user and token are saved and book 42 is restored before anyone hears of the
    // login.
    eventBus().addListener(QStringLiteral("account.change"), EventBus::makeListener([&](const QVariant& arg) {
        seen << describe(arg) << *sealed(kUserKey) << sealed(tokenKey(QStringLiteral("u1"))).value_or(QString())
             << QString::number(bookManager().getCurrentBookId());
    }));
    login(makeUser(QStringLiteral("u1")), kToken);
    // Each event adds four entries, so a size of 4 also proves that the login was announced
    // exactly once.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], QStringLiteral("true"));
    EXPECT_EQ(User::fromJson(json_utils::Json::parse(seen[1].toStdString()))->id, QStringLiteral("u1"));
    EXPECT_EQ(seen[2], kToken);
    EXPECT_EQ(seen[3], QStringLiteral("42"));

    // The next start is logged in as well.
    AccountManager::resetForTests();
    accountManager().init();
    EXPECT_EQ(accountManager().getLoginUserId(), QStringLiteral("u1"));
}

TEST_F(AccountLogin, UpdateInfoStoresAndAnnouncesWhenAsked) {
    accountManager().init();
    login(makeUser(QStringLiteral("u1")), kToken);
    // Recording starts after the login, whose own account.change would otherwise end up in the
    // list.
    recordEvents({QStringLiteral("account.change"), QStringLiteral("account.refresh")});

    EXPECT_FALSE(accountManager().updateInfo(std::nullopt));
    EXPECT_EQ(accountManager().user()->name, QStringLiteral("Ann Secret"));

    User renamed = makeUser(QStringLiteral("u1"));
    renamed.name = QStringLiteral("Bea");
    // With false the new name is stored but not announced. The default, used for "Cid" below,
    // sends account.refresh and not account.change, since the login itself stays the same.
    EXPECT_TRUE(accountManager().updateInfo(renamed, false));
    EXPECT_TRUE(_events.isEmpty());
    EXPECT_TRUE(sealed(kUserKey)->contains(QStringLiteral("Bea")));

    renamed.name = QStringLiteral("Cid");
    EXPECT_TRUE(accountManager().updateInfo(renamed));
    EXPECT_EQ(_events, QStringList({QStringLiteral("account.refresh:true")}));
    EXPECT_EQ(accountManager().user()->name, QStringLiteral("Cid"));
    EXPECT_TRUE(sealed(kUserKey)->contains(QStringLiteral("Cid")));
}

TEST_F(AccountLogin, LogoutRunsItsStepsInOrder) {
    accountManager().init();
    BookManager::instance().init();
    Book trip(42, QStringLiteral("u1"));
    BookDao().insertOrReplace(trip);
    login(makeUser(QStringLiteral("u1")), kToken);
    ASSERT_TRUE(bookManager().switchBook(trip, false));
    KV::saveUserInt(QStringLiteral("confu_thousands"), 1);
    // Reading the switch once while u1 is logged in lets its cached value be on, so the check
    // after the logout can tell whether the cache was dropped.
    ASSERT_TRUE(UserApiConfigs::isThousandsEnabled());

    QStringList steps;
    AccountManager::setLogoutHooks(
        {[&] {
             // The lock lives in the user's scope, which still holds.
             steps << QStringLiteral("lock off in ") + KV::_getUserKey(QStringLiteral("securityProtect"));
         },
         [&] {
             // Both flags are read while the hook runs and print as 0 or 1. The expected "0" and
             // "1" pin the middle of the logout: the token is already removed, the user not yet.
             steps << QStringLiteral("sync interrupted, token stored: %1, user stored: %2")
                          .arg(KV::containsKey(tokenKey(QStringLiteral("u1"))))
                          .arg(KV::containsKey(kUserKey));
         }});
    eventBus().addListener(QStringLiteral("account.change"), EventBus::makeListener([&](const QVariant& arg) {
        steps << QStringLiteral("change %1, book %2, user stored: %3")
                     .arg(describe(arg))
                     .arg(bookManager().getCurrentBookId())
                     .arg(KV::containsKey(kUserKey));
    }));

    EXPECT_TRUE(accountManager().onLogout());
    // The lock hook has to run first, because its key still needs the "u1_" prefix. The event
    // comes last, so listeners find the book back at -1 and no stored user.
    EXPECT_EQ(steps, QStringList({QStringLiteral("lock off in u1_securityProtect"),
                                  QStringLiteral("sync interrupted, token stored: 0, user stored: 1"),
                                  QStringLiteral("change false, book -1, user stored: 0")}));
    EXPECT_FALSE(accountManager().isLogin());
    EXPECT_FALSE(accountManager().user());
    EXPECT_EQ(LoginSession::current().loginUserId(), QString());
    // The switch caches read the logged-out scope again.
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());

    // The next start is logged out; the user's book id stays for the next login.
    AccountManager::resetForTests();
    accountManager().init();
    EXPECT_FALSE(accountManager().user());
    // Read by its full key, because after the logout the user scope no longer adds "u1_". The 42
    // was left by the switchBook() call above.
    EXPECT_EQ(KV::getSysInt(QStringLiteral("u1_key_current_bookid")), 42);
}

// Walks through the move of the older keys, an update, a logout and a second login, so that the
// log lines of all these steps are searched.
TEST_F(AccountLogin, NoSecretReachesTheLog) {
    KV::saveSysString(QStringLiteral("u_account_data"), userText(makeUser(QStringLiteral("u1"))));
    KV::saveSysString(QStringLiteral("u_actok_u1"), kToken);
    accountManager().init();
    User u = makeUser(QStringLiteral("u1"));
    u.name = QStringLiteral("Dee Secret");
    accountManager().updateInfo(u);
    accountManager().onLogout();
    login(makeUser(QStringLiteral("u2")), QStringLiteral("tok-second-secret"));
    for (const QString& line : logger::capturedLines()) {
        SCOPED_TRACE(line.toStdString());
        // Ignoring case lets one word catch both user names given here and the "-secret" ending of
        // both tokens.
        EXPECT_FALSE(line.contains(QStringLiteral("Secret"), Qt::CaseInsensitive));
        EXPECT_FALSE(line.contains(QStringLiteral("tok-")));
        EXPECT_FALSE(line.contains(QStringLiteral("example.com")));
    }
}

}  // namespace
