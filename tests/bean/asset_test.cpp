// Assets with their credit, loan and extra data.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include "bean/asset.h"
#include "support/json_text.h"
#include "bean/json_utils.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using json_utils::Json;
using json_utils::JsonReadError;

// The keys stand in the order in which toJson writes them, and doubles carry a decimal part,
// because the round trip compares dumped text. Moving a key or writing 12 for 12.0 here would fail
// the test without any change in meaning.
const char* kFullServer =
    R"({"id":1700000000000123457,"userid":"u1","name":"Visa","icon":"ic_card","color":"#ff0000","money":-2500.5,)"
    R"("incount":1,"type":2,"stype":21,)"
    R"("loan":{"accountId":1700000000000000001,"startdate":"2024-01-02","enddate":null,"remark":"r","money":-100.0,"totalpay":20.0},)"
    R"("credit":{"statedate":5,"paydate2":"20d","limit":10000.0,"statein":1,"shareid":1700000000000123456},)"
    R"("createtime":1700000000,"status":2,"extra":{"initmoney":12.0,"bank":"Bank A","ftime":1700000001},)"
    R"("sort":3,"lastpaytime":1700000100,"currency":"USD","remark":"note"})";

TEST(Asset, ServerFormAndRowRoundTrip) {
    const Json server = J(kFullServer);
    // The three ids checked below are too large for a double to hold exactly, so they show that
    // ids stay integers in the asset and in its sub-records.
    const Asset a = *Asset::fromJson(server);
    EXPECT_EQ(a.assetId, 1700000000000123457LL);
    ASSERT_TRUE(a.creditInfo);
    EXPECT_EQ(a.creditInfo->shareid, 1700000000000123456LL);
    EXPECT_EQ(a.loanInfo->accountId, 1700000000000000001LL);
    EXPECT_EQ(a.extra->bank, QStringLiteral("Bank A"));
    EXPECT_EQ(a.toJson().dump(), server.dump());

    // The row carries the sub-records as JSON text and reads back the same.
    const Json row = a.toDbJson();
    ASSERT_TRUE(row["credit"].is_string());
    EXPECT_EQ(row["credit"].get<std::string>(), server["credit"].dump());
    EXPECT_EQ(row["extra"].get<std::string>(), server["extra"].dump());
    // This takes the long way round: server form to asset, to row, back to asset and to server
    // form again. The reader therefore has to accept each sub-record both as an object and as JSON
    // text.
    EXPECT_EQ(Asset::fromJson(row)->toJson().dump(), server.dump());

    // Without sub-records and currency: none for the server, "null" text in
    // the row, the base currency in both.
    const Asset bare = *Asset::fromJson(J(R"({"id":7,"userid":"u1","name":null,"icon":null,"money":0,
        "incount":null,"type":1,"stype":12})"));
    // Nulls are not treated alike: a null name turns into empty text and a null "incount" into 1,
    // while a null icon stays null. A missing "lastpaytime" becomes -1, not 0.
    EXPECT_EQ(bare.name, QString());
    EXPECT_EQ(bare.incount, 1);
    EXPECT_EQ(bare.lastPayTime, -1);
    EXPECT_EQ(bare.toJson().dump(),
              R"({"id":7,"userid":"u1","name":"","icon":null,"color":null,"money":0.0,"incount":1,"type":1,)"
              R"("stype":12,"loan":null,"credit":null,"createtime":0,"status":0,"extra":null,"sort":0,)"
              R"("lastpaytime":-1,"currency":"CNY","remark":null})");
    const Json bareRow = bare.toDbJson();
    // Json("null") is a string of four letters, not a JSON null, which would be Json(). The row
    // holds the text, and the last check shows that reading it back gives no credit data.
    EXPECT_EQ(bareRow["loan"], Json("null"));
    EXPECT_EQ(bareRow["credit"], Json("null"));
    EXPECT_EQ(bareRow["extra"], Json("null"));
    EXPECT_FALSE(Asset::fromJson(bareRow)->creditInfo);
}

