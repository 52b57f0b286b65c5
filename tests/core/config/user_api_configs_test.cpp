// The configuration switches of the user, of the application and of the
// device.
#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "support/json_text.h"
#include "bean/base_currency_provider.h"
#include "core/config/api_configs.h"
#include "currency/currency_helper.h"
#include "support/qt_printers.h"
#include "utils/client_settings.h"
#include "utils/money_display_settings.h"

namespace {

using accounttest::AccountFixture;
using Json = nlohmann::ordered_json;

using SwitchGetter = bool (*)();

// One on/off setting: its key without the store prefix, its getter, and the answer expected while
// nothing is stored.
struct Switch {
    const char* key;
    SwitchGetter get;
    bool def;
};

// The defaults are those of a logged-out start. That matters for couponon, whose default depends
// on the registration time once a user is logged in.
const Switch kSwitches[] = {
    {"thousands", &UserApiConfigs::isThousandsEnabled, false},
    {"moneycolor", &UserApiConfigs::getMoneyColorFlag, true},
    {"mcurrency", &UserApiConfigs::isMultiCurrencyOpen, false},
    {"graceperiod", &UserApiConfigs::isGracePeriodEnabled, true},
    {"assetrecord", &UserApiConfigs::isAssetRecordOpened, false},
    {"tagon", &UserApiConfigs::isTagEnabled, false},
    {"billtimeon", &UserApiConfigs::isBillTimeOpen, false},
    {"asseton2", &UserApiConfigs::isAssetOpen, true},
    {"billimageon", &UserApiConfigs::isBillImageOpen, true},
    {"billflag", &UserApiConfigs::isBillFlagOpen, true},
    {"couponon", &UserApiConfigs::isCouponOpen, true},
    {"expandsublist", &UserApiConfigs::isExpandSubList, true},
    {"baoxiaoon", &UserApiConfigs::isBaoXiaoOpen, false},
};

class UserApiConfigsTest : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        accountManager().init();
    }
    // Gives the store key without the user part: "week" becomes confu_week. For the logged-in user
    // u1 the system store holds the same value under u1_confu_week.
    static QString key(const char* k) { return QStringLiteral("confu_") + QString::fromUtf8(k); }
};

TEST_F(UserApiConfigsTest, FreshInstallDefaults) {
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(s.get(), s.def);
    }
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    // Nothing has been stored, and the getter says so with an empty optional instead of a default
    // number.
    EXPECT_EQ(UserApiConfigs::getInt(), std::nullopt);
}

TEST_F(UserApiConfigsTest, SwitchesFollowTheStoredValueOfTheLoginScope) {
    login(makeUser(QStringLiteral("u1")), QStringLiteral("t"));
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.key);
        // Storing the opposite of the default makes sure the answer comes from the store:
        // thousands defaults to off, so 1 is written and true is expected; asseton2 defaults to
        // on, so 0 is written and false is expected.
        UserApiConfigs::updateUserSwitch(QString::fromUtf8(s.key), s.def ? 0 : 1);
        EXPECT_EQ(s.get(), !s.def);
        // Reads through the system scope with the user id in front, which proves that the value
        // belongs to u1 and not to the logged-out scope.
        EXPECT_EQ(KV::getSysInt(QStringLiteral("u1_") + key(s.key)), s.def ? 0 : 1);
        // Any other stored integer is off.
        UserApiConfigs::updateUserSwitch(QString::fromUtf8(s.key), 2);
        EXPECT_FALSE(s.get());
    }
}

TEST_F(UserApiConfigsTest, CachedSwitchesChangeOnSaveNotOnTheStoreBehindThem) {
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
    // Saving refreshes the cached answers at once: thousands was read as false just above and is
    // true right after this call, with no reset between.
    EXPECT_TRUE(UserApiConfigs::saveConfigs(J(R"({"thousands":1,"moneycolor":0,"mcurrency":1})")));
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag());
    EXPECT_TRUE(UserApiConfigs::isMultiCurrencyOpen());

    // Written behind the cache's back: the cached switches keep their value,
    // the plain ones read the store every time.
    KV::saveUserInt(key("thousands"), 0);
    // tagon has no cached value, so this write shows in the next read, while the 0 written for
    // thousands stays unseen until the caches are reset.
    KV::saveUserInt(key("tagon"), 1);
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());

    // Dropping the caches makes the next read go to the store, which has held 0 for thousands
    // since the direct write.
    UserApiConfigs::resetUserCaches();
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
}

