// The bill record: its two JSON forms, the strict and lenient readers, the
// titles by type, the amount rules, the changes and the orderings.
#include <gtest/gtest.h>

#include <QLocale>
#include <numeric>

#include "bean/asset.h"
#include "support/json_text.h"
#include "bean/base_currency_provider.h"
#include "bean/bill.h"
#include "bean/json_utils.h"
#include "core/functions/functions.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "utils/clock.h"
#include "utils/login_session.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// Follows the bill record through its JSON forms, titles, changes, amounts, orderings, image
// addresses and shared category. The builders make bills with few or all fields set, and the tests
// change one aspect at a time. Bill::fromJson reads both the server form with nested maps and the
// row form with nested text. The amount rules combine the bill, its extra data and the bills
// attached to it. Login session, base currency, clock and locale are global, so a test that
// replaces one has to restore it before it ends.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

// An omitted symbol keeps the default of CurrencyExtra, whereas the three values are assigned in
// any case.
CurrencyExtra curr(const char* ss, double sv, const char* ts = nullptr, double tv = 0, const char* bs = nullptr,
                   double bv = 0) {
    CurrencyExtra c;
    if (ss) c.srcSymbol = QString::fromUtf8(ss);
    c.srcValue = sv;
    if (ts) c.targetSymbol = QString::fromUtf8(ts);
    c.targetValue = tv;
    if (bs) c.baseSymbol = QString::fromUtf8(bs);
    c.baseValue = bv;
    return c;
}

// Builds a bill of whatever type is passed, despite its name. It leaves extra, images and category
// unset, so a test that needs extra data must create it first or use a setter that does.
Bill spendBill(qint64 id, int type = Bill::kTypeSpend, double money = 0, qint64 time = 0) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.type = type;
    b.money = money;
    b.time = time;
    return b;
}

// A bill with every stored field set, a 19-digit id among them.
Bill fullBill() {
    Bill b = spendBill(1700000000000123456LL, Bill::kTypeBaoxiao, 12.0, 1700000000);
    b.bookId = 42;
    // Quotes and non-ASCII letters make the remark depend on correct escaping when the bill goes
    // through text.
    b.remark = QStringLiteral("lunch \"with\" 同事");
    b.status = Bill::kStatusSynced;
    b.cateid = 272;
    b.createtime = 1700000001;
    b.updatetime = 1700000002;
    b.assetid = 7;
    b.targetid = 9;
    b.descinfo = QStringLiteral("Cash");
    Category food(QStringLiteral("Food"), 0);
    food.id = 272;
    food.editable = 1;  // what a read gives for unset values
    food.bookId = -1;
    b.category = food;
    BillExtra e;
    e.curr = curr("USD", 1.5, "CNY", 10.8, "CNY", 10.8);
    // This id ends up as a JSON key and not as a number, so it takes another path through writing
    // and reading than the bill's own id.
    e.bxs = BillAmountMap{{1700000000000999999LL, 4.5}};
    e.tagIDs = QStringList{QStringLiteral("t1"), QStringLiteral("t2")};
    b.extra = e;
    b.fromact = QStringLiteral("A");
    b.targetact = QStringLiteral("B");
    b.packId = 5;
    b.platform = Bill::kPlatformRepeatTask;
    b.userName = QStringLiteral("Ann");
    b.bookName = QStringLiteral("Daily");
    b.images = QStringList{QStringLiteral("k1_hg"), QStringLiteral("k2")};
    return b;
}

// A minimal readable map in the server form.
Json minimalMap() { return J(R"({"id":1,"userid":"u1","type":0,"money":5,"status":2,"time":100})"); }

// The order is part of the check: keysOf returns keys as the map holds them, and the vectors are
// compared position by position. The row form is derived from this list too, so a new stored field
// belongs here at the place where it is written.
const std::vector<std::string> kServerKeys = {
    "id",       "userid",   "bookid",   "type",     "remark",    "money",    "status",   "cateid",
    "time",     "createtime", "updatetime", "assetid", "fromid",  "targetid", "descinfo", "category",
    "extra",    "fromact",  "targetact", "packid",  "platform",  "username", "bookname", "images"};

// --- JSON forms -------------------------------------------------------------

TEST(BillJson, ServerFormKeepsKeyOrderAndExactValuesThroughText) {
    const Bill b = fullBill();
    const Json server = b.toJson();
    EXPECT_EQ(keysOf(server), kServerKeys);

    const std::string text = server.dump();
    // The comma after the digits makes the match end there, so a number with further digits or a
    // fraction would not pass.
    EXPECT_NE(text.find("\"id\":1700000000000123456,"), std::string::npos) << text;
    // A whole amount has to stay a real number in the text: 12.0 and not 12.
    EXPECT_NE(text.find("\"money\":12.0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"1700000000000999999\":4.5"), std::string::npos) << text;

    // Reading from parsed text instead of the object in memory brings the number and string
    // conversions into the check.
    const std::optional<Bill> back = Bill::fromJson(Json::parse(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 1700000000000123456LL);
    EXPECT_EQ(back->remark, b.remark);
    // The JSON forms are compared because bills are equal as soon as their ids match, which would
    // say nothing about the other fields.
    EXPECT_EQ(back->toJson(), server);
}

TEST(BillJson, RowFormCarriesNestedDataAsTextAndNoCategory) {
    const Bill b = fullBill();
    const Json row = b.toDbJson();
    // A row differs from the server form by the missing category alone; the order of the other
    // keys is the same.
    std::vector<std::string> rowKeys = kServerKeys;
    rowKeys.erase(std::find(rowKeys.begin(), rowKeys.end(), "category"));
    EXPECT_EQ(keysOf(row), rowKeys);
    ASSERT_TRUE(row["extra"].is_string());
    EXPECT_EQ(row["extra"].get<std::string>(), b.extra->toJson().dump());
    // Json built from a C string is a string value, not a parsed list, so this expects the images
    // as text.
    EXPECT_EQ(row["images"], Json(R"(["k1_hg","k2"])"));

    const std::optional<Bill> back = Bill::fromJson(Json::parse(row.dump()));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->category);
    EXPECT_EQ(back->toDbJson(), row);
    EXPECT_EQ(back->extra->bxs->front().first, 1700000000000999999LL);
}