TEST(Asset, ReaderRejectsAndTolerates) {
    // A null or an empty object means there is no asset, and neither throws. An object with only
    // some of the required keys does throw, as shown further down.
    EXPECT_FALSE(Asset::fromJson(Json()));
    EXPECT_FALSE(Asset::fromJson(Json::object()));

    const Json base = J(R"({"id":1,"userid":"u","name":"n","icon":"i","money":1,"incount":1,"type":1,"stype":12})");
    // Json("[]") is text and Json::array() a real array; both are accepted for "loan", as is the
    // text "null". "createtime" may even be text that is not a number.
    const std::pair<const char*, Json> tolerated[] = {
        {"loan", Json("null")},          {"loan", Json("[]")},       {"loan", Json::array()},
        {"createtime", Json("170")},     {"createtime", Json("x")},  {"createtime", Json()},
        {"extra", Json(R"({"bank":"B"})")},
    };
    for (const auto& [key, value] : tolerated) {
        SCOPED_TRACE(std::string(key) + "=" + value.dump());
        Json m = base;
        m[key] = value;
        EXPECT_NO_THROW(Asset::fromJson(m));
    }
    // Numeric text is converted for "createtime", so "170" is read as 170. "status" gets no such
    // leniency: "0" as text is among the wrong kinds below.
    Json m = base;
    m["createtime"] = "170";
    EXPECT_EQ(Asset::fromJson(m)->createtime, 170);
    m["loan"] = "[]";
    EXPECT_FALSE(Asset::fromJson(m)->loanInfo);

    // Missing required keys are listed; wrong kinds fail.
    for (const char* key : {"id", "userid", "name", "icon", "money", "incount"}) {
        SCOPED_TRACE(key);
        Json broken = base;
        broken.erase(key);
        try {
            Asset::fromJson(broken);
            // This is reached only if nothing was thrown. It records a failure without leaving the
            // loop, so the remaining keys are still tried.
            ADD_FAILURE() << "read without " << key;
        } catch (const JsonReadError& e) {
            EXPECT_TRUE(e.key().contains(QString::fromUtf8(key)));
        }
    }
    // A null is refused for "id", "userid", "money" and "stype", though it is fine for "name" and
    // "icon". "incount" accepts null but not text. "credit" may be text only if that text parses,
    // so "{bad" fails, and so does the plain number 5.
    const std::pair<const char*, Json> wrong[] = {
        {"id", Json("1")},    {"id", Json()},          {"userid", Json()},   {"money", Json("1")},
        {"money", Json()},    {"type", Json("1")},     {"stype", Json()},    {"name", Json(3)},
        {"status", Json("0")}, {"credit", Json("{bad")}, {"credit", Json(5)}, {"incount", Json("1")},
    };
    for (const auto& [key, value] : wrong) {
        SCOPED_TRACE(std::string(key) + "=" + value.dump());
        Json broken = base;
        broken[key] = value;
        EXPECT_THROW(Asset::fromJson(broken), JsonReadError);
    }
}