TEST_F(UserApiConfigsTest, ValuesAKeyCannotHoldAreRefusedAndTheRestIsKept) {
    // Mixes kinds on purpose. The same true is refused for moneycolor and accepted for tagon, so
    // what is allowed depends on the key and not just on the JSON kind; fractions and arrays are
    // refused even for keys without a getter here.
    const Json configs = J(R"({"moneycolor":true,"tagon":true,"thousands":"1","billflag":false,
        "mcurrency":null,"basecur":5,"week":6,"rate":1.5,"list":[1],"extra":{"a":1},"name":"x"})");
    // The result is false as soon as one entry is refused, but that does not undo the others: the
    // accepted entries are checked below.
    EXPECT_FALSE(UserApiConfigs::saveConfigs(configs));

    EXPECT_FALSE(KV::containsKey(key("moneycolor")));
    EXPECT_FALSE(KV::containsKey(key("thousands")));
    EXPECT_FALSE(KV::containsKey(key("basecur")));
    EXPECT_FALSE(KV::containsKey(key("rate")));
    EXPECT_FALSE(KV::containsKey(key("list")));
    // Booleans are kept as integers, true as 1 and false as 0, so the switch getters can read them
    // like any stored number.
    EXPECT_EQ(KV::getSysInt(key("tagon")), 1);
    EXPECT_EQ(KV::getSysInt(key("billflag")), 0);
    EXPECT_EQ(KV::getSysInt(key("week")), 6);
    // An object is flattened to compact JSON text and stored as a string.
    EXPECT_EQ(KV::getSysString(key("extra")), QStringLiteral("{\"a\":1}"));
    EXPECT_EQ(KV::getSysString(key("name")), QStringLiteral("x"));
    // A refused value leaves the getter at its default, here on for the money colour and CNY for
    // the base currency.
    EXPECT_TRUE(UserApiConfigs::getMoneyColorFlag());
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));

    const QString log = logger::capturedLines().join(QLatin1Char('\n'));
    // Every refused key has to be named in the log, including mcurrency, whose null is refused as
    // well.
    for (const char* k : {"moneycolor", "thousands", "mcurrency", "basecur", "rate", "list"}) {
        EXPECT_TRUE(log.contains(QStringLiteral("\"%1\" is not stored").arg(QLatin1String(k)))) << k;
    }
    // Null and an empty object hold nothing to refuse and count as success; an array is no set of
    // keys and fails.
    EXPECT_TRUE(UserApiConfigs::saveConfigs(Json()));
    EXPECT_TRUE(UserApiConfigs::saveConfigs(Json::object()));
    EXPECT_FALSE(UserApiConfigs::saveConfigs(J("[1]")));
}

TEST_F(UserApiConfigsTest, OlderDeviceScopeSwitchDecidesOnceAndGoes) {
    // The older form is the bare key in the system scope, without confu_. The first read answers
    // with its 1 and removes it, so the second read finds nothing and falls back to the default,
    // off.
    KV::saveSysInt(QStringLiteral("tagon"), 1);
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("tagon")));
    EXPECT_FALSE(UserApiConfigs::isTagEnabled());
    KV::saveUserInt(key("tagon"), 1);
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());

    // A stored 0 wins over a true default once, and is not copied.
    KV::saveSysInt(QStringLiteral("asseton2"), 0);
    // The default of this switch is on, so the first answer must come from the older 0; the second
    // is the default again, as the older value was used up and not carried over to the user's key.
    EXPECT_FALSE(UserApiConfigs::isAssetOpen());
    EXPECT_TRUE(UserApiConfigs::isAssetOpen());

    // Saving a boolean clears a leftover first.
    KV::saveSysInt(QStringLiteral("billflag"), 1);
    // With the older 1 still there, the next read would take it and answer on. The save therefore
    // removes it, and the new false decides.
    UserApiConfigs::saveConfigs(J(R"({"billflag":false})"));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("billflag")));
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());

    // A value of another kind under the bare name is not an older switch.
    KV::saveSysString(QStringLiteral("billimageon"), QStringLiteral("x"));
    // The older form has to be an integer. A text under the bare name is neither used nor removed,
    // so the default, on, is the answer.
    EXPECT_TRUE(UserApiConfigs::isBillImageOpen());
    EXPECT_TRUE(KV::containsKey(QStringLiteral("billimageon")));
}

