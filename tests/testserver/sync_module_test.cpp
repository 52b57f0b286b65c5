/*
 * Runs a test server and checks the bill sync over its signed HTTP calls, as a client would see
 * it: what a push answers and what later pulls bring. Tests push changes and deletions, then read
 * them back through pullAll, which carries book, offset and sign from one page into the next
 * request. The last-change times in the pages, merged in page order, are where a following pull
 * starts. Tags, assets and books are changed through their own calls and checked through lists or
 * pulls. One server serves a suite and is reset before each test.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "support/qt_printers.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;

using namespace test_signing;

// The user id is 7 whoever pushes the bill; timedBill overwrites it where it matters. Status 2
// goes up, and a pull gives the bill back with status 1. Later checks that an amount was left
// alone rely on the default money of 1.5.
json bill(qint64 id, qint64 book, double money = 1.5) {
    return {{"id", id}, {"userid", "7"}, {"bookid", book}, {"money", money}, {"status", 2}};
}

// The server is started once per suite, and the reset in SetUp keeps the tests apart, so they can
// reuse user and bill ids. The helpers are static because lambdas without captures call them
// inside the tests.
class SyncModuleTest : public ::testing::Test {
protected:
    // With 100 bills to a page, 250 bills in one book already make pages of 100, 100 and 50.
    // Derived fixtures inherit this function, so each of their suites puts a fresh server into the
    // same static pointer.
    static void SetUpTestSuite() {
        _server = std::make_unique<TestServer>(QStringList{QStringLiteral("--sync-page-size"), QStringLiteral("100")});
    }
    // Resets the pointer, which destroys the server object; the reset in SetUp is the server's own
    // method and keeps the object.
    static void TearDownTestSuite() { _server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }

    // Sends the fields as a form body and parses the answer. The path needs at least two parts
    // split by a slash, since the first two go into the signed headers. An answer that is not JSON
    // gives a discarded value instead of an exception here.
    static json post(const QString& path, const std::vector<std::pair<QString, QString>>& fields) {
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            // Keys and values are encoded one by one, so that an & or = inside a field's JSON text
            // does not split the field.
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        const QStringList parts = path.split(QLatin1Char('/'));
        const auto reply = _server->call("POST", path, body, signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()));
        return json::parse(reply.body.toStdString(), nullptr, false);
    }
    // Wraps a push in the shape the server reads: the change list goes as JSON text inside the
    // JSON, the deletions as a plain array. A null argument leaves its key out, so push(uid,
    // json(), ids) sends deletions alone, while an empty array would still be sent as a list.
    static json push(const QString& uid, const json& changes, const json& deletes = json()) {
        json bills = json::object();
        if (!changes.is_null()) bills["changelist"] = changes.dump();
        if (!deletes.is_null()) bills["dellist"] = deletes;
        return post(QStringLiteral("bill/syncall"), {{"uid", uid}, {"v", QString::fromStdString(json{{"bills", bills}}.dump())}});
    }
    // One whole pull as the client runs it: the pages' data, in order; a
    // pull cut short stops after `maxPages` pages.
    static std::vector<json> pullAll(const QString& uid, const json& lastTimes = json::object(), int maxPages = 50) {
        std::vector<json> pages;
        // The first request names book -1 at offset 0 without a sign; later ones copy all three
        // from the page before. The last times stay the same through the whole pull, and the
        // caller merges the new ones afterwards.
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        // The page bound also ends the loop if the server keeps answering that there is more.
        for (int i = 0; i < maxPages; ++i) {
            std::vector<std::pair<QString, QString>> fields{{"uid", uid},
                                                            {"bookid", QString::number(book)},
                                                            {"lasttimes", QString::fromStdString(lastTimes.dump())},
                                                            {"pageoffset", QString::number(offset)}};
            if (sign) fields.emplace_back("pagesign", QString::fromStdString(*sign));
            const json reply = post(QStringLiteral("syncv2/pull"), fields);
            EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
            // A failed page counts as a test failure and ends the pull, but the pages before it
            // are still returned.
            if (reply.value("ec", 0) != 200) break;
            const json& data = reply["data"];
            pages.push_back(data);
            if (data["hasmore"] != 1) break;
            book = data["bookid"].get<qint64>();
            offset = data["pageoffset"].get<qint64>();
            // A page without a sign clears the old one, so that a sign does not go out with a
            // request it was not given for.
            sign = data.contains("pagesign") ? std::optional(data["pagesign"].get<std::string>()) : std::nullopt;
        }
        return pages;
    }

    // The derived fixtures use this same pointer; that works because the suites of one process run
    // one after another.
    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> SyncModuleTest::_server;

// Takes two bills through an insert, an edit with a deletion, a conflict and a refused request.
// The pulls check the stored state, which the answered id lists alone would not show.
TEST_F(SyncModuleTest, PushAnswersNewUpdatedConflictingAndDeletedIds) {
    json first = push("7", json::array({bill(1, 3), bill(2, 3)}));
    ASSERT_EQ(first["ec"], 200) << first.dump();
    EXPECT_EQ(first["data"]["sync_result"]["bill"]["new_ids"], json::array({1, 2}));

    // Bill 2 is already stored, so it has to be listed as updated and not as new.
    const json second = push("7", json::array({bill(2, 3, 9.0)}), json::array({1}));
    const json& set = second["data"]["sync_result"]["bill"];
    EXPECT_EQ(set["update_ids"], json::array({2}));
    EXPECT_EQ(set["new_ids"], json::array());
    EXPECT_EQ(set["del_ids"], json::array({1}));
    EXPECT_EQ(set["has_failed"], false);

    // Another user's id is a conflict and leaves that user's bill alone.
    const json other = push("8", json::array({bill(2, 3, 100.0)}));
    EXPECT_EQ(other["data"]["sync_result"]["bill"]["conf_ids"], json::array({2}));
    const auto pages = pullAll("7");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0]["changes"].size(), 1u);
    // 9.0 is the owner's own edit; 100.0 would mean that the conflicting push had been written.
    EXPECT_EQ(pages[0]["changes"][0]["money"], 9.0);
    EXPECT_EQ(pages[0]["changes"][0]["status"], 1);
    EXPECT_EQ(pages[0]["deletes"], json::array({1}));
    // A pull with nothing to bring still gives one page, so there is a first page to look at.
    EXPECT_TRUE(pullAll("8")[0]["changes"].empty());

    // A change list sent as a list instead of JSON text is refused whole.
    json bad = post(QStringLiteral("bill/syncall"),
                    {{"uid", "7"}, {"v", QString::fromStdString(json{{"bills", {{"changelist", json::array({bill(5, 3)})}}}}.dump())}});
    EXPECT_EQ(bad["ec"], 400);
    // Pulling from the earlier page's times shows that bill 5 was not stored on the way to the
    // refusal.
    EXPECT_EQ(pullAll("7", pages[0]["lasttimes"])[0]["count"], 0);
}

// With 100 bills to a page and no page spanning two books, 250 bills of book 5 and one each of
// books -1 and 9 come as pages of 1, 100, 100, 50 and 1.
TEST_F(SyncModuleTest, PullsPageByPageAndBookByBookAfterTheLastTimes) {
    json many = json::array();
    for (int i = 0; i < 250; ++i) many.push_back(bill(1000 + i, 5));
    ASSERT_EQ(push("7", many)["ec"], 200);
    // Pushed after book 5 but pulled on either side of it: the pages follow the book ids, not the
    // order of the pushes.
    ASSERT_EQ(push("7", json::array({bill(1, -1), bill(2, 9)}))["ec"], 200);

    const auto pages = pullAll("7");
    std::vector<int> counts;
    std::vector<qint64> books;
    for (const json& page : pages) {
        counts.push_back(page["count"].get<int>());
        // A page holds the bills of one book, so its first bill names the book.
        books.push_back(page["changes"][0]["bookid"].get<qint64>());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 100, 100, 50, 1}));
    EXPECT_EQ(books, (std::vector<qint64>{-1, 5, 5, 5, 9}));
    EXPECT_EQ(pages.back()["hasmore"], 0);
    EXPECT_FALSE(pages.back().contains("pagesign"));

    json times = json::object();
    // Merging in page order matters: where two pages name the same book, the later page's time has
    // to win.
    for (const json& page : pages) times.update(page["lasttimes"]);
    ASSERT_TRUE(times.contains("-1"));
    ASSERT_TRUE(times.contains("5"));

    // From those times only what changed since comes back.
    ASSERT_EQ(push("7", json::array({bill(1003, 5, 4.0)}))["ec"], 200);
    // Bill 1003 is one of the 250, so getting it alone shows that the other 249 of book 5 are not
    // sent again.
    const auto later = pullAll("7", times);
    ASSERT_EQ(later.size(), 1u);
    ASSERT_EQ(later[0]["changes"].size(), 1u);
    EXPECT_EQ(later[0]["changes"][0]["id"], 1003);

    // A page asked for without its sign is refused.
    const json unsigned_ = post(QStringLiteral("syncv2/pull"),
                                {{"uid", "7"}, {"bookid", "5"}, {"lasttimes", "{}"}, {"pageoffset", "100"}});
    // Offset 0 needs no sign, as the first request of pullAll shows; offset 100 without one is
    // refused.
    EXPECT_EQ(unsigned_["ec"], 400);
}

// No bill is pushed here, yet the pull has to bring the category of book 4 in its single page.
TEST_F(SyncModuleTest, SeededCategoriesComeWithTheirBookAndTagsWithTagList) {
    const json seed = {{"categories", json::array({{{"id", 31}, {"name", "Food"}, {"bookid", 4}}})},
                       {"taggroups", json::array({{{"id", "g1"}, {"name", "Trips"}, {"userid", "7"}, {"tags", json::array()}}})}};
    ASSERT_EQ(post(QStringLiteral("testsync/seed"), {{"uid", "7"}, {"v", QString::fromStdString(seed.dump())}})["ec"], 200);
    const auto pages = pullAll("7");
    ASSERT_EQ(pages.size(), 1u);
    // ordered_json compares objects member by member in order, so the fields must also come back
    // in the order they were seeded in.
    EXPECT_EQ(pages[0]["categories"], seed["categories"]);

    const json tags = post(QStringLiteral("tag/list"), {{"uid", "7"}, {"status", "-1"}, {"lasttime", "0"}});
    EXPECT_EQ(tags["data"]["list"], seed["taggroups"]);
    EXPECT_EQ(post(QStringLiteral("tag/list"), {{"uid", "8"}, {"status", "-1"}, {"lasttime", "0"}})["data"]["list"], json::array());
}

// The server's clock is set by hand, so the time of the last tag change is known to the
// millisecond. A time later than that change gets an empty list; an equal or earlier one, or an
// empty text, gets the complete list.
TEST_F(SyncModuleTest, TagListIsCompleteUnlessTheClientSawTheLastChange) {
    // An ASSERT in a lambda leaves the lambda and not the test, so the later checks still run
    // after a failed clock call.
    auto clock = [](qint64 ms) {
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArray::fromStdString(json{{"ms", ms}}.dump())).status,
                  200);
    };
    auto list = [](const char* lasttime) {
        return post(QStringLiteral("tag/list"), {{"uid", "7"}, {"status", "-1"}, {"lasttime", QString::fromLatin1(lasttime)}});
    };
    clock(1000000);
    // No change yet: an empty list whatever the time.
    EXPECT_EQ(list("0")["data"]["list"], json::array());
    EXPECT_EQ(post(QStringLiteral("tag/submitgroup"), {{"uid", "7"}, {"v", "Trips"}})["ec"], 200);
    struct Case {
        const char* lasttime;
        size_t groups;
    };
    // The group was made at 1000000. An equal time does not count as having seen the change, so
    // 1000000 still gets the group and 1000001 is the first to get nothing.
    for (const Case& c : {Case{"0", 1}, Case{"999999", 1}, Case{"1000000", 1}, Case{"1000001", 0}, Case{"", 1}}) {
        SCOPED_TRACE(c.lasttime);
        const json reply = list(c.lasttime);
        EXPECT_EQ(reply["ec"], 200);
        EXPECT_EQ(reply["data"]["list"].size(), c.groups);
    }
    // A later change (also an archive or a reorder) makes the list complete again.
    clock(2000000);
    // A tag without a group adds a second entry to the list, next to the group Trips.
    const json tag = post(QStringLiteral("tag/submittag"), {{"uid", "7"}, {"v", R"({"groupid":null,"name":"Bus","color":null})"}});
    // 1000001 was late enough for the first change but lies before the one at 2000000, so both
    // entries come; 2000001 lies after it and gets none.
    EXPECT_EQ(list("1000001")["data"]["list"].size(), 2u);
    EXPECT_EQ(list("2000001")["data"]["list"].size(), 0u);
    clock(3000000);
    const json archived = post(QStringLiteral("tag/archivetag"), {{"uid", "7"}, {"did", QString::fromStdString(tag["data"]["id"].get<std::string>())}});
    EXPECT_EQ(archived["data"]["status"], 2);
    // The archive at 3000000 counts as a change, so 2000001, which got nothing before it, now gets
    // the list again. Archiving takes no entry out of it.
    EXPECT_EQ(list("2000001")["data"]["list"].size(), 2u);
    // Archiving an archived tag returns it to normal.
    const json back = post(QStringLiteral("tag/archivetag"), {{"uid", "7"}, {"did", QString::fromStdString(tag["data"]["id"].get<std::string>())}});
    EXPECT_EQ(back["data"]["status"], 1);
}

// The balances the server hands out follow the bills pushed to it, so an
// asset list fetched after recording never puts an older balance back.
TEST_F(SyncModuleTest, PushedBillsMoveTheAssetBalancesAndTakeThemBackOnEditAndDelete) {
    // Returns the new asset's id. The extra field is sent only when given; for the loan it names
    // the account that the money was paid from.
    auto submit = [](const json& asset, const json& extra = json()) {
        std::vector<std::pair<QString, QString>> fields{{"uid", "7"}, {"v", QString::fromStdString(asset.dump())}};
        if (!extra.is_null()) fields.emplace_back("extra", QString::fromStdString(extra.dump()));
        const json reply = post(QStringLiteral("asset/submit"), fields);
        EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
        return reply["data"]["asset"]["id"].get<qint64>();
    };
    const qint64 bank = submit({{"name", "Bank"}, {"type", 1}, {"stype", 12}, {"money", 1000}});
    const qint64 card = submit({{"name", "Card"}, {"type", 2}, {"stype", 21}, {"money", -200}});
    // A new loan paid out of the bank moves the bank by what was lent.
    const qint64 loan = submit({{"name", "Ann"}, {"type", 5}, {"stype", 52}, {"money", 300},
                                {"loan", {{"money", 300}, {"totalpay", 0}}}},
                               {{"accountId", bank}});
    // Asks for the lists of both statuses and merges them by id, so an asset is found whichever
    // list holds it.
    auto balances = [] {
        std::map<qint64, json> byId;
        for (const char* status : {"0", "2"}) {
            const json reply = post(QStringLiteral("asset/list"), {{"uid", "7"}, {"status", status}});
            for (const json& asset : reply["data"]["list"]) byId[asset["id"].get<qint64>()] = asset;
        }
        return byId;
    };
    // The keys that name assets differ by bill type, so the caller passes those and the common
    // fields are added here.
    auto typed = [](qint64 id, int type, double money, json fields) {
        fields["id"] = id;
        fields["userid"] = "7";
        fields["bookid"] = -1;
        fields["type"] = type;
        fields["money"] = money;
        fields["status"] = 2;
        return fields;
    };
    // The amounts are the balances after the step, not differences. Each row builds on the rows
    // before it, so putting one in or moving one changes the numbers below.
    struct Step {
        const char* what;
        json changes;
        json deletes;
        double bank, card, loan, loanTotalPay;
    };
    // The repayment takes 100 and the fee of 2 from the bank, 670.25 to 568.25, and gives the card
    // just the 100. Editing the spending from 50 to 30 returns 20, which makes 588.25. The
    // collection of 150 raises the bank and the paid total and lowers the loan; deleting it undoes
    // the three, from 680, 150 and 200 to 530, 0 and 350. Interest moves the bank but neither
    // number of the loan.
    const Step steps[] = {
        {"the loan's opening", json(), json(), 700, -200, 300, 0},
        {"a spending", json::array({typed(1, 0, 50, {{"assetid", bank}})}), json(), 650, -200, 300, 0},
        {"an income as text", json::array({typed(2, 1, 20.25, {{"assetid", std::to_string(bank)}})}), json(), 670.25, -200, 300, 0},
        {"a repayment with a fee", json::array({typed(3, 3, 100, {{"fromid", bank}, {"targetid", card},
                                                                  {"extra", json{{"transfee", 2}}.dump()}})}),
         json(), 568.25, -100, 300, 0},
        {"the spending edited", json::array({typed(1, 0, 30, {{"assetid", bank}})}), json(), 588.25, -100, 300, 0},
        {"the income deleted", json(), json::array({2}), 568, -100, 300, 0},
        {"a collection", json::array({typed(4, 4, 150, {{"assetid", loan}, {"targetid", bank}})}), json(), 718, -100, 150, 150},
        {"its interest", json::array({typed(5, 11, 12, {{"assetid", bank}, {"fromid", loan}})}), json(), 730, -100, 150, 150},
        {"more lent", json::array({typed(6, 7, 50, {{"assetid", loan}, {"fromid", bank}})}), json(), 680, -100, 200, 150},
        {"an unknown asset", json::array({typed(7, 0, 9, {{"assetid", 424242}})}), json(), 680, -100, 200, 150},
        {"the collection deleted", json(), json::array({4}), 530, -100, 350, 0},
        {"a deletion pushed twice", json(), json::array({4}), 530, -100, 350, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The first row pushes nothing: it checks what the loan's opening left in the bank, 1000
        // less 300.
        if (!step.changes.is_null() || !step.deletes.is_null()) {
            const json reply = push(QStringLiteral("7"), step.changes, step.deletes);
            ASSERT_EQ(reply.value("ec", 0), 200) << reply.dump();
        }
        // Fetched anew for each step. An asset missing from both lists would turn up here as null,
        // and reading its money as a double throws.
        auto all = balances();
        EXPECT_DOUBLE_EQ(all[bank]["money"].get<double>(), step.bank);
        EXPECT_DOUBLE_EQ(all[card]["money"].get<double>(), step.card);
        EXPECT_DOUBLE_EQ(all[loan]["money"].get<double>(), step.loan);
        EXPECT_DOUBLE_EQ(all[loan]["loan"]["totalpay"].get<double>(), step.loanTotalPay);
    }
}

// A debt or loan entered later than it was made opens with a bill on its
// own loan date, so that the month it happened in holds it, and the bill
// names the account the money went through.
TEST_F(SyncModuleTest, ADebtOrLoanOpensOnItsLoanDateThroughItsAccount) {
    // Returns the whole data and not just the asset's id, because the opening bill stands beside
    // the asset in the answer.
    auto submit = [](const json& asset, const json& extra = json()) {
        std::vector<std::pair<QString, QString>> fields{{"uid", "7"}, {"v", QString::fromStdString(asset.dump())}};
        if (!extra.is_null()) fields.emplace_back("extra", QString::fromStdString(extra.dump()));
        const json reply = post(QStringLiteral("asset/submit"), fields);
        EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
        return reply["data"];
    };
    const qint64 bank = submit({{"name", "Bank"}, {"type", 1}, {"stype", 12}, {"money", 5000}})["asset"]["id"].get<qint64>();
    // The dates sent and the days expected both come from this value. addMonths cuts to the end of
    // a shorter month, so 31 March gives the last day of February in both places.
    const QDate today = QDate::currentDate();
    const QString lastMonth = today.addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
    // Type and account key go together: a loan opens with a bill of type 7 that names the account
    // in fromid, a debt with one of type 6 that names it in targetid. The description follows the
    // money, from Bank to Ann for the loan and from Ann to Bank for the debt.
    struct Case {
        const char* what;
        int stype;
        json loan;  // as the program sends it: an object, or its JSON text
        bool withAccount;
        QDate day;
        int type;
        const char* descinfo;  // null: none
        const char* accountKey;
    };
    // With no date, or one that cannot be read, the opening falls on today and the asset is still
    // accepted. With no account the bill is still made, with -1 in the account's key and no
    // description.
    const Case cases[] = {
        {"a loan of last month", 52, {{"money", 2000}, {"startdate", lastMonth.toStdString()}}, true,
         today.addMonths(-1), 7, "Bank->Ann", "fromid"},
        {"a debt of last month as text", 51,
         json(json{{"money", -300}, {"startdate", lastMonth.toStdString()}}.dump()), true, today.addMonths(-1), 6,
         "Ann->Bank", "targetid"},
        {"a loan without an account", 52, {{"money", 10}, {"startdate", lastMonth.toStdString()}}, false,
         today.addMonths(-1), 7, nullptr, "fromid"},
        {"a loan without a date", 52, {{"money", 10}}, true, today, 7, "Bank->Ann", "fromid"},
        {"a loan with an unreadable date", 52, {{"money", 10}, {"startdate", "15.11."}}, true, today, 7, "Bank->Ann",
         "fromid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Negative for the debt, positive for the loans. The test compares no amounts, so the 10
        // need not match the 2000 in the first case's loan.
        const double money = c.stype == 51 ? -300 : 10;
        const json data = submit({{"name", "Ann"}, {"type", 5}, {"stype", c.stype}, {"money", money}, {"loan", c.loan}},
                                 c.withAccount ? json{{"bookid", -1}, {"accountId", bank}} : json{{"bookid", -1}});
        const json& opening = data["bill"];
        ASSERT_TRUE(opening.is_object()) << data.dump();
        EXPECT_EQ(opening["type"], c.type);
        // The time comes in seconds and is compared as a local calendar day, so the hour of the
        // opening does not matter.
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(opening["time"].get<qint64>()).date(), c.day);
        EXPECT_EQ(opening[c.accountKey], c.withAccount ? bank : -1);
        // Null stands for a missing description on both sides: value() gives it for an absent key,
        // and the case's null pointer is turned into it.
        EXPECT_EQ(opening.value("descinfo", json()), c.descinfo ? json(c.descinfo) : json());
    }
    // The pull brings the opening bills with the same dates.
    const auto pages = pullAll("7");
    // Three of the five cases carry last month's date; the undated one and the unreadable one fall
    // on today.
    int lastMonthBills = 0;
    for (const json& page : pages)
        for (const json& change : page["changes"])
            if (QDateTime::fromSecsSinceEpoch(change["time"].get<qint64>()).date() == today.addMonths(-1)) ++lastMonthBills;
    EXPECT_EQ(lastMonthBills, 3);
}

// Deleting an asset on the server takes its transfers, repayments and debt
// bills out of the bill sync and keeps every other bill without the asset,
// as the program does with its own copy; no other balance moves.
TEST_F(SyncModuleTest, AssetDeleteCascadesIntoTheBillSync) {
    auto submit = [](const json& asset, const json& extra = json()) {
        std::vector<std::pair<QString, QString>> fields{{"uid", "7"}, {"v", QString::fromStdString(asset.dump())}};
        if (!extra.is_null()) fields.emplace_back("extra", QString::fromStdString(extra.dump()));
        const json reply = post(QStringLiteral("asset/submit"), fields);
        EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
        return reply["data"]["asset"]["id"].get<qint64>();
    };
    const qint64 bank = submit({{"name", "Bank"}, {"type", 1}, {"stype", 12}, {"money", 1000}});
    const qint64 cash = submit({{"name", "Cash"}, {"type", 1}, {"stype", 11}, {"money", 100}});
    const qint64 card = submit({{"name", "Card"}, {"type", 2}, {"stype", 21}, {"money", -200}});
    const qint64 loan = submit({{"name", "Ann"}, {"type", 5}, {"stype", 52}, {"money", 300},
                                {"loan", {{"money", 300}, {"totalpay", 0}}}});
    // Gives the bill its common fields and leaves the three asset keys to the caller; a key left
    // out is read as -1 in the checks below.
    auto typed = [](qint64 id, int type, json fields) {
        fields["id"] = id;
        fields["userid"] = "7";
        // Book -1's last time is the server clock after a whole pull.
        fields["bookid"] = 3;
        fields["type"] = type;
        fields["money"] = 10;
        fields["status"] = 2;
        return fields;
    };
    // The flag tells whether the bill goes together with the asset. A bill that stays and named
    // the asset loses that reference instead.
    struct Case {
        const char* what;
        json bill;
        bool deleted;
    };
    // The type decides, not the key: the transfer (2) and the card repayment (3) go, while the
    // spending, income, collection and interest stay although they name the deleted asset too.
    const Case cases[] = {
        {"a transfer into the asset", typed(11, 2, {{"fromid", bank}, {"targetid", cash}}), true},
        {"a card repayment out of it", typed(12, 3, {{"fromid", cash}, {"targetid", card}}), true},
        {"a spending on it", typed(13, 0, {{"assetid", cash}}), false},
        {"an income naming it twice", typed(14, 1, {{"assetid", cash}, {"targetid", cash}}), false},
        {"a collection into it", typed(15, 4, {{"assetid", loan}, {"targetid", cash}}), false},
        {"interest received on it", typed(16, 11, {{"assetid", cash}, {"fromid", loan}}), false},
        {"a spending on another asset", typed(17, 0, {{"assetid", bank}}), false},
    };
    json bills = json::array();
    for (const Case& c : cases) bills.push_back(c.bill);
    ASSERT_EQ(push(QStringLiteral("7"), bills).value("ec", 0), 200);
    auto balances = [] {
        std::map<qint64, double> byId;
        const json reply = post(QStringLiteral("asset/list"), {{"uid", "7"}, {"status", "0"}});
        for (const json& asset : reply["data"]["list"]) byId[asset["id"].get<qint64>()] = asset["money"].get<double>();
        return byId;
    };
    // Taken after the push, because the pushed bills move balances themselves and just the effect
    // of the deletion is to be compared.
    const auto before = balances();
    json times = json::object();
    // A whole pull brings the times up to date first, so that the pull after the deletion holds
    // what the deletion changed and nothing older.
    for (const json& page : pullAll(QStringLiteral("7"))) times.update(page["lasttimes"]);

    const json reply = post(QStringLiteral("asset/delete"), {{"uid", "7"}, {"did", QString::number(cash)}});
    ASSERT_EQ(reply.value("ec", 0), 200) << reply.dump();

    std::set<qint64> deletes;
    std::map<qint64, json> changes;
    for (const json& page : pullAll(QStringLiteral("7"), times)) {
        for (const json& id : page.value("deletes", json::array())) deletes.insert(id.get<qint64>());
        for (const json& change : page["changes"]) changes[change["id"].get<qint64>()] = change;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = c.bill["id"].get<qint64>();
        EXPECT_EQ(deletes.count(id) == 1, c.deleted);
        if (c.deleted) continue;
        // A bill is touched when one of its three keys names the deleted asset. The spending on
        // the bank is not, and the next check wants it absent from the pull, not merely unchanged.
        const bool touched = c.bill.value("assetid", qint64(-1)) == cash || c.bill.value("fromid", qint64(-1)) == cash ||
                             c.bill.value("targetid", qint64(-1)) == cash;
        ASSERT_EQ(changes.count(id) == 1, touched);
        if (!touched) continue;
        for (const char* key : {"assetid", "fromid", "targetid"}) {
            const qint64 was = c.bill.value(key, qint64(-1));
            // The deleted id alone turns into -1. The collection, for example, keeps the loan in
            // assetid and comes back with targetid -1, while the income that named the asset twice
            // loses both.
            EXPECT_EQ(changes[id].value(key, qint64(-1)), was == cash ? -1 : was) << key;
        }
    }
    auto after = balances();
    EXPECT_EQ(after.count(cash), 0u);
    // Unlike a deletion pushed by the client, the cascade gives nothing back: the bank keeps its
    // balance although the transfer out of it is gone.
    for (qint64 kept : {bank, card, loan}) EXPECT_DOUBLE_EQ(after[kept], before.at(kept)) << kept;

    // Another user's asset of that id is not there to delete.
    EXPECT_NE(post(QStringLiteral("asset/delete"), {{"uid", "8"}, {"did", QString::number(bank)}}).value("ec", 0), 200);
    EXPECT_EQ(balances().count(bank), 1u);
}

// What a pull from scratch brings: the live bills' books by id, and the
// deleted ids.
struct PulledBills {
    // Keyed by id, so a bill that came twice shows once; the paging test collects its ids in a
    // list for that reason.
    std::map<qint64, qint64> books;
    // Has an entry just for bills that carry a category.
    std::map<qint64, qint64> cates;
    std::set<qint64> deleted;
};

// Adds the calls that make, join and change books, for tests with more than one user.
class SyncModuleBookTest : public SyncModuleTest {
protected:
    // Pulls without last times, as a new device would, and folds the pages into one result.
    static PulledBills pulled(const QString& uid) {
        PulledBills out;
        for (const json& page : pullAll(uid)) {
            for (const json& change : page["changes"]) {
                out.books[change["id"].get<qint64>()] = change["bookid"].get<qint64>();
                if (change.contains("cateid")) out.cates[change["id"].get<qint64>()] = change["cateid"].get<qint64>();
            }
            for (const json& id : page["deletes"]) out.deleted.insert(id.get<qint64>());
        }
        return out;
    }
    // Bills of several users need their own user id, and clearing a range needs known times. A
    // category of 0 means none: the key is then left out, not sent as 0.
    static json timedBill(qint64 id, const char* user, qint64 book, qint64 time, qint64 cate = 0) {
        json b = bill(id, book);
        b["userid"] = user;
        b["time"] = time;
        if (cate) b["cateid"] = cate;
        return b;
    }
    // The server chooses the book's id, so the tests take it from the answer instead of using a
    // constant.
    static qint64 newBook(const char* uid, const char* name) {
        const json made = post(QStringLiteral("book/submit"),
                               {{"uid", uid}, {"v", QString::fromStdString(json{{"name", name}, {"cover", "-"}}.dump())}});
        EXPECT_EQ(made["ec"], 200) << made.dump();
        return made["data"]["v"]["bookid"].get<qint64>();
    }
    // Joining takes two calls by two users: the owner asks for an invite code, and the new member
    // hands it back. A failed ASSERT leaves this helper but not the test that called it.
    static void join(const char* uid, qint64 book, const char* owner) {
        const json code = post(QStringLiteral("book/invitecode"), {{"uid", owner}, {"bookid", QString::number(book)}});
        ASSERT_EQ(code["ec"], 200) << code.dump();
        const json joined = post(QStringLiteral("book/addbycode"),
                                 {{"uid", uid}, {"v", QString::fromStdString(code["data"]["v"].get<std::string>())}});
        ASSERT_EQ(joined["ec"], 200) << joined.dump();
    }
    // Returns the answer's ec alone, or 0 if it has none, so that a refusal can be compared as a
    // number.
    static int call(const char* path, const char* uid, qint64 book, const std::vector<std::pair<QString, QString>>& more = {}) {
        std::vector<std::pair<QString, QString>> fields{{"uid", uid}, {"bookid", QString::number(book)}};
        fields.insert(fields.end(), more.begin(), more.end());
        return post(QString::fromLatin1(path), fields).value("ec", 0);
    }
};

// Clearing a range, moving a book into another and deleting a book change the
// bills of every member in the sync store, so each member's pull agrees.
TEST_F(SyncModuleBookTest, ClearMergeAndDeleteChangeWhatEveryMembersPullBrings) {
    const qint64 shared = newBook("7", "Household");
    const qint64 target = newBook("7", "Archive");
    join("8", shared, "7");
    // A category of the shared book that a bill uses.
    const json categories = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", QString::number(shared)}});
    // A new book has a category tree from the start; its first top category is the one bill 1 will
    // use.
    const qint64 food = categories["data"]["list"][0]["id"].get<qint64>();
    const std::string foodName = categories["data"]["list"][0]["name"].get<std::string>();
    // The times are set around the range cleared below: 200 lies on its end, while 100, 300 and
    // 400 lie outside. Bills 4 and 13 have the time 200 as well but sit in the two default books.
    ASSERT_EQ(push("7", json::array({timedBill(1, "7", shared, 100, food), timedBill(2, "7", shared, 200),
                                     timedBill(3, "7", shared, 300), timedBill(4, "7", -1, 200)}))["ec"], 200);
    ASSERT_EQ(push("8", json::array({timedBill(11, "8", shared, 200), timedBill(12, "8", shared, 400),
                                     timedBill(13, "8", -1, 200)}))["ec"], 200);

    // Clearing 150..200 takes both members' bills at 200, the end included;
    // the default books are not the shared book. Each member pulls the whole
    // shared book, whoever stored its bills.
    ASSERT_EQ(call("data/clearbook", "7", shared, {{"start", "150"}, {"end", "200"}}), 200);
    PulledBills seven = pulled("7");
    EXPECT_EQ(seven.deleted, (std::set<qint64>{2, 11}));
    EXPECT_EQ(seven.books, (std::map<qint64, qint64>{{1, shared}, {3, shared}, {4, -1}, {12, shared}}));
    EXPECT_EQ(pulled("8").deleted, (std::set<qint64>{2, 11}));
    EXPECT_EQ(pulled("8").books, (std::map<qint64, qint64>{{1, shared}, {3, shared}, {12, shared}, {13, -1}}));

    // Merging moves everyone's live bills into the target with copies of
    // their categories; the member joins the target. The moved bills come
    // from the target only, never as deletions of the source.
    ASSERT_EQ(call("data/mergebook", "7", shared, {{"did", QString::number(target)}}), 200);
    seven = pulled("7");
    EXPECT_EQ(seven.books, (std::map<qint64, qint64>{{1, target}, {3, target}, {4, -1}, {12, target}}));
    EXPECT_EQ(seven.deleted, (std::set<qint64>{2, 11}));
    const PulledBills eight = pulled("8");
    EXPECT_EQ(eight.books, (std::map<qint64, qint64>{{1, target}, {3, target}, {12, target}, {13, -1}}));
    // Asserted first, because the lookup on the next line would add a missing id with the value 0,
    // which differs from food and would pass.
    ASSERT_TRUE(seven.cates.count(1));
    EXPECT_NE(seven.cates[1], food);
    const json copied = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", QString::number(target)}});
    // The copied category has a new id, so it is recognised by its old name and the target's book
    // id in the target's tree.
    bool found = false;
    for (const json& top : copied["data"]["list"])
        if (top["id"] == seven.cates[1]) found = top["name"] == foodName && top["bookid"] == target;
    EXPECT_TRUE(found) << copied.dump();
    // User 8 never used a code for the target, so an answer of 200 shows that the merge made them
    // a member.
    EXPECT_EQ(call("book/members", "8", target), 200);
    // The source keeps its own tree.
    EXPECT_EQ(post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", QString::number(shared)}})["data"]["list"][0]["id"],
              food);

    // The default book moves only its owner's bills.
    ASSERT_EQ(call("data/mergebook", "7", -1, {{"did", QString::number(target)}}), 200);
    EXPECT_EQ(pulled("7").books[4], target);
    EXPECT_EQ(pulled("8").books[13], -1);

    // Deleting the target takes every member's bills of it: no one pulls
    // them any more, and the source's deletion of a bill that went there
    // stands again.
    ASSERT_EQ(call("book/delete", "7", target), 200);
    // User 7 has no bill left, because bill 4 had gone from the default book into the target
    // before the target was deleted.
    EXPECT_EQ(pulled("7").books, (std::map<qint64, qint64>{}));
    EXPECT_EQ(pulled("8").books, (std::map<qint64, qint64>{{13, -1}}));
    EXPECT_TRUE(pulled("8").deleted.count(12));
    // Nor does anyone push into it.
    const json late = push("8", json::array({timedBill(14, "8", target, 500)}));
    EXPECT_EQ(late["data"]["sync_result"]["bill"]["has_failed"], true) << late.dump();
}

// One member's pulls, each from the last-change times the earlier ones gave,
// as a device keeps them.
struct Device {
    QString uid;
    // Empty until the device has pulled, which makes its first pull a whole one.
    json times = json::object();
};

// Follows devices over several pulls, where pulled starts from nothing each time.
class SharedBookSyncTest : public SyncModuleBookTest {
protected:
    // Moves the device on: the new times are stored in it, so a second call right after brings no
    // changes. The pull has finished with the old times before the loop begins to update them.
    // Categories are not collected.
    static PulledBills pullNew(Device& device) {
        PulledBills out;
        for (const json& page : pullAll(device.uid, device.times)) {
            for (const json& change : page["changes"]) out.books[change["id"].get<qint64>()] = change["bookid"].get<qint64>();
            for (const json& id : page["deletes"]) out.deleted.insert(id.get<qint64>());
            device.times.update(page["lasttimes"]);
        }
        return out;
    }
    // Pulls from scratch and returns -1 for a bill the user does not receive, an amount that no
    // bill of the shared-book tests has.
    static double moneyOf(const QString& uid, qint64 id) {
        for (const json& page : pullAll(uid))
            for (const json& change : page["changes"])
                if (change["id"] == id) return change["money"].get<double>();
        return -1;
    }
    // Returns a reference into the answer. With a temporary answer, use it within the same
    // statement.
    static const json& resultOf(const json& reply) { return reply["data"]["sync_result"]["bill"]; }
};

// A member who joins receives the book's bills; from then on each member's
// new, edited and deleted bills reach the other exactly once, and the
// default books stay their owners' own.
TEST_F(SharedBookSyncTest, MembersReceiveEveryChangeOfTheSharedBookOnce) {
    const qint64 shared = newBook("7", "Household");
    Device owner{"7"}, member{"8"};
    // Bill 3 is in the owner's default book, to show that joining the shared book does not open
    // that one to the member.
    ASSERT_EQ(push("7", json::array({timedBill(1, "7", shared, 100), timedBill(2, "7", shared, 200),
                                     timedBill(3, "7", -1, 300)}))["ec"], 200);
    EXPECT_EQ(pullNew(owner).books, (std::map<qint64, qint64>{{1, shared}, {2, shared}, {3, -1}}));
    // The member pulls once before joining, so the device already has times when the shared book
    // comes to it.
    ASSERT_EQ(push("8", json::array({timedBill(20, "8", -1, 100)}))["ec"], 200);
    EXPECT_EQ(pullNew(member).books, (std::map<qint64, qint64>{{20, -1}}));

    // Joining brings the book's bills, not the owner's default book, and
    // the book's categories with them.
    const json tree = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", QString::number(shared)}});
    const json food = tree["data"]["list"][0]["id"];
    join("8", shared, "7");
    bool categoriesCame = false;
    // A pull from scratch leaves the member's device alone, so the pullNew below is still the
    // device's first since the join.
    for (const json& page : pullAll("8"))
        for (const json& category : page.value("categories", json::array()))
            categoriesCame = categoriesCame || (category["id"] == food && category["bookid"] == shared);
    EXPECT_TRUE(categoriesCame);
    // Bills 1 and 2 come although they were stored before the join, and bill 20, which the device
    // already has, does not come again.
    EXPECT_EQ(pullNew(member).books, (std::map<qint64, qint64>{{1, shared}, {2, shared}}));

    // The steps follow bill 21 through its life: made in the shared book, edited, moved to the
    // member's default book and deleted there. Each starts from the state the last one left, so
    // their order is fixed.
    struct Step {
        const char* what;
        // A function, so that the push runs when its step is reached and not while the table is
        // built.
        std::function<json()> act;
        // Filled in the order books, categories, deleted; the middle one stays empty because
        // pullNew collects no categories. When bill 21 leaves the shared book, the owner gets a
        // deletion and the member the change alone; its later deletion reaches just the member.
        PulledBills ownerGets, memberGets;
    } steps[] = {
        {"the member's new bills",
         [&] { return push("8", json::array({timedBill(21, "8", shared, 400), timedBill(22, "8", -1, 400)})); },
         {{{21, shared}}, {}, {}}, {{{21, shared}, {22, -1}}, {}, {}}},
        {"the member's edit", [&] { return push("8", json::array({timedBill(21, "8", shared, 401)})); },
         {{{21, shared}}, {}, {}}, {{{21, shared}}, {}, {}}},
        {"the owner's edit and delete", [&] { return push("7", json::array({timedBill(1, "7", shared, 101)}), json::array({2})); },
         {{{1, shared}}, {}, {2}}, {{{1, shared}}, {}, {2}}},
        {"the member's bill moved to his default book",
         [] { return push("8", json::array({timedBill(21, "8", -1, 402)})); },
         {{}, {}, {21}}, {{{21, -1}}, {}, {}}},
        {"the member's delete", [] { return push("8", json(), json::array({21})); },
         {{}, {}, {}}, {{}, {}, {21}}},
    };
    for (const Step& step : steps) {
        const json reply = step.act();
        ASSERT_EQ(reply["ec"], 200) << step.what << reply.dump();
        EXPECT_EQ(resultOf(reply)["has_failed"], false) << step.what;
        // Both devices pull after each step, so a change also has to come back to the user who
        // pushed it.
        const PulledBills o = pullNew(owner), m = pullNew(member);
        EXPECT_EQ(o.books, step.ownerGets.books) << step.what;
        EXPECT_EQ(o.deleted, step.ownerGets.deleted) << step.what;
        EXPECT_EQ(m.books, step.memberGets.books) << step.what;
        EXPECT_EQ(m.deleted, step.memberGets.deleted) << step.what;
        // Nothing comes twice.
        EXPECT_TRUE(pullNew(owner).books.empty() && pullNew(member).books.empty()) << step.what;
    }
    // User 8 reads a bill that user 7 stored; the owner's edit changed its time and left the money
    // at 1.5.
    EXPECT_EQ(moneyOf("8", 1), 1.5);

    // A member's bill is his own: the owner's edit of it is a conflict.
    ASSERT_EQ(push("8", json::array({timedBill(23, "8", shared, 500)}))["ec"], 200);
    json edited = timedBill(23, "7", shared, 500);
    // An amount unlike the default, so that the pull below would show the edit if it had been
    // written.
    edited["money"] = 99.0;
    EXPECT_EQ(resultOf(push("7", json::array({edited})))["conf_ids"], json::array({23}));
    EXPECT_EQ(moneyOf("8", 23), 1.5);
}

// A pull that stops after any page (the client's request cap, a failure, the
// process killed) goes on from the times the pages it stored carried: every
// change comes once, whether the stop falls inside the default book, inside a
// shared book the user joined after its bills were made, or between books.
TEST_F(SharedBookSyncTest, APullCutShortAfterAnyPageGoesOnWhereItStopped) {
    const qint64 shared = newBook("7", "Household");
    // Each book is made larger than a page of 100. User 7 gets 150 default bills in pages of 100
    // and 50, user 8 gets 120 in pages of 100 and 20, and both get the 230 shared ones in pages of
    // 100, 100 and 30: five pages for each user.
    json ownerBills = json::array(), memberBills = json::array();
    for (int i = 0; i < 230; ++i) ownerBills.push_back(timedBill(1000 + i, "7", shared, 100 + i));
    for (int i = 0; i < 150; ++i) ownerBills.push_back(timedBill(2000 + i, "7", -1, 100 + i));
    for (int i = 0; i < 120; ++i) memberBills.push_back(timedBill(3000 + i, "8", -1, 100 + i));
    ASSERT_EQ(push("7", ownerBills)["ec"], 200);
    ASSERT_EQ(push("8", memberBills)["ec"], 200);
    // Joined after the book's bills were numbered.
    join("8", shared, "7");

    // Collects the ids in a list and not in a set, so that a bill that comes twice makes the
    // comparison fail.
    auto idsOf = [](const std::vector<json>& pages) {
        std::vector<qint64> ids;
        for (const json& page : pages) {
            for (const json& change : page["changes"]) ids.push_back(change["id"].get<qint64>());
            for (const json& id : page["deletes"]) ids.push_back(id.get<qint64>());
        }
        return ids;
    };
    // The counts are 230 + 150 for the owner and 120 + 230 for the member who joined.
    for (const auto& [uid, changes] : {std::pair{"7", 380u}, std::pair{"8", 350u}}) {
        const std::vector<json> whole = pullAll(uid);
        std::vector<qint64> all = idsOf(whole);
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), changes) << uid;
        // Stops after each page but the last. With five pages that is inside the default book, at
        // its end, and twice inside the shared book.
        for (int stop = 1; stop < int(whole.size()); ++stop) {
            SCOPED_TRACE(testing::Message() << "user " << uid << ", stopped after page " << stop);
            json times = json::object();
            const std::vector<json> first = pullAll(uid, json::object(), stop);
            for (const json& page : first) times.update(page["lasttimes"]);
            std::vector<qint64> got = idsOf(first);
            // The second pull begins again at book -1 and offset 0 without a sign; the merged
            // times alone tell the server where to go on.
            const std::vector<qint64> rest = idsOf(pullAll(uid, times));
            got.insert(got.end(), rest.begin(), rest.end());
            std::sort(got.begin(), got.end());
            // Both lists are sorted, so the order of arrival is left open while a lost or doubled
            // bill still shows.
            EXPECT_EQ(got, all);
        }
    }
}

// Once removed, a member receives nothing more of the book and may not write
// into it; a user who never was a member neither reads nor writes it. A new
// join brings the whole book again, even to a device with old times.
TEST_F(SharedBookSyncTest, RemovalStopsDeliveryAndOutsidersAreRefused) {
    const qint64 shared = newBook("7", "Household");
    Device owner{"7"}, member{"8"};
    join("8", shared, "7");
    ASSERT_EQ(push("7", json::array({timedBill(1, "7", shared, 100)}))["ec"], 200);
    ASSERT_EQ(push("8", json::array({timedBill(11, "8", shared, 100), timedBill(12, "8", shared, 100)}))["ec"], 200);
    // The owner's device takes in the first three bills here, so that its next pull shows just
    // what was stored after them.
    pullNew(owner);
    EXPECT_EQ(pullNew(member).books.size(), 3u);

    // The owner makes the call and names the member in v, so here it removes somebody else and not
    // the caller.
    ASSERT_EQ(call("book/quit", "7", shared, {{"v", "8"}}), 200);
    ASSERT_EQ(push("7", json::array({timedBill(2, "7", shared, 200)}))["ec"], 200);
    EXPECT_TRUE(pullNew(member).books.empty());
    EXPECT_TRUE(pulled("8").books.empty()) << "not even from scratch";

    // The rows are a new bill for the book, an edit of the user's own bill in it, a move of one
    // out to the default book, a deletion of one, and a new bill from user 9, who never joined.
    // Having stored bills 11 and 12 gives no right to change them after the removal.
    struct Refusal {
        const char* who;
        json changes, deletes;
    } refusals[] = {
        {"8", json::array({timedBill(13, "8", shared, 300)}), json()},
        {"8", json::array({timedBill(11, "8", shared, 301)}), json()},
        {"8", json::array({timedBill(12, "8", -1, 301)}), json()},
        {"8", json(), json::array({11})},
        {"9", json::array({timedBill(31, "9", shared, 300)}), json()},
    };
    for (const Refusal& r : refusals) {
        const json reply = push(r.who, r.changes, r.deletes);
        const std::string what = std::string(r.who) + " " + reply.dump();
        // The request itself is still answered with 200; the refusal shows in has_failed, in the
        // message and in the empty id lists.
        ASSERT_EQ(reply["ec"], 200) << what;
        EXPECT_EQ(resultOf(reply)["has_failed"], true) << what;
        EXPECT_NE(reply.value("em", std::string()).find("not a member"), std::string::npos) << what;
        EXPECT_EQ(resultOf(reply)["new_ids"], json::array()) << what;
        EXPECT_EQ(resultOf(reply)["update_ids"], json::array()) << what;
    }
    // The book is as the owner left it.
    EXPECT_EQ(pullNew(owner).books, (std::map<qint64, qint64>{{2, shared}}));
    // Bills 11 and 12 stay in the book after the user who stored them was removed, and the refused
    // move of 12 to the default book left no trace.
    EXPECT_EQ(pulled("7").books, (std::map<qint64, qint64>{{1, shared}, {2, shared}, {11, shared}, {12, shared}}));
    EXPECT_TRUE(pulled("9").books.empty());
    // The others in a refused push are stored.
    const json mixed = push("8", json::array({timedBill(14, "8", -1, 300), timedBill(15, "8", shared, 300)}));
    EXPECT_EQ(resultOf(mixed)["new_ids"], json::array({14}));
    EXPECT_EQ(resultOf(mixed)["has_failed"], true);

    join("8", shared, "7");
    // The device still holds the times it got before the removal, yet the older bills 1, 11 and 12
    // come again. Bill 14 is the user's own default bill, stored since the last pull.
    EXPECT_EQ(pullNew(member).books,
              (std::map<qint64, qint64>{{1, shared}, {2, shared}, {11, shared}, {12, shared}, {14, -1}}));
    EXPECT_TRUE(pullNew(member).books.empty());
}

// The server's own edits of the book's bills still reach a removed member's
// bills of it: a category the owner deletes moves them to its replacement.
TEST_F(SharedBookSyncTest, AnOwnersCategoryDeleteMovesARemovedMembersBills) {
    const qint64 shared = newBook("7", "Household");
    join("8", shared, "7");
    const json tree = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", QString::number(shared)}});
    // The first category of the book's own tree takes over the bills of the deleted one.
    const qint64 replacement = tree["data"]["list"][0]["id"].get<qint64>();
    const json pets = post(QStringLiteral("category/submitv2"),
                           {{"uid", "7"}, {"v", "Pets"}, {"t", "0"}, {"bookid", QString::number(shared)}});
    ASSERT_EQ(pets["ec"], 200) << pets.dump();
    const qint64 gone = pets["data"]["id"].get<qint64>();
    // The push has to come before the removal, since a removed member's push into the book is
    // refused.
    ASSERT_EQ(push("8", json::array({timedBill(41, "8", shared, 100, gone)}))["ec"], 200);
    ASSERT_EQ(call("book/quit", "7", shared, {{"v", "8"}}), 200);
    const json deleted = post(QStringLiteral("category/deletev2"), {{"uid", "7"},
                                                                    {"did", QString::number(gone)},
                                                                    {"newcateid", QString::number(replacement)}});
    ASSERT_EQ(deleted["ec"], 200) << deleted.dump();
    // Read through the owner's pull, because the removed member no longer receives the book's
    // bills.
    EXPECT_EQ(pulled("7").cates[41], replacement);
}

// A bill that moves from one shared book into another reaches a member of
// both as the change alone, and a member of the first only as a deletion.
TEST_F(SharedBookSyncTest, ABillMovedBetweenBooksIsNoDeletionWhereItLands) {
    const qint64 first = newBook("7", "Household");
    const qint64 second = newBook("7", "Travel");
    join("8", first, "7");
    join("8", second, "7");
    join("9", first, "7");
    // User 7 is in both books and user 9 in the first alone. User 8 makes the changes and needs no
    // device here.
    Device both{"7"}, onlyFirst{"9"};
    ASSERT_EQ(push("8", json::array({timedBill(31, "8", first, 100)}))["ec"], 200);
    EXPECT_EQ(pullNew(both).books, (std::map<qint64, qint64>{{31, first}}));
    EXPECT_EQ(pullNew(onlyFirst).books, (std::map<qint64, qint64>{{31, first}}));
    // The move is an ordinary push of the same id with another book id. It comes from the user who
    // stored the bill, since another member's edit would be a conflict.
    ASSERT_EQ(push("8", json::array({timedBill(31, "8", second, 100)}))["ec"], 200);
    const PulledBills b = pullNew(both);
    EXPECT_EQ(b.books, (std::map<qint64, qint64>{{31, second}}));
    EXPECT_TRUE(b.deleted.empty());
    const PulledBills f = pullNew(onlyFirst);
    EXPECT_TRUE(f.books.empty());
    EXPECT_EQ(f.deleted, (std::set<qint64>{31}));
}

// Who may clear or merge which book, and that a refusal changes no bill.
TEST_F(SyncModuleBookTest, OnlyOwnedBooksAreClearedOrMerged) {
    // The three books stand for three relations of user 7 to a book: its owner, no member of it,
    // and a member without owning it.
    const qint64 own = newBook("7", "Own");
    const qint64 other = newBook("8", "Other");
    const qint64 joined = newBook("8", "Joined");
    join("7", joined, "8");
    ASSERT_EQ(push("7", json::array({timedBill(1, "7", own, 100), timedBill(2, "7", joined, 100)}))["ec"], 200);
    // 404 is for a book that user 7 is not in. 400 is for one they are in where the request is not
    // allowed or makes no sense, such as a merge of a book into itself or a range that ends before
    // it starts.
    const struct {
        const char* path;
        qint64 book;
        std::vector<std::pair<QString, QString>> more;
        int ec;
    } cases[] = {
        {"data/mergebook", own, {{"did", QString::number(own)}}, 400},        // the same book
        {"data/mergebook", own, {{"did", QString::number(other)}}, 404},      // not a member of the target
        {"data/mergebook", own, {{"did", QString::number(joined)}}, 400},     // a member, not the owner
        {"data/mergebook", joined, {{"did", QString::number(own)}}, 400},     // a foreign source
        {"data/mergebook", joined, {{"did", "-1"}}, 400},
        {"data/mergebook", -1, {{"did", "-1"}}, 400},
        {"data/clearbook", joined, {{"start", "0"}, {"end", "1000"}}, 400},
        {"data/clearbook", other, {{"start", "0"}, {"end", "1000"}}, 404},
        {"data/clearbook", own, {{"start", "200"}, {"end", "100"}}, 400},
    };
    // The refusals run against one shared state, and the pull after the loop checks them together:
    // a bill changed by one of them would show there.
    for (const auto& c : cases)
        EXPECT_EQ(call(c.path, "7", c.book, c.more), c.ec) << c.path << " " << c.book;
    const PulledBills seven = pulled("7");
    EXPECT_EQ(seven.books, (std::map<qint64, qint64>{{1, own}, {2, joined}}));
    EXPECT_TRUE(seven.deleted.empty());
}

// "book/visible" takes the wanted state; without one it toggles.
TEST_F(SyncModuleBookTest, VisibleTakesTheWantedState) {
    const qint64 book = newBook("7", "Trip");
    // The list asked for with t set to 0 is the one a book enters when it is hidden, as the first
    // step checks.
    const auto hiddenIds = [] {
        std::set<qint64> ids;
        const json listed = post(QStringLiteral("book/list"), {{"uid", "7"}, {"t", "0"}});
        for (const json& b : listed["data"]["list"]) ids.insert(b["bookid"].get<qint64>());
        return ids;
    };
    // Each row starts from the state the last one left: hide twice, show twice, toggle to hidden,
    // toggle back, and a 2 that is refused and leaves the book visible. Asking twice for the same
    // state must not flip it.
    const struct {
        // Without a value the v field is not sent at all, which is how a toggle is asked for.
        std::optional<const char*> wanted;
        int ec;
        bool hidden;
    } steps[] = {{"0", 200, true}, {"0", 200, true}, {"1", 200, false}, {"1", 200, false},
                 {std::nullopt, 200, true}, {std::nullopt, 200, false}, {"2", 400, false}};
    for (const auto& step : steps) {
        std::vector<std::pair<QString, QString>> more;
        if (step.wanted) more.emplace_back("v", QString::fromLatin1(*step.wanted));
        EXPECT_EQ(call("book/visible", "7", book, more), step.ec);
        EXPECT_EQ(hiddenIds().count(book) == 1, step.hidden) << step.wanted.value_or("toggle");
    }
}

}  // namespace