// A pay date is brought into one form on reading: the number is parsed, leading zeros go and a
// trailing "d" stays, so "007d" becomes "7d". Zero, empty text and text without a number give no
// pay date. The older "paydate" is used only when "paydate2" is absent; a "paydate2" that is
// present but null still hides it, so the 15 next to it is ignored.
TEST(Asset, CreditDataReader) {
    struct Case {
        const char* map;
        std::optional<QString> payDate;
    };
    const Case cases[] = {
        {R"({"paydate2":"20d"})", QStringLiteral("20d")},
        {R"({"paydate2":"007d"})", QStringLiteral("7d")},
        {R"({"paydate2":"0d"})", std::nullopt},
        {R"({"paydate2":"15"})", QStringLiteral("15")},
        {R"({"paydate2":"0"})", std::nullopt},
        {R"({"paydate2":""})", std::nullopt},
        {R"({"paydate2":null,"paydate":15})", std::nullopt},
        {R"({"paydate2":"xd"})", std::nullopt},
        {R"({"paydate":15})", QStringLiteral("15")},
        {R"({"paydate":null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        EXPECT_EQ(CreditInfo::fromJson(J(c.map)).payDate, c.payDate);
    }
    // With nothing given, the statement day and the limit are both -1, which sets them apart from
    // a real 0.
    const CreditInfo empty = CreditInfo::fromJson(J("{}"));
    EXPECT_EQ(empty.statedate, -1);
    EXPECT_EQ(empty.limit, -1.0);
    EXPECT_EQ(empty.statein, 0);
    // "shareid" only when set; the older "paydate" is never written.
    EXPECT_EQ(CreditInfo::fromJson(J(R"({"paydate":3})")).toJson().dump(),
              R"({"statedate":-1,"paydate2":"3","limit":-1.0,"statein":0})");
    EXPECT_THROW(CreditInfo::fromJson(J(R"({"statedate":"5"})")), JsonReadError);
    EXPECT_THROW(CreditInfo::fromJson(J(R"({"limit":"5"})")), JsonReadError);
}

TEST(Asset, LoanAndExtraForms) {
    // Loan data writes all of its keys even when nothing is set, unlike the extra data below,
    // which leaves out "bank" and "ftime" when they have no value.
    EXPECT_EQ(LoanInfo::fromJson(Json::object()).toJson().dump(),
              R"({"accountId":null,"startdate":null,"enddate":null,"remark":null,"money":null,"totalpay":null})");
    EXPECT_THROW(LoanInfo::fromJson(J(R"({"money":"1"})")), JsonReadError);

    // "ftime" is kept only when positive, so 0 and -3 both vanish from the output. "bank" is
    // dropped only when absent; empty text is written back. "initmoney" is always written, as null
    // if it was not given.
    const std::pair<const char*, const char*> extras[] = {
        {R"({})", R"({"initmoney":null})"},
        {R"({"initmoney":5,"bank":"B","ftime":9})", R"({"initmoney":5.0,"bank":"B","ftime":9})"},
        {R"({"ftime":0})", R"({"initmoney":null})"},
        {R"({"ftime":-3,"bank":""})", R"({"initmoney":null,"bank":""})"},
    };
    for (const auto& [in, out] : extras) {
        SCOPED_TRACE(in);
        EXPECT_EQ(AssetExtra::fromJson(J(in)).toJson().dump(), out);
    }
    EXPECT_THROW(AssetExtra::fromJson(J(R"({"ftime":"9"})")), JsonReadError);
}

// Builds an asset with just the fields the calculations look at. The id, currency and credit data
// keep their defaults, and tests that need them set them afterwards.
Asset make(int type, int stype, double money, int status = 0) {
    Asset a(QStringLiteral("u1"));
    a.type = type;
    a.stype = stype;
    a.money = money;
    a.status = status;
    return a;
}

TEST(Asset, Queries) {
    // toggleVisible: ordinary assets and cards between 0 and 2; debts stay.
    struct Toggle {
        int type, status, after;
    };
    // Both 1 and 2 go to 0, and only 0 goes to 2, so toggling a finished asset (status 1) makes it
    // visible. Type 5 keeps whatever status it had.
    const Toggle toggles[] = {{1, 0, 2}, {1, 2, 0}, {1, 1, 0}, {2, 0, 2}, {3, 2, 0}, {4, 0, 2}, {5, 0, 0}, {5, 1, 1}};
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(testing::Message() << t.type << "/" << t.status);
        Asset a = make(t.type, 12, 0, t.status);
        a.toggleVisible();
        EXPECT_EQ(a.status, t.after);
    }

    // Subtype 51 lets only negative balances through and 52 only positive ones; the wrong sign
    // gives 0 and is not flipped. A subtype that is neither gives 0 as well, even with money on
    // it.
    const std::tuple<int, double, double> debtLoan[] = {
        {51, -10, -10}, {51, 0, 0}, {51, 10, 0}, {52, 10, 10}, {52, -10, 0}, {12, 10, 0}};
    for (const auto& [stype, money, expected] : debtLoan) {
        SCOPED_TRACE(testing::Message() << stype << " " << money);
        EXPECT_EQ(make(5, stype, money).getDebtLoanMoney(), expected);
    }

    // An asset without a currency counts as being in the base currency, which matches the "CNY"
    // that toJson writes for it.
    Asset usd = make(1, 12, 0);
    EXPECT_TRUE(usd.isBaseCurrency());
    usd.currency = QStringLiteral("USD");
    EXPECT_FALSE(usd.isBaseCurrency());
    usd.currency = QStringLiteral("CNY");
    EXPECT_TRUE(usd.isBaseCurrency());

    EXPECT_TRUE(make(5, 51, 0).isDebtLoan());
    EXPECT_FALSE(make(2, 21, 0).isCommon());
    EXPECT_FALSE(make(1, 12, 0, 1).isVisible());
    EXPECT_TRUE(make(1, 12, 0, 1).isFinished());

    // The two assets differ in type, subtype and money, yet the shared id is enough to make them
    // equal.
    Asset x = make(1, 12, 1);
    x.assetId = 4;
    Asset y = make(2, 21, 9);
    y.assetId = 4;
    EXPECT_TRUE(x == y);
    y.assetId = 5;
    EXPECT_FALSE(x == y);
}