// The week start comes from two keys: the number under week and the text under weekstart. The rows
// show which texts and numbers count and which key wins when both are stored.
TEST_F(UserApiConfigsTest, WeekStart) {
    struct Case {
        std::optional<qint64> week;
        Json weekstart;  // null: absent
        int expected;
    };
    // A stored week wins over weekstart, so 7 with "mon" gives 7. A week of 3 is no valid start
    // and gives 1 straight away; it does not fall through to "sun", which would give 7. Unknown
    // texts such as "tue", and a number where a text belongs, give 1 too.
    const Case cases[] = {
        {std::nullopt, Json(), 1},     {std::nullopt, "mon", 1}, {std::nullopt, "sat", 6},
        {std::nullopt, "sun", 7},      {std::nullopt, "tue", 1}, {std::nullopt, 7, 1},
        {7, "mon", 7},                 {6, "sun", 6},            {3, "sun", 1},
        {1, Json(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.week.value_or(-1) << " " << c.weekstart.dump());
        // The rows share one store, so both keys are cleared first; a week left from an earlier
        // row would outrank the weekstart under test.
        KV::removeUser(key("week"));
        KV::removeUser(key("weekstart"));
        if (c.week) KV::saveUserInt(key("week"), *c.week);
        if (c.weekstart.is_string()) KV::saveUserString(key("weekstart"), QString::fromStdString(c.weekstart.get<std::string>()));
        if (c.weekstart.is_number()) KV::saveUserInt(key("weekstart"), c.weekstart.get<qint64>());
        EXPECT_EQ(UserApiConfigs::getWeekStart(), c.expected);
    }

    // Saving the week start drops the older form, which otherwise wins.
    KV::saveUserInt(key("week"), 7);
    // week still holds 7 here. If the save left it in place, the newly chosen Monday would be
    // ignored and the getter would go on answering 7.
    UserApiConfigs::saveConfigs(J(R"({"weekstart":"mon"})"));
    EXPECT_FALSE(KV::containsKey(key("week")));
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
}

TEST_F(UserApiConfigsTest, CouponDefaultFollowsRegistrationTime) {
    struct Case {
        const char* name;
        bool loggedIn;
        std::optional<qint64> registered;
        std::optional<int> stored;
        bool expected;
    };
    // The limit itself belongs to the later side: registered at t - 1 the default is on, at
    // exactly t it is off.
    const qint64 t = UserApiConfigs::kCouponDefaultOffSince;
    const Case cases[] = {
        {"logged out", false, std::nullopt, std::nullopt, true},
        {"one second before", true, t - 1, std::nullopt, true},
        {"at the time", true, t, std::nullopt, false},
        {"later", true, t + 86400, std::nullopt, false},
        {"no registration time", true, std::nullopt, std::nullopt, true},
        {"early user switched off", true, t - 1, 0, false},
        {"late user switched on", true, t, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row begins logged out, so that a row with loggedIn false really has no user and the
        // others log in with their own registration time.
        if (accountManager().isLogin()) accountManager().onLogout();
        if (c.loggedIn) login(makeUser(QStringLiteral("u1"), c.registered), QStringLiteral("t"));
        // The logged-in rows reuse the user u1, and a stored value beats the registration time, so
        // what an earlier row may have left has to go first.
        KV::removeUser(key("couponon"));
        if (c.stored) UserApiConfigs::updateUserSwitch(QStringLiteral("couponon"), *c.stored);
        EXPECT_EQ(UserApiConfigs::isCouponOpen(), c.expected);
    }
}

TEST_F(UserApiConfigsTest, BaseCurrencyIsCachedAndRecomputesTheSigns) {
    // Connects the configuration to the provider that the currency code asks; the checks through
    // BaseCurrencyProvider below read the same base currency by that way.
    UserApiConfigs::installProviders();
    EXPECT_EQ(BaseCurrencyProvider::current().baseCurrency(), QStringLiteral("CNY"));
    // The switch alone recomputes the common sign: with multi-currency on, the default base CNY
    // gives its sign without any currency having been saved.
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 1);
    EXPECT_EQ(MoneyDisplaySettings::current().commonCurrencySign(), QStringLiteral("¥"));

    UserApiConfigs::updateBaseCurrency(QStringLiteral("CNY"));  // the cached code: no write
    EXPECT_FALSE(KV::containsKey(key("basecur")));

    UserApiConfigs::updateBaseCurrency(QStringLiteral("USD"));
    EXPECT_EQ(KV::getSysString(key("basecur")), QStringLiteral("USD"));
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(BaseCurrencyProvider::current().baseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("$"));

    // The sign depends on the switch as well as on the currency: the base stays USD, yet with
    // multi-currency off the sign is empty.
    UserApiConfigs::updateUserSwitch(QStringLiteral("mcurrency"), 0);
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QString());
    UserApiConfigs::updateUserSwitch(QStringLiteral("thousands"), 1);
    EXPECT_TRUE(MoneyDisplaySettings::current().isThousandsEnabled());

    // A stored empty code is answered as it is, and read again next time.
    KV::saveUserString(key("basecur"), QString());
    // USD is still cached from the update above, so the direct write becomes visible only after
    // the reset.
    UserApiConfigs::resetUserCaches();
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QString());
    KV::saveUserString(key("basecur"), QStringLiteral("EUR"));
    // No reset stands between the two reads. EUR is seen because the empty code was not kept in
    // the cache.
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("EUR"));
}