TEST(BillJson, BillWithoutExtraOrImagesWritesNulls) {
    const Bill b = spendBill(3);
    const Json server = b.toJson();
    EXPECT_TRUE(server["extra"].is_null());
    EXPECT_TRUE(server["images"].is_null());
    EXPECT_TRUE(server["category"].is_null());

    const Json row = b.toDbJson();
    // The two unset parts differ in a row: extra becomes the four-letter text "null", while images
    // is a real JSON null. The reader has to understand both.
    EXPECT_EQ(row["extra"], Json("null"));
    EXPECT_TRUE(row["images"].is_null());

    const std::optional<Bill> back = Bill::fromJson(row);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->extra);
    // A present null reads as an empty list; both forms write it back as null.
    ASSERT_TRUE(back->images);
    EXPECT_TRUE(back->images->isEmpty());
    EXPECT_EQ(back->toDbJson(), row);
}

// A JSON null means there is no bill and gives an empty result. A value of another wrong shape,
// such as a list, throws instead.
TEST(BillJson, NoneReadsAsNone) { EXPECT_FALSE(Bill::fromJson(Json())); }

TEST(BillJson, LenientFieldsAndDefaults) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;  // JSON text; nullptr removes the key
        std::function<void(const Bill&)> check;
    };
    // Times fall back to 0 on junk, and ids that are absent or null become -1. Digits in text are
    // read as exact 64-bit integers. For extra, the empty forms "null", "", and [] all mean none.
    // An absent images key stays unset, while a null or a plain number gives an empty list, so the
    // two can be told apart.
    const std::vector<Case> cases = {
        {"bookid absent", "bookid", nullptr, [](const Bill& b) { EXPECT_EQ(b.bookId, -1); }},
        {"bookid null", "bookid", "null", [](const Bill& b) { EXPECT_EQ(b.bookId, -1); }},
        {"bookid digits", "bookid", R"("1700000000000123456")",
         [](const Bill& b) { EXPECT_EQ(b.bookId, 1700000000000123456LL); }},
        {"bookid number", "bookid", "12", [](const Bill& b) { EXPECT_EQ(b.bookId, 12); }},
        {"createtime text", "createtime", R"("1700")", [](const Bill& b) { EXPECT_EQ(b.createtime, 1700); }},
        {"createtime junk", "createtime", R"("soon")", [](const Bill& b) { EXPECT_EQ(b.createtime, 0); }},
        {"updatetime real", "updatetime", "5.9", [](const Bill& b) { EXPECT_EQ(b.updatetime, 5); }},
        {"updatetime list", "updatetime", "[1]", [](const Bill& b) { EXPECT_EQ(b.updatetime, 0); }},
        {"assetid null", "assetid", "null", [](const Bill& b) { EXPECT_EQ(b.assetid, -1); }},
        {"packid absent", "packid", nullptr, [](const Bill& b) { EXPECT_EQ(b.packId, -1); }},
        {"platform null", "platform", "null", [](const Bill& b) { EXPECT_EQ(b.platform, 0); }},
        {"money integer", "money", "7", [](const Bill& b) { EXPECT_EQ(b.money, 7.0); }},
        {"extra map", "extra", R"({"flag":3})", [](const Bill& b) { EXPECT_TRUE(b.isNotBudget()); }},
        {"extra text", "extra", R"("{\"flag\":1}")", [](const Bill& b) { EXPECT_TRUE(b.isNotCount()); }},
        {"extra text null", "extra", R"("null")", [](const Bill& b) { EXPECT_FALSE(b.extra); }},
        {"extra empty list", "extra", "[]", [](const Bill& b) { EXPECT_FALSE(b.extra); }},
        {"extra blank", "extra", R"("")", [](const Bill& b) { EXPECT_FALSE(b.extra); }},
        {"category empty", "category", "{}", [](const Bill& b) { EXPECT_FALSE(b.category); }},
        {"category without id", "category", R"({"name":"Food","type":0})",
         [](const Bill& b) { EXPECT_FALSE(b.category); }},
        {"category", "category", R"({"id":272,"name":"Food","type":0})",
         [](const Bill& b) { EXPECT_EQ(b.getTitle(), QStringLiteral("Food")); }},
        {"images absent", "images", nullptr, [](const Bill& b) { EXPECT_FALSE(b.images); }},
        {"images null", "images", "null",
         [](const Bill& b) { EXPECT_EQ(b.images, std::optional<QStringList>(QStringList())); }},
        {"images list", "images", R"(["a",null,"b"])",
         [](const Bill& b) { EXPECT_EQ(b.images, std::optional<QStringList>({"a", "b"})); }},
        {"images text", "images", R"("[\"a\",\"b\"]")",
         [](const Bill& b) { EXPECT_EQ(b.images, std::optional<QStringList>({"a", "b"})); }},
        {"images number", "images", "3",
         [](const Bill& b) { EXPECT_EQ(b.images, std::optional<QStringList>(QStringList())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh readable map, so the outcome depends on the one key it
        // changes.
        Json map = minimalMap();
        if (c.value) {
            map[c.key] = Json::parse(c.value);
        } else {
            map.erase(c.key);
        }
        // Declared outside the macro because the assignment happens in a nested scope and the
        // checks below still need the value.
        std::optional<Bill> b;
        ASSERT_NO_THROW(b = Bill::fromJson(map));
        ASSERT_TRUE(b);
        c.check(*b);
    }
}

TEST(BillJson, BrokenMapsFailWithTheKeyNamed) {
    struct Case {
        const char* key;
        const char* value;  // nullptr removes the key
        const char* errorKey;
    };
    // 18446744073709551615 is 2^64 - 1 and must be refused: wrapped into a signed 64-bit id it
    // would become -1, the value of an unset id. Lenient ids have limits too, as "12a" is an error
    // and not -1. Failures inside extra or images are reported under the outer key, but one inside
    // category names the inner key, type.
    const Case cases[] = {
        {"id", nullptr, "id"},
        {"id", R"("1")", "id"},
        {"id", "1.5", "id"},
        {"id", "18446744073709551615", "id"},
        {"type", R"("0")", "type"},
        {"status", nullptr, "status"},
        {"time", "null", "time"},
        {"userid", "5", "userid"},
        {"money", R"("12")", "money"},
        {"bookid", R"("12a")", "bookid"},
        {"cateid", R"("x")", "cateid"},
        {"remark", "1", "remark"},
        {"extra", R"("{broken")", "extra"},
        {"extra", "[1]", "extra"},
        {"extra", R"({"rfds":{"11":"x"}})", "extra"},
        {"images", "[1]", "images"},
        {"images", R"("[broken")", "images"},
        // Numbers beyond a double inside nested texts.
        {"extra", R"("{\"transfee\":1e400}")", "extra"},
        {"images", R"("[\"a.jpg\",1e400]")", "images"},
        {"category", R"({"id":1,"type":"0"})", "type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.value ? c.value : "(absent)"));
        Json map = minimalMap();
        if (c.value) {
            map[c.key] = Json::parse(c.value);
        } else {
            map.erase(c.key);
        }
        try {
            Bill::fromJson(map);
            // Reached when nothing was thrown. The try block is used in place of EXPECT_THROW
            // because the key carried by the exception is checked as well.
            ADD_FAILURE() << "read without error";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(c.errorKey)) << e.what();
        }
    }
    EXPECT_THROW(Bill::fromJson(J("[1]")), JsonReadError);
}

// --- titles -----------------------------------------------------------------

class BillTitle : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }
    void TearDown() override {
        zelto::intl::resetForTests();
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(BillTitle, ByTypeWithAndWithoutCategory) {
    Category food(QStringLiteral("Food"), 0);
    // A category without a name must not produce an empty title; the type's own title is used
    // instead.
    Category unnamed(std::nullopt, 0);
    struct Case {
        int type;
        const Category* category;
        int packCount;
        bool withCategory;
        const char* expected;
    };
    // Types 0, 1 and 8 show the category's name in place of their own title, 5 and 20 append it,
    // and types such as 2 and 10 ignore it. A pack count of 1 adds nothing to the title, while 3
    // adds "(3)". The unlisted type 99 falls back to "Other", but -2 has a title of its own.
    const Case cases[] = {
        {0, nullptr, -1, true, "Expense"},
        {0, &food, -1, true, "Food"},
        {0, &food, -1, false, "Expense"},
        {0, &unnamed, -1, true, "Expense"},
        {1, nullptr, -1, true, "Income"},
        {1, &food, -1, true, "Food"},
        {2, &food, -1, true, "Transfer"},
        {3, nullptr, -1, true, "Repayment"},
        {4, nullptr, -1, true, "Debt - Receive Payment"},
        {5, &food, -1, true, "Reimb.-Food"},
        {5, &food, -1, false, "Reimb."},
        {6, nullptr, -1, true, "Debt - Borrow"},
        {7, nullptr, -1, true, "Debt - Lend"},
        {8, &food, -1, true, "Food"},
        {8, nullptr, -1, true, "Other"},
        {9, nullptr, -1, true, "Debt - Repayment"},
        {10, &food, -1, true, "Debt - Interest Expense"},
        {11, nullptr, -1, true, "Debt - Interest Income"},
        {20, &food, -1, true, "Refund-Food"},
        {20, nullptr, -1, true, "Refund"},
        {21, &food, -1, true, "Reimb. record"},
        {22, nullptr, 1, true, "Reimb. record"},
        {22, nullptr, 3, true, "Reimb. record(3)"},
        {-2, &food, -1, true, "All"},
        {99, nullptr, -1, true, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " pack " << c.packCount);
        EXPECT_EQ(Bill::getBillTitle(c.type, c.category, c.packCount, c.withCategory), QString::fromUtf8(c.expected));
    }
}

TEST_F(BillTitle, PackTitleCountsItsBills) {
    Bill pack = spendBill(1, Bill::kTypeBaoxiaoPack);
    // The pack has no bills yet, so no count is shown. After two additions getTitle finds the
    // count in packBills by itself, without the caller passing it.
    EXPECT_EQ(pack.getTitle(), QStringLiteral("Reimb. record"));
    pack.addPackBill(spendBill(2, Bill::kTypeBaoxiaoed, 1));
    pack.addPackBill(spendBill(3, Bill::kTypeBaoxiaoed, 1));
    EXPECT_EQ(pack.getTitle(), QStringLiteral("Reimb. record(2)"));
}

// --- queries and the login state -------------------------------------------

class FakeSession : public LoginSession {
public:
    explicit FakeSession(QString id) : _id(std::move(id)) {}
    // An empty id plays the part of nobody being logged in, so the two answers of this session
    // can't contradict each other.
    bool isLoggedIn() const override { return !_id.isEmpty(); }
    QString loginUserId() const override { return _id; }

private:
    QString _id;
};

TEST(BillQuery, OtherUserBillOnlyWhileLoggedIn) {
    const Bill mine = spendBill(1);
    Bill theirs = spendBill(2);
    theirs.userid = QStringLiteral("u2");
    EXPECT_FALSE(Bill::isOtherUserBill(&theirs));  // nobody logged in

    const FakeSession session(QStringLiteral("u1"));
    // The session is a local object and is installed by address, so it has to be uninstalled
    // before the test returns. Otherwise the global pointer would outlive it.
    LoginSession::install(&session);
    EXPECT_FALSE(Bill::isOtherUserBill(nullptr));
    EXPECT_FALSE(Bill::isOtherUserBill(&mine));
    EXPECT_TRUE(Bill::isOtherUserBill(&theirs));
    LoginSession::install(nullptr);
}

TEST(BillQuery, ReimbursementAndRefundStates) {
    Bill b = spendBill(1, Bill::kTypeBaoxiao, 50);
    EXPECT_FALSE(b.hasBaoxiaoedCompat());
    // extra is optional and starts empty here, so it must be created before its fields are
    // written.
    b.extra.emplace();
    b.extra->baoxiaoed = 1;
    // For the legacy reimbursement, targetid holds the asset that getBaoxiaoAssetIdOld returns;
    // without that state the method answers -1, as the end of the test shows.
    b.targetid = 9;
    EXPECT_TRUE(b.hasBaoxiaoedOld());
    EXPECT_EQ(b.getBaoxiaoAssetIdOld(), 9);
    b.extra->bxs = BillAmountMap{{11, 5}};
    b.extra->rfds = BillAmountMap{{12, 1}};
    EXPECT_TRUE(b.hasBaoxiaoEdV2());
    EXPECT_TRUE(b.hasRefunded());
    // isSubBill looks into both maps: 11 is found among the reimbursements, 12 among the refunds.
    EXPECT_TRUE(b.isSubBill(11));
    EXPECT_TRUE(b.isSubBill(12));
    EXPECT_FALSE(b.isSubBill(13));

    // Undoing the reimbursement removes the map entries but leaves the legacy flag, so code that
    // asks about both forms can still see the bill as reimbursed.
    b.markUnBaoxiao();
    EXPECT_FALSE(b.hasBaoxiaoEdV2());
    EXPECT_TRUE(b.hasBaoxiaoedOld());

    b.type = Bill::kTypeSpend;  // the legacy flag only counts on reimbursable bills
    EXPECT_FALSE(b.hasBaoxiaoedOld());
    EXPECT_EQ(b.getBaoxiaoAssetIdOld(), -1);
}

// --- changes ----------------------------------------------------------------

TEST(BillChange, DebtAssetRolesByType) {
    Asset debt;
    debt.assetId = 50;
    Asset account;
    account.assetId = 60;
    struct Case {
        int type;
        qint64 assetid, fromid, targetid;
    };
    // The setters put the same two assets into different fields. For types 4 and 6 the debt goes
    // to targetid, for 7 and 9 to fromid, and the account to assetid. For 10 and 11 the debt takes
    // assetid and the account fromid. Types 0 and 2 are no debts, so both setters leave the bill
    // as it was.
    const Case cases[] = {
        {4, 60, -1, 50}, {6, 60, -1, 50}, {7, 60, 50, -1},  {9, 60, 50, -1},
        {10, 50, 60, -1}, {11, 50, 60, -1}, {0, -1, -1, -1}, {2, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Bill b = spendBill(1, c.type);
        b.setDebtAboutAsset(&debt);
        b.setDebtCurrentAsset(&account);
        EXPECT_EQ(b.assetid, c.assetid);
        EXPECT_EQ(b.fromid, c.fromid);
        EXPECT_EQ(b.targetid, c.targetid);
        const bool isDebt = c.assetid != -1;
        EXPECT_EQ(b.getDebtAboutAssetId(), isDebt ? 50 : -1);
        EXPECT_EQ(b.getDebtCurrentAssetId(), isDebt ? 60 : -1);
        // Clearing with null has to reach the same field the setter chose for this type; the
        // getter then gives -1.
        b.setDebtAboutAsset(nullptr);
        EXPECT_EQ(b.getDebtAboutAssetId(), -1);
    }
}

TEST(BillChange, AssetsTagsFeeAndCurrency) {
    Asset cash;
    cash.assetId = 1;
    cash.name = QStringLiteral("Cash");
    Asset card;
    card.assetId = 2;
    card.name = QStringLiteral("Card");

    Bill b = spendBill(1, Bill::kTypeTransfer);
    // A transfer uses fromid and targetid and joins the two names in descinfo. setAsset writes to
    // assetid and replaces that text, so the order of the calls decides which description remains.
    b.setTransfer(cash, card);
    EXPECT_EQ(b.fromid, 1);
    EXPECT_EQ(b.targetid, 2);
    EXPECT_EQ(b.descinfo, QStringLiteral("Cash->Card"));
    b.setAsset(&card);
    EXPECT_EQ(b.assetid, 2);
    EXPECT_EQ(b.descinfo, QStringLiteral("Card"));
    b.setAsset(nullptr);
    EXPECT_EQ(b.assetid, -1);
    EXPECT_FALSE(b.descinfo);
    // None of the asset setters creates extra data; the tag setter below is the first that needs
    // it.
    EXPECT_FALSE(b.extra);

    Tag t1;
    t1.id = QStringLiteral("t1");
    Tag t2;
    t2.id = QStringLiteral("t2");
    // The ids are stored in the order given, t2 before t1, and the extra data is created on the
    // way.
    b.setTagList({t2, t1});
    ASSERT_TRUE(b.extra);
    EXPECT_EQ(b.extra->tagIDs, std::optional<QStringList>({"t2", "t1"}));
    b.setTagList({});
    ASSERT_TRUE(b.extra);  // the extra data stays, without tag ids
    EXPECT_FALSE(b.extra->tagIDs);
    EXPECT_FALSE(b.tagList);

    b.setFeeOrCoupon(-3);
    b.setFlag(2);
    EXPECT_EQ(b.extra->transfee, -3);
    EXPECT_TRUE(b.isNotBudget());
    EXPECT_FALSE(b.isNotCount());

    b.setCurrencyExtra(curr("USD", 1));
    EXPECT_EQ(b.getCurrencyExtra(), curr("USD", 1));
    // Removing the currency data must not throw away the rest of extra: the fee set before is
    // still there afterwards.
    b.setCurrencyExtra(std::nullopt);
    EXPECT_FALSE(b.getCurrencyExtra());
    EXPECT_EQ(b.extra->transfee, -3);
}

TEST(BillChange, NewInstanceStampsIdAndTimes) {
    functions::resetIdsForTests();
    // With the clock held at 1700000000123 ms, the id carries these milliseconds above its last
    // six digits, which is why it is divided by 1000000 below. The created and updated times drop
    // the 123 ms and are kept in seconds.
    zelto::clock::setForTests([] { return qint64(1700000000123); });
    const Bill b = Bill::newInstance(QStringLiteral("u1"), Bill::kTypeIncome, QStringLiteral("r"), 8.5, 1699999999,
                                     std::nullopt);
    // An empty function gives the clock back. The bill already holds its times, so this can happen
    // before the checks, and a failing check can't leave the clock replaced.
    zelto::clock::setForTests({});
    EXPECT_EQ(b.id / 1000000, 1700000000123);
    EXPECT_EQ(b.status, Bill::kStatusChanged);
    EXPECT_EQ(b.createtime, 1700000000);
    EXPECT_EQ(b.updatetime, 1700000000);
    // The time of the bill is what the caller passed, one second before its creation time, and is
    // not stamped.
    EXPECT_EQ(b.time, 1699999999);
    EXPECT_EQ(b.money, 8.5);
    EXPECT_EQ(b.bookId, -1);
    EXPECT_FALSE(b.extra);
}

// --- amounts ----------------------------------------------------------------

class UsdBase : public BaseCurrencyProvider {
public:
    QString baseCurrency() const override { return QStringLiteral("USD"); }
};

TEST(BillAmount, ValueFromCurrencyMatchesSourceTargetBaseInOrder) {
    // CNY occurs twice with different values, 70 as source and 71 as base, so the result shows
    // which of them was matched.
    const CurrencyExtra c = curr("CNY", 70, "USD", 10, "CNY", 71);
    struct Case {
        std::optional<QString> symbol;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {QStringLiteral("CNY"), 70},  // source and base alike: the source wins
        {QStringLiteral("USD"), 10},
        {QStringLiteral("EUR"), std::nullopt},
        {std::nullopt, 70},  // none is the base currency, CNY by default
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(json_utils::textOrNull(k.symbol).toStdString());
        EXPECT_EQ(Bill::getValueFromCurrency(k.symbol, &c), k.expected);
    }
    // Without currency data there is no value to return, which differs from a value of 0.
    EXPECT_FALSE(Bill::getValueFromCurrency(QStringLiteral("CNY"), nullptr));

    const UsdBase usd;
    // With USD as base currency, a missing symbol now matches the target side and gives 10 instead
    // of 70. The provider is a local object, so it has to be uninstalled below.
    BaseCurrencyProvider::install(&usd);
    EXPECT_EQ(Bill::getValueFromCurrency(std::nullopt, &c), 10);
    BaseCurrencyProvider::install(nullptr);
}

TEST(BillAmount, TotalMoneyAddsFeeOrCouponUnlessCurrencyData) {
    Bill b = spendBill(1, Bill::kTypeTransfer, 90);
    EXPECT_EQ(b.getBillTotalMoney(), 90);
    // The sign does not lower the total: -10 gives 90 + 10 = 100, and 2.5 gives 92.5.
    b.setFeeOrCoupon(-10);
    EXPECT_EQ(b.getBillTotalMoney(), 100);
    b.setFeeOrCoupon(2.5);
    EXPECT_EQ(b.getBillTotalMoney(), 92.5);
    // The source value 13 replaces the whole sum. The fee of 2.5 is still stored but no longer
    // added.
    b.setCurrencyExtra(curr("USD", 13));
    EXPECT_EQ(b.getBillTotalMoney(), 13);
}

TEST(BillAmount, RealMoneySubtractsRefundsAndReimbursementsRounded) {
    Bill b = spendBill(1, Bill::kTypeBaoxiao, 100.3);
    b.extra.emplace();
    // The refunds are set twice, as amounts by id and as attached bills, because the attached
    // bills count only while the map is present.
    b.extra->rfds = BillAmountMap{{2, 0.1}, {3, 0.2}};
    b.refundBills = QList<Bill>{spendBill(2, Bill::kTypeRefund, 0.1), spendBill(3, Bill::kTypeRefund, 0.2)};
    EXPECT_EQ(b.getTotalRefundMoney(), 0.3);
    EXPECT_EQ(b.getTotalRefundMoneyStat(), 0.3);
    // 100.3 less the rounded refund sum 0.3 gives exactly 100.0. These comparisons are exact, so a
    // step without rounding would show up as a tiny remainder.
    EXPECT_EQ(b.getRealMoney(), 100.0);

    b.extra->bxs = BillAmountMap{{4, 40}, {5, 0.05}};
    b.baoxiaoBills = QList<Bill>{spendBill(4, Bill::kTypeBaoxiaoed, 40), spendBill(5, Bill::kTypeBaoxiaoed, 0.05)};
    EXPECT_EQ(b.getBaoXiaoedMoneyCompat(), 40.05);
    EXPECT_EQ(b.getBaoXiaoedMoneyStat(std::nullopt), 40.05);
    // Both deductions apply: 100.3 - 0.3 - 40.05 = 59.95.
    EXPECT_EQ(b.getRealMoney(), 59.95);

    // Without the refund map the refund bills do not count.
    b.extra->rfds.reset();
    EXPECT_EQ(b.getTotalRefundMoneyStat(), 0);
    // The refund of 0.3 is back in the amount, while the reimbursements still count: 100.3 - 40.05
    // = 60.25.
    EXPECT_EQ(b.getRealMoney(), 60.25);
}

TEST(BillAmount, RealMoneyOfForeignBillCountsInItsSourceCurrency) {
    Bill b = spendBill(1, Bill::kTypeSpend, 70);
    // setCurrencyExtra creates the extra data, so the map can be written through it on the next
    // line.
    b.setCurrencyExtra(curr("USD", 10, "CNY", 70, "CNY", 70));
    b.extra->rfds = BillAmountMap{{2, 21}};
    Bill refund = spendBill(2, Bill::kTypeRefund, 21);
    refund.setCurrencyExtra(curr("USD", 3, "CNY", 21));
    b.refundBills = QList<Bill>{refund};
    EXPECT_EQ(b.getMoneyInBase(), 70);
    // The result is in USD: 10 from the bill less 3 from the refund's source value. Working with
    // the amounts in the base currency would give 70 - 21 = 49.
    EXPECT_EQ(b.getRealMoney(), 7);
}

TEST(BillAmount, LegacyReimbursedAmount) {
    Bill b = spendBill(1, Bill::kTypeBaoxiao, 80);
    // Without the flag in extra nothing is reimbursed, whatever the type of the bill.
    EXPECT_EQ(b.getBaoXiaoedMoneyCompat(), 0);
    b.extra.emplace();
    b.extra->baoxiaoed = 1;
    EXPECT_EQ(b.getBaoXiaoedMoneyCompat(), 80);  // baoxiaov -1: the whole bill
    // 0 is a real amount and must not be taken for the unset -1, which stands for all 80.
    b.extra->baoxiaov = 0;
    EXPECT_EQ(b.getBaoXiaoedMoneyCompat(), 0);
    b.extra->baoxiaov = 30;
    EXPECT_EQ(b.getBaoXiaoedMoneyCompat(), 30);
}

TEST(BillAmount, PackSumsSourceValuesAndMoney) {
    Bill pack = spendBill(1, Bill::kTypeBaoxiaoPack);
    Bill first = spendBill(2, Bill::kTypeBaoxiaoed, 70.1);
    first.setCurrencyExtra(curr("USD", 10, "CNY", 70.1, "CNY", 70.1));
    Bill second = spendBill(3, Bill::kTypeBaoxiaoed, 35.2);
    second.setCurrencyExtra(curr("USD", 5, "CNY", 35.2, "CNY", 35.2));
    Bill plain = spendBill(4, Bill::kTypeBaoxiaoed, 0.7);

    pack.addPackBill(plain);
    // A bill without currency data gives the pack none; it appears with the first bill that has
    // some.
    EXPECT_FALSE(pack.getCurrencyExtra());
    pack.addPackBill(first);
    pack.addPackBill(second);
    ASSERT_TRUE(pack.getCurrencyExtra());
    // The source values add up to 10 + 5 = 15, and the plain bill adds nothing to them.
    EXPECT_EQ(pack.getCurrencyExtra()->srcValue, 15);
    // Summing must work on the pack's own copy of the currency data. If the pack shared it with
    // the first bill, that bill and its entry in packBills would read 15 as well.
    EXPECT_EQ(first.getCurrencyExtra()->srcValue, 10);
    EXPECT_EQ(pack.packBills->at(1).getCurrencyExtra()->srcValue, 10);
    EXPECT_EQ(pack.money, 106.0);  // 0.7 + 70.1 + 35.2, each addition rounded
    EXPECT_EQ(pack.packBills->size(), 3);
}

TEST(BillAmount, SubBillsStatOfNothingIsZero) {
    // An empty list must give 0 and not fail for lack of a first bill.
    EXPECT_EQ(Bill::getSubBillsMoneyStat({}, std::nullopt), 0);
    const QList<Bill> bills{spendBill(1, 0, 0.1), spendBill(2, 0, 0.2)};
    EXPECT_EQ(Bill::getSubBillsMoneyStat(bills, std::nullopt), 0.3);
}

// --- orderings --------------------------------------------------------------

std::vector<qint64> idsOf(const QList<Bill>& bills) {
    std::vector<qint64> ids;
    for (const Bill& b : bills) ids.push_back(b.id);
    return ids;
}

TEST(BillSort, ByTimeThenPackThenId) {
    auto make = [](qint64 id, qint64 time, qint64 pack) {
        Bill b = spendBill(id, 0, 0, time);
        b.packId = pack;
        return b;
    };
    // Bills 1, 3 and 4 share time 10. The pack id decides first, so 7 comes before -1, and then
    // the higher id, so 4 comes before 3.
    QList<Bill> bills{make(1, 10, -1), make(2, 20, -1), make(3, 10, 7), make(4, 10, 7), make(5, 30, -1)};
    Bill::sortByTime(bills);
    EXPECT_EQ(idsOf(bills), (std::vector<qint64>{5, 2, 4, 3, 1}));
    Bill::sortByTime(bills, false);
    // Ascending order turns the tie-breakers round as well, which makes it the exact reverse of
    // the list above.
    EXPECT_EQ(idsOf(bills), (std::vector<qint64>{1, 3, 4, 2, 5}));
}

TEST(BillSort, ByMoneyThenLatest) {
    // Bills 1 and 3 have the same amount, so the later one, 3, comes first. Bill 4 stays last
    // despite having the latest time, because money is compared first and -2 is the lowest.
    QList<Bill> bills{spendBill(1, 0, 5, 1), spendBill(2, 0, 9, 1), spendBill(3, 0, 5, 3), spendBill(4, 0, -2, 9)};
    Bill::sortByMoney(bills);
    EXPECT_EQ(idsOf(bills), (std::vector<qint64>{2, 3, 1, 4}));
}

Bill received(qint64 id, qint64 time, qint64 sourceId) {
    Bill b = spendBill(id, Bill::kTypeBaoxiaoed, 1, time);
    // A source id of 0 means none: extra stays unset, and the bill is then ordered by its own
    // time.
    if (sourceId != 0) {
        b.extra.emplace();
        b.extra->bxsid = sourceId;
    }
    return b;
}

TEST(BillSort, BySourceBillCreationNewestFirst) {
    // Source ids begin with their creation time in milliseconds.
    QList<Bill> bills{received(1, 900, 1700000000000100001LL), received(2, 100, 1700000000999100001LL),
                      received(3, 500, 1700000000000100999LL)};
    Bill::sortBySourceBillTimeDesc(bills);
    // 2 has the newest source; 1 and 3 share the leading digits and keep their order.
    EXPECT_EQ(idsOf(bills), (std::vector<qint64>{2, 1, 3}));

    // Without a source id, time decides.
    QList<Bill> byTime{received(1, 100, 1700000000999100001LL), received(2, 300, 0), spendBill(3, 0, 1, 200)};
    Bill::sortBySourceBillTimeDesc(byTime);
    EXPECT_EQ(idsOf(byTime), (std::vector<qint64>{2, 3, 1}));
}

TEST(BillSort, SourceOrderingThatIsNotConsistentStaysInBounds) {
    // Pairs of received bills compare by source, other pairs by time, so
    // a > b > c > a happens in this list. The sort must still keep every bill.
    struct Row {
        bool received;
        int source, time;
    };
    // One cycle, counting rows from 0: row 13 beats row 11 by source, 4 over 3; row 11 beats row 5
    // by time, 3 over 2; row 5 beats row 13 by time, 2 over 0. std::sort requires a strict weak
    // ordering and may read outside the list without one, so such a comparison can't be handed to
    // it directly.
    const Row rows[] = {{1, 4, 3}, {1, 3, 1}, {1, 4, 2}, {0, 4, 1}, {1, 3, 0}, {0, 1, 2}, {0, 0, 3}, {0, 4, 3},
                        {0, 4, 2}, {1, 4, 3}, {0, 2, 3}, {1, 3, 3}, {0, 2, 0}, {1, 4, 0}, {1, 3, 0}, {0, 4, 1},
                        {0, 4, 0}, {0, 0, 1}, {1, 1, 4}, {1, 3, 1}, {1, 4, 3}, {1, 3, 1}};
    QList<Bill> bills;
    for (const Row& r : rows) {
        // The id is the bill's index, so the ids run from 0 to 21 without gaps.
        const qint64 id = bills.size();
        // Multiplying by 1000000 moves the source number into the millisecond part of the id, the
        // part the ordering compares.
        bills.append(r.received ? received(id, r.time, 1700000000000100000LL + qint64(r.source) * 1000000)
                                : spendBill(id, Bill::kTypeSpend, 1, r.time));
    }
    Bill::sortBySourceBillTimeDesc(bills);
    std::vector<qint64> ids = idsOf(bills);
    // With a cycle there is no single right order, so the ids are sorted before the comparison. A
    // lost bill or one that appears twice would still show.
    std::sort(ids.begin(), ids.end());
    std::vector<qint64> expected(std::size(rows));
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ids, expected);
}

// --- images -----------------------------------------------------------------

TEST(BillImage, AddressesByKeyAndSize) {
    const QString host = Bill::billImageHost();
    // Keys are appended to the host directly, so the slash has to be part of it.
    ASSERT_TRUE(host.endsWith(u'/'));
    struct Case {
        std::optional<QString> key;
        bool small;
        std::optional<QString> expected;
    };
    // A missing or empty key has no address. A key that is already a full address comes back
    // unchanged, without a size suffix even when the small size is asked for. Other keys get the
    // host and a suffix, and the ending _hg selects a different pair of suffixes.
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},
        {QString(), false, std::nullopt},
        {QStringLiteral("https://x.example/a.png"), true, QStringLiteral("https://x.example/a.png")},
        {QStringLiteral("abc_hg"), true, host + QStringLiteral("abc_hg!hugesm240")},
        {QStringLiteral("abc_hg"), false, host + QStringLiteral("abc_hg!huge")},
        {QStringLiteral("abc"), true, host + QStringLiteral("abc!webpsmall240")},
        {QStringLiteral("abc"), false, host + QStringLiteral("abc!webporigin")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json_utils::textOrNull(c.key).toStdString());
        EXPECT_EQ(Bill::getImageUrls(c.key, c.small), c.expected);
    }
}

// Copies of a bill share its category; a change through edit() stays with
// the bill it was made on, whichever copy it is.
TEST(BillCategory, CopiesShareAndAChangeStaysWithItsBill) {
    Category food(QStringLiteral("Food"), 0);
    food.id = 3;
    Bill a = spendBill(7);
    a.category = food;
    Bill b = a;
    ASSERT_TRUE(b.category);
    // Comparing addresses shows that the copy holds the same object and not an equal one.
    EXPECT_EQ(b.category.get(), a.category.get());

    // The object is shared at this point, so edit() has to give b a copy of its own before the
    // name changes; writing straight into it would rename the category of a too. Keep the result
    // of edit() no longer than the change, since a later copy of the bill shares the object again.
    b.category.edit().name = QStringLiteral("Lunch");
    EXPECT_EQ(a.category->name, QStringLiteral("Food"));
    EXPECT_EQ(b.category->name, QStringLiteral("Lunch"));
    EXPECT_EQ(a.getTitle(), QStringLiteral("Food"));
    EXPECT_EQ(b.getTitle(), QStringLiteral("Lunch"));
    // A holder of its own changes in place.
    const Category* own = b.category.get();
    b.category.edit().icon = QStringLiteral("lunch.png");
    EXPECT_EQ(b.category.get(), own);

    // The forms of std::optional read and write it alike.
    const std::optional<Category> asOptional = a.category;
    ASSERT_TRUE(asOptional);
    EXPECT_EQ(asOptional->name, QStringLiteral("Food"));
    b.category = std::optional<Category>();
    EXPECT_FALSE(b.category);
    EXPECT_TRUE(b.category == std::nullopt);
    EXPECT_EQ(b.category.value_or(Category(QStringLiteral("None"), 0)).name, QStringLiteral("None"));
    // Access through value() on an empty holder throws as std::optional does, so callers must
    // check first or use value_or.
    EXPECT_THROW(b.category.value(), std::bad_optional_access);
    b.category = asOptional;
    EXPECT_EQ(b.category.value().name, QStringLiteral("Food"));
    b.category = std::nullopt;
    EXPECT_FALSE(b.category.has_value());
    // Clearing and reassigning the category of b never touched the object a still holds.
    EXPECT_EQ(a.category->name, QStringLiteral("Food"));

    // The JSON form carries the shared value like an owned one.
    const std::optional<Bill> read = Bill::fromJson(a.toJson());
    ASSERT_TRUE(read && read->category);
    EXPECT_EQ(read->category->id, 3);
    EXPECT_EQ(read->category->name, QStringLiteral("Food"));
}

TEST(BillEquality, ById) {
    // Type and money differ on purpose: equality looks at the id alone, and equal bills must also
    // hash alike to work as keys in Qt's hash containers. To find out whether a bill has changed,
    // compare its fields or its JSON form.
    Bill a = spendBill(7, 0, 1);
    Bill b = spendBill(7, 1, 2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, spendBill(8));
}

}  // namespace