TEST(Asset, AvailableCredit) {
    Asset card = make(2, 21, -2500);
    EXPECT_EQ(card.getAvailable(), -2501);  // no credit data: -1 + balance
    // With credit data the result is limit plus balance, here 10000 - 2500 = 7500. The balance of
    // a card in debt is negative, so it is added and not subtracted.
    card.creditInfo = CreditInfo();
    card.creditInfo->limit = 10000;
    EXPECT_EQ(card.getAvailable(), 7500);
    // The comparison is exact on purpose. Plain double arithmetic on 0.3 - 0.1 misses 0.2 by a
    // tiny amount and would fail here.
    card.money = -0.1;
    card.creditInfo->limit = 0.3;
    EXPECT_EQ(card.getAvailable(), 0.2);  // decimal, not 0.19999999999999998

    // A shared limit comes from the limit card, the shared balance wins.
    Asset limitCard = make(2, 21, -1000);
    limitCard.creditInfo = CreditInfo();
    limitCard.creditInfo->limit = 5000;
    card.creditInfo->shareAsset = std::make_shared<const Asset>(limitCard);
    // The sum is 5000 - 3000.25 = 1999.75. The card's own limit of 0.3 and balance of -0.1 play no
    // part, and neither does the limit card's own -1000.
    card.creditInfo->shareMoney = -3000.25;
    EXPECT_EQ(card.getAvailable(), 1999.75);
    limitCard.creditInfo.reset();
    // The shared asset is a copy, so resetting the credit data of limitCard has no effect until a
    // new copy is handed over. The missing limit then counts as -1, giving -1 - 3000.25 =
    // -3001.25.
    card.creditInfo->shareAsset = std::make_shared<const Asset>(limitCard);
    EXPECT_EQ(card.getAvailable(), -3001.25);
}

// Both comparators are checked for exactly -1, 0 or 1, not just for the sign. Type decides first,
// with cards ahead of all others, then the sort number, then subtype 46 going last, then creation
// time. The second comparator puts visibility in front of these.
TEST(Asset, Comparators) {
    auto with = [](int type, int stype, int sort, qint64 createtime, int status = 0) {
        Asset a = make(type, stype, 0, status);
        a.sort = sort;
        a.createtime = createtime;
        return a;
    };
    struct Case {
        Asset a, b;
        int byType, byVisible;
    };
    // In the first pair the card wins although its sort number and creation time are both higher.
    // The two pairs with subtype 46 show its rank: with equal sort numbers it goes last although
    // created earlier, but with sort 1 against 2 it still comes first. In the last pair statuses 1
    // and 2 tie, since neither is visible.
    const Case cases[] = {
        {with(2, 21, 9, 9), with(1, 12, 0, 0), -1, -1},  // cards first although 2 > 1
        {with(1, 12, 0, 0), with(2, 21, 0, 0), 1, 1},
        {with(3, 12, 0, 0), with(4, 12, 0, 0), -1, -1},
        {with(1, 12, 0, 5), with(1, 12, 0, 7), -1, -1},  // creation time last
        {with(1, 12, 0, 7), with(1, 12, 0, 7), 0, 0},
        {with(1, 46, 0, 0), with(1, 12, 0, 9), 1, 1},
        {with(1, 46, 1, 0), with(1, 12, 2, 9), -1, -1},
        {with(1, 12, 0, 0, 2), with(1, 12, 5, 9), -1, 1},  // hidden after visible
        {with(5, 51, 0, 0, 1), with(5, 51, 0, 0, 2), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.type << "/" << c.a.stype << "/" << c.a.sort << " vs " << c.b.type);
        EXPECT_EQ(Asset::sortAssetByType(c.a, c.b), c.byType);
        EXPECT_EQ(Asset::sortAssetByTypeAndVisible(c.a, c.b), c.byVisible);
    }
}