TEST_F(UserApiConfigsTest, LogoutReadsTheLoggedOutScopeAgain) {
    login(makeUser(QStringLiteral("u1")), QStringLiteral("t"));
    UserApiConfigs::saveConfigs(J(R"({"basecur":"JPY","mcurrency":1,"moneycolor":0,"thousands":1})"));
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QStringLiteral("J¥"));

    // Logging out has to drop the cached values of u1 by itself; no reset is called here, and the
    // getters must answer the defaults of the logged-out scope.
    accountManager().onLogout();
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("CNY"));
    EXPECT_FALSE(UserApiConfigs::isMultiCurrencyOpen());
    EXPECT_TRUE(UserApiConfigs::getMoneyColorFlag());
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), QString());

    // Values stay with their user for the next login.
    login(makeUser(QStringLiteral("u1")), QStringLiteral("t"));
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("JPY"));
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
}

using ApiConfigsTest = AccountFixture;

TEST_F(ApiConfigsTest, StoredKindsAndDefaults) {
    struct Case {
        const char* value;
        bool stored;
        const char* storedAs;  // JSON of the stored value
    };
    // Texts and whole numbers are stored as they are, booleans as 1 or 0, and an object as its
    // JSON text. A fraction or an array is refused and leaves no key.
    const Case cases[] = {
        {"\"https://x/\"", true, "\"https://x/\""}, {"7", true, "7"}, {"true", true, "1"},
        {"false", true, "0"},                       {"{\"a\":[1]}", true, "\"{\\\"a\\\":[1]}\""},
        {"1.5", false, nullptr},                    {"[1]", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Without this, a value stored by the row before would make a refused row look stored.
        KV::removeSys(QStringLiteral("apiconfa_x"));
        EXPECT_EQ(ApiConfigs::save(QStringLiteral("x"), J(c.value)), c.stored);
        if (!c.storedAs) {
            EXPECT_FALSE(KV::containsKey(QStringLiteral("apiconfa_x")));
        } else if (J(c.storedAs).is_string()) {
            EXPECT_EQ(KV::getSysString(QStringLiteral("apiconfa_x")),
                      QString::fromStdString(J(c.storedAs).get<std::string>()));
        } else {
            EXPECT_EQ(KV::getSysInt(QStringLiteral("apiconfa_x")), J(c.storedAs).get<qint64>());
        }
    }
    // A null counts as a successful save although no value remains, unlike 1.5 and [1], which are
    // reported as refused.
    EXPECT_TRUE(ApiConfigs::save(QStringLiteral("x"), Json()));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("apiconfa_x")));

    const ClientSettings& settings = ClientSettings::current();
    EXPECT_EQ(ApiConfigs::getShareBookGuideUrl(), settings.shareBookGuideUrl);
    EXPECT_EQ(ApiConfigs::getRepeatTaskGuideUrl(), settings.repeatTaskGuideUrl);
    EXPECT_EQ(ApiConfigs::getInstallmentGuideUrl(), settings.installmentGuideUrl);
    EXPECT_EQ(ApiConfigs::getCoverImageHost(), settings.publicImageHost);
    EXPECT_EQ(ApiConfigs::getXHSEntry(), settings.socialProfileLink);
    // This one has no fallback in the client settings, so an absent value shows as an empty
    // optional.
    EXPECT_EQ(ApiConfigs::getAppBeiAn(), std::nullopt);

    // The 7 is a storable number but no text, so the getter of the instalment link falls back to
    // its default. The unknown key is stored under the apiconfa_ prefix all the same.
    ApiConfigs::saveConfigs(J(R"({"sharebook_url":"https://s/","pub_image_host":"https://i/","app_beian":"B-1",
        "instalment_url":7,"other":"kept"})"));
    EXPECT_EQ(ApiConfigs::getShareBookGuideUrl(), QStringLiteral("https://s/"));
    EXPECT_EQ(ApiConfigs::getCoverImageHost(), QStringLiteral("https://i/"));
    EXPECT_EQ(ApiConfigs::getAppBeiAn(), QStringLiteral("B-1"));
    EXPECT_EQ(ApiConfigs::getInstallmentGuideUrl(), settings.installmentGuideUrl);  // not a text
    EXPECT_EQ(KV::getSysString(QStringLiteral("apiconfa_other")), QStringLiteral("kept"));
}