class AssetPayDate : public ::testing::Test {
protected:
    // English is loaded because the pay date display returns translated text, which one of the
    // tests compares word for word.
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }
    // The clock, the loaded messages and the default locale are shared by the whole process, so
    // all three are put back for the tests that follow.
    void TearDown() override {
        zelto::clock::setForTests({});
        zelto::intl::resetForTests();
        QLocale::setDefault(QLocale::c());
    }
    // The time is mid-afternoon, so a payment due today at 00:00 already lies behind the clock.
    // Only a comparison by day can still report it as due today.
    static void setToday(int y, int m, int d) {
        const qint64 ms = QDateTime(QDate(y, m, d), QTime(15, 30)).toMSecsSinceEpoch();
        zelto::clock::setForTests([ms] { return ms; });
    }
    // The pay date is stored as given, without the clean-up that fromJson does, so even empty text
    // can reach the functions under test.
    static CreditInfo credit(int statedate, const char* payDate) {
        CreditInfo c;
        c.statedate = statedate;
        c.payDate = QString::fromUtf8(payDate);
        return c;
    }
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

TEST_F(AssetPayDate, TextForms) {
    // The number is returned with the "d" removed, and text without a number gives 0. The suffix
    // tells two meanings apart: "20d" is 20 days after the statement, plain "20" is day 20 of a
    // month.
    EXPECT_EQ(CreditInfo::getPayDateInt(QStringLiteral("20d")), 20);
    EXPECT_EQ(CreditInfo::getPayDateInt(QStringLiteral("5")), 5);
    EXPECT_EQ(CreditInfo::getPayDateInt(QStringLiteral("x")), 0);
    EXPECT_TRUE(CreditInfo::isLaterPayDate(QStringLiteral("20d")));
    EXPECT_FALSE(CreditInfo::isLaterPayDate(QStringLiteral("20")));
    EXPECT_FALSE(CreditInfo::isLaterPayDate(std::nullopt));
    // Here true asks for the day of the month and false for the days after the statement.
    EXPECT_EQ(CreditInfo::buildPayDate(7, true), QStringLiteral("7"));
    EXPECT_EQ(CreditInfo::buildPayDate(7, false), QStringLiteral("7d"));
    EXPECT_EQ(CreditInfo::getPayDateDisplay(QStringLiteral("20d")), QStringLiteral("After 20 days from billing date"));
    EXPECT_EQ(CreditInfo::getPayDateDisplay(QStringLiteral("5")), QStringLiteral("05"));
}

// The next pay date is the earliest candidate that is not before today. For a plain day the
// candidates are this month and the next. For the "d" form they are statement days plus the given
// number of days, beginning with the statement of two months ago.
TEST_F(AssetPayDate, NextPayDate) {
    struct Case {
        QDate today;
        int statedate;
        const char* payDate;
        QDate expected;
    };
    // On 28 January, 5 January plus 20 days is the 25th and past, so 5 February plus 20 days gives
    // 25 February. On 10 January with "50d", 25 November plus 50 days is 14 January, ahead of the
    // 13 February that December's statement would give. On 1 February with "40d", December's
    // statement leads to 29 January, which is past, so January's applies and gives 29 February.
    const Case cases[] = {
        {{2024, 3, 10}, 5, "20d", {2024, 3, 25}},
        {{2024, 1, 10}, 5, "20d", {2024, 1, 25}},  // December's candidate is past
        {{2024, 1, 28}, 5, "20d", {2024, 2, 25}},
        {{2024, 3, 25}, 5, "20d", {2024, 3, 25}},
        {{2024, 3, 10}, -1, "20", {2024, 3, 20}},
        {{2024, 3, 20}, -1, "20", {2024, 3, 20}},
        {{2024, 3, 21}, -1, "20", {2024, 4, 20}},
        {{2024, 4, 10}, -1, "31", {2024, 5, 1}},  // day 31 of April rolls over
        {{2024, 12, 21}, -1, "20", {2025, 1, 20}},
        // Payments more than a month after their statement: the statement of
        // two months ago may still be the one to repay.
        {{2024, 1, 10}, 25, "50d", {2024, 1, 14}},
        {{2024, 2, 1}, 20, "40d", {2024, 2, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + c.payDate);
        setToday(c.today.year(), c.today.month(), c.today.day());
        const auto next = CreditInfo::getNextPayDate(credit(c.statedate, c.payDate));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->date(), c.expected);
        EXPECT_EQ(next->time(), QTime(0, 0));
    }
    setToday(2024, 3, 10);
    // No date comes back without credit data, without a pay date or with an empty one. The "d"
    // form also needs a real statement day, so 0 is refused, while the plain form worked above
    // with -1.
    EXPECT_FALSE(CreditInfo::getNextPayDate(std::nullopt));
    EXPECT_FALSE(CreditInfo::getNextPayDate(credit(0, "20d")));
    EXPECT_FALSE(CreditInfo::getNextPayDate(credit(5, "")));
    CreditInfo none;
    EXPECT_FALSE(CreditInfo::getNextPayDate(none));
}

TEST_F(AssetPayDate, DayCountAndRepaid) {
    setToday(2024, 1, 30);
    // Whole calendar days are counted, so the clock's 15:30 takes nothing off: 30 January to 5
    // February is 6, and a payment due today is 0, not negative.
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2024, 2, 5).startOfDay()), 6);
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2024, 1, 30).startOfDay()), 0);
    // A date further off than a month counts its real days, never as this
    // month's same day.
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2024, 3, 30).startOfDay()), 60);
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2024, 3, 1).startOfDay()), 31);

    const QDateTime due = QDate(2024, 3, 20).startOfDay();
    const qint64 paid = QDateTime(QDate(2024, 3, 12), QTime(9, 0)).toSecsSinceEpoch();
    // The payment on 12 March lies before the due date of 20 March and counts with 3 as the last
    // argument, but not with 4. A payment the day after the due date does not count either.
    EXPECT_TRUE(Asset::isHasPay(due, paid, 3));
    EXPECT_FALSE(Asset::isHasPay(due, paid, 4));
    EXPECT_FALSE(Asset::isHasPay(due, QDateTime(QDate(2024, 3, 21), QTime(9, 0)).toSecsSinceEpoch(), 3));
    // Neither 0 nor -1 is taken as a payment; -1 is what an asset holds when no "lastpaytime" was
    // read.
    EXPECT_FALSE(Asset::isHasPay(due, 0, 3));
    EXPECT_FALSE(Asset::isHasPay(due, -1, 3));
}

TEST(AssetListParser, DropsUnreadableItems) {
    AssetListParser parser;
    // Of the four items, the empty object and the one with only a text id are dropped, and the
    // reply is still a success. The assets left keep their order, 1 before 3.
    const auto r = parser.parse(J(R"({"list":[{"id":1,"userid":"u","name":"a","icon":null,"money":1,"incount":1,
        "type":1,"stype":12},{},{"id":"bad"},{"id":3,"userid":"u","name":"c","icon":null,"money":-1.5,
        "incount":0,"type":2,"stype":21}]})"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value->size(), 2);
    EXPECT_EQ(r.value->at(0).assetId, 1);
    EXPECT_EQ(r.value->at(1).assetId, 3);
    // A reply without its list is unreadable, not an empty list.
    const auto missing = parser.parse(J("{}"));
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.value);
}

}  // namespace