TEST_F(ApiConfigsTest, CrashReportSwitchIsOnUnlessTurnedOff) {
    // Nothing is stored at this point, so the missing value itself has to count as on.
    EXPECT_TRUE(ApiConfigs::getBool());
    ApiConfigs::updateCrashKit(false);
    EXPECT_FALSE(ApiConfigs::getBool());
    ApiConfigs::updateCrashKit(true);
    EXPECT_TRUE(ApiConfigs::getBool());
}

using LocalConfigsTest = AccountFixture;

TEST_F(LocalConfigsTest, ReadOnceForTheProcess) {
    accountManager().init();
    EXPECT_FALSE(LocalConfigs::isVibrateOn());
    EXPECT_EQ(LocalConfigs::getBillCategoryIconStyle(), 0);
    KV::saveUserBool(QStringLiteral("isVibrateOpen"), true);
    KV::saveUserInt(QStringLiteral("BillCategoryIconStyle"), 2);
    // The first read fixed both answers for the process, so the later writes stay unseen until
    // resetForTests drops them. User settings written by other code therefore take effect on the
    // next start.
    EXPECT_FALSE(LocalConfigs::isVibrateOn());
    EXPECT_EQ(LocalConfigs::getBillCategoryIconStyle(), 0);

    LocalConfigs::resetForTests();
    EXPECT_TRUE(LocalConfigs::isVibrateOn());
    EXPECT_EQ(LocalConfigs::getBillCategoryIconStyle(), 2);
}

}  // namespace