namespace {

TEST(AssetInstallments, RunningPlansReduceTheCardBalance) {
    // Only the first plan is charged. The second has "incount" 0 and the third status -1, and
    // their 999.0 would show up clearly in any sum that let them in.
    const Json card = J(R"({"id":9,"userid":"u1","name":"Visa","icon":"i","money":-1000.1,"incount":1,"type":2,"stype":21,
        "credit":{"limit":5000.0},
        "installs":[
          {"status":1,"incount":1,"money":300.1,"fee":20.2,"data":{"feeincount":1}},
          {"status":1,"incount":0,"money":999.0,"fee":1.0},
          {"status":-1,"incount":1,"money":999.0,"fee":1.0},
          {"incount":1,"money":999.0}
        ]})");
    const Asset a = *Asset::fromJson(card);
    ASSERT_TRUE(a.installmentList);
    EXPECT_EQ(a.installmentList->size(), 3);  // the plan without a status is skipped
    // Money and fee are added, 300.1 + 20.2 = 320.3, and taken off the balance: -1000.1 - 320.3 =
    // -1320.4. The limit of 5000 then leaves 3679.6. The comparison allows for rounding in the
    // last digits.
    EXPECT_DOUBLE_EQ(a.getInstallMoney(), 320.3);
    EXPECT_DOUBLE_EQ(a.getMoneyWithInstalment(), -1320.4);
    EXPECT_DOUBLE_EQ(a.getAvailable(), 3679.6);
    // The list is read only: the server form never carries it.
    EXPECT_FALSE(a.toJson().contains("installs"));
}

// A plan whose nested texts hold a number beyond a double is skipped; the
// card and its other plans stay.
TEST(AssetInstallments, APlanWithANumberOutOfRangeIsSkipped) {
    // 1e400 is far above the largest double, about 1.8e308. It always sits inside quoted text, so
    // the card itself parses and the error appears only when the plan's inner text is read.
    const char* badPlans[] = {
        R"({"status":1,"incount":1,"money":5.0,"fee":0.0,"data":"{\"feeincount\":1e400}"})",
        R"({"status":1,"incount":1,"money":5.0,"fee":0.0,"data":{"images":"[\"a\",1e400]"}})",
        R"({"status":1,"incount":1,"money":5.0,"fee":0.0,"data":{"category":"{\"id\":-1e400}"}})",
    };
    for (const char* bad : badPlans) {
        SCOPED_TRACE(bad);
        // The bad plan goes first, so finding the second one proves that reading went on after the
        // failure.
        const std::string card = std::string(R"({"id":9,"userid":"u1","name":"Visa","icon":"i","money":-10.0,"incount":1,)"
                                             R"("type":2,"stype":21,"installs":[)") +
                                 bad + R"(,{"status":1,"incount":1,"money":7.0,"fee":0.0}]})";
        // Declared outside the macro so that the asset can still be examined after the check that
        // nothing was thrown.
        std::optional<Asset> a;
        ASSERT_NO_THROW(a = Asset::fromJson(Json::parse(card)));
        ASSERT_TRUE(a && a->installmentList);
        EXPECT_EQ(a->installmentList->size(), 1);
        EXPECT_DOUBLE_EQ(a->getInstallMoney(), 7.0);
    }
}

// A missing list and a null one are kept apart: the first leaves installmentList unset, the second
// gives an empty list. The balance stays at -10 in both cases.
TEST(AssetInstallments, AbsentAndNullLists) {
    const Asset absent = *Asset::fromJson(J(R"({"id":9,"userid":"u1","name":"V","icon":"i","money":-10.0,"incount":1,"type":2,"stype":21})"));
    EXPECT_FALSE(absent.installmentList);
    EXPECT_DOUBLE_EQ(absent.getMoneyWithInstalment(), -10.0);
    const Asset null = *Asset::fromJson(J(R"({"id":9,"userid":"u1","name":"V","icon":"i","money":-10.0,"incount":1,"type":2,"stype":21,"installs":null})"));
    ASSERT_TRUE(null.installmentList);
    EXPECT_TRUE(null.installmentList->isEmpty());
    EXPECT_DOUBLE_EQ(null.getInstallMoney(), 0);
    EXPECT_DOUBLE_EQ(null.getMoneyWithInstalment(), -10.0);
}

}  // namespace
