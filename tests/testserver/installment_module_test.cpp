// zelto-server's installment plans: the bills of due periods, booked at
// submit and at the user's first request after a period's day, prepayment,
// settings and deletion, and the refusals that store nothing.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QUrl>
#include <memory>

#include "support/qt_printers.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<QString, QString>>;

// Books installment plans on a running test server through signed form posts, and checks both the
// direct replies and the bills a later sync pull returns. One server process serves the whole
// suite; before each test it is reset, its clock goes to noon on 15 March 2024, and user 7 gets
// card 42 and cash account 43. Tests then move the clock and send a request, since that request is
// what books the periods that have come due. Dates are built in the test process's local time
// zone, so the server has to work in the same one.
qint64 instModSecs(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

class InstallmentModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }
    // gtest skips the test body when an ASSERT fails in here. The assets go in after the reset,
    // with known balances of 0 and 500 that later sums start from.
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
        setNow(instModSecs(2024, 3, 15, 12));
        ASSERT_EQ(post("asset/submit", {{"uid", "7"}, {"v", R"({"id":42,"name":"Card","type":2,"stype":21,"money":0})"}})["ec"], 200);
        ASSERT_EQ(post("asset/submit", {{"uid", "7"}, {"v", R"({"id":43,"name":"Cash","type":1,"stype":11,"money":500})"}})["ec"], 200);
    }
    // The clock takes milliseconds: noon UTC on 15 March 2024 is 1710504000 s and goes out as
    // 1710504000000. A failed ASSERT leaves only this helper, not the function that called it.
    static void setNow(qint64 seconds) {
        const QByteArray body = QByteArray::fromStdString(json{{"ms", seconds * 1000}}.dump());
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), body).status, 200);
    }
    // The path must have the form module/action, since both halves are used to sign the request.
    // Keys and values are percent-encoded because a value may hold & or =, which would split the
    // form.
    static json post(const char* path, const Fields& fields) {
        QByteArray body;
        for (const auto& [key, value] : fields) {
            if (!body.isEmpty()) body += '&';
            body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        const QStringList parts = QString::fromLatin1(path).split(QLatin1Char('/'));
        const auto reply = _server->call("POST", QString::fromLatin1(path), body,
                                         test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8()));
        // With exceptions switched off, a body that is not JSON becomes a discarded value;
        // indexing it by "ec" then throws in the test.
        return json::parse(reply.body.toStdString(), nullptr, false);
    }
    static json submit(const json& plan) { return post("installment/submit", {{"uid", "7"}, {"v", text(plan)}}); }
    static QString text(const json& value) { return QString::fromStdString(value.dump()); }
    static json plans() {
        return post("installment/list", {{"uid", "7"}, {"flts", R"({"sort":"0,0"})"}})["data"]["list"];
    }
    // The user's synchronised bills, by id.
    static std::map<qint64, json> pulledBills() {
        // Starts at book -1 and offset 0, then sends back the position each page returned. Keying
        // by id makes a bill that comes twice count once, with the later copy kept.
        std::map<qint64, json> out;
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        // The cap ends the loop even if hasmore stays 1.
        for (int page = 0; page < 20; ++page) {
            Fields fields{{"uid", "7"}, {"bookid", QString::number(book)}, {"lasttimes", "{}"},
                          {"pageoffset", QString::number(offset)}};
            if (sign) fields.emplace_back("pagesign", QString::fromStdString(*sign));
            const json reply = post("syncv2/pull", fields);
            EXPECT_EQ(reply.value("ec", 0), 200) << reply.dump();
            // EXPECT records the failure and goes on, so this break keeps a refused reply from
            // being read as a page.
            if (reply.value("ec", 0) != 200) break;
            const json& data = reply["data"];
            for (const json& change : data["changes"]) out[change["id"].get<qint64>()] = change;
            if (data["hasmore"] != 1) break;
            book = data["bookid"].get<qint64>();
            offset = data["pageoffset"].get<qint64>();
            // The page is read through a const reference, where operator[] needs the key to exist,
            // so contains is asked first. A page without a sign clears the old one.
            sign = data.contains("pagesign") ? std::optional(data["pagesign"].get<std::string>()) : std::nullopt;
        }
        return out;
    }
    // Builds a complete plan with id and packid left null for the server to fill. The category
    // travels as JSON text inside data, not as a nested object. In the first test, left "last"
    // puts the odd cent in the final period and feeType "first" puts the whole fee in the first.
    static json plan(qint64 start, int count, double money, double fee, const char* left, const char* feeType) {
        const json category = {{"id", 31}, {"name", "Phone"}, {"bookid", 4}, {"type", 0}};
        return json{{"id", nullptr},          {"name", "Phone"},     {"userid", "7"},        {"assetid", 42},
                    {"type", 1},              {"starttime", start},  {"updatetime", 0},      {"createtime", 0},
                    {"totalcount", count},    {"count", 0},          {"totalmoney", money},  {"totalfee", fee},
                    {"money", 0},             {"fee", 0},            {"status", 1},          {"packid", nullptr},
                    {"incount", 1},
                    {"data", {{"cateid", 31}, {"remark", "new phone"}, {"images", nullptr}, {"feetype", feeType},
                              {"lefttype", left}, {"category", category.dump()}, {"asset", nullptr},
                              {"billflag", 0}, {"feeincount", nullptr}, {"prepay", nullptr}, {"tags", {"t1"}}}}};
    }
    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> InstallmentModuleTest::_server;

TEST_F(InstallmentModuleTest, PastStartBringsItsDueBillsAndLaterOnesComeAfterTheirDay) {
    const json reply = submit(plan(instModSecs(2024, 1, 31, 9, 30), 3, 100, 10, "last", "first"));
    ASSERT_EQ(reply["ec"], 200) << reply.dump();
    // Both this and bills refer into reply, so they go on showing the first answer after the clock
    // has moved.
    const json& stored = reply["data"]["install"];
    EXPECT_EQ(stored["status"], 1);
    EXPECT_EQ(stored["count"], 2);
    // The principal not yet booked: 100 - 33.33 - 33.33 = 33.34. The comparison is exact, so a
    // float tail from the subtraction would fail it. The fee is 0 because the first period took
    // all 10.
    EXPECT_EQ(stored["money"], 33.34);
    EXPECT_EQ(stored["fee"], 0);
    EXPECT_EQ(stored["data"]["asset"], "Card");
    ASSERT_TRUE(stored["packid"].is_number_integer());
    const json& bills = reply["data"]["bills"];
    ASSERT_EQ(bills.size(), 2u);
    // 100 / 3 is cut to 33.33 and the spare cent goes to the last period; the first adds the fee,
    // 33.33 + 10 = 43.33. A start on the 31st falls on 29 February and returns to the 31st in
    // March. Only the first period keeps the 9:30 start time; later ones fall at midnight. The
    // loop reaches the first two rows, as only two bills are due.
    const struct {
        qint64 time;
        double money;
        const char* desc;
    } expected[] = {{instModSecs(2024, 1, 31, 9, 30), 43.33, "本金 33.33 + 利息 10.00"},
                    {instModSecs(2024, 2, 29), 33.33, "本金 33.33"},
                    {instModSecs(2024, 3, 31), 33.34, "本金 33.34"}};
    for (size_t i = 0; i < bills.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bills[i]["time"], expected[i].time);
        EXPECT_EQ(bills[i]["money"], expected[i].money);
        EXPECT_EQ(bills[i]["descinfo"], expected[i].desc);
        EXPECT_EQ(bills[i]["type"], 0);
        EXPECT_EQ(bills[i]["assetid"], 42);
        EXPECT_EQ(bills[i]["cateid"], 31);
        EXPECT_EQ(bills[i]["bookid"], 4);
        EXPECT_EQ(bills[i]["packid"], stored["packid"]);
        EXPECT_EQ(bills[i]["extra"]["tags"], json({"t1"}));
        EXPECT_EQ(bills[i]["platform"], 121);
    }
    // A pull brings them: they are the user's bills.
    auto pulled = pulledBills();
    EXPECT_EQ(pulled.size(), 2u);
    EXPECT_TRUE(pulled.count(bills[0]["id"].get<qint64>()));

    // Nothing more before the third period's day; then the next request books it.
    EXPECT_EQ(plans()[0]["count"], 2);
    // One minute into the day is enough, because the third period is due at midnight.
    setNow(instModSecs(2024, 3, 31, 0, 1));
    const json list = plans();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["count"], 3);
    EXPECT_EQ(list[0]["status"], -1);
    EXPECT_EQ(list[0]["money"], 0);
    pulled = pulledBills();
    ASSERT_EQ(pulled.size(), 3u);
    bool third = false;
    // Searching the dumped text avoids relying on where a pulled bill keeps its amount; the other
    // two are 43.33 and 33.33, so they cannot match.
    for (const auto& [id, bill] : pulled) third = third || bill.dump().find("33.34") != std::string::npos;
    EXPECT_TRUE(third);
    // The card owes the three periods, and goes with its plan; the cash
    // account has none to go with.
    const json assets = post("asset/list", {{"uid", "7"}, {"status", "0"}});
    ASSERT_EQ(assets["data"]["list"].size(), 2u);
    for (const json& asset : assets["data"]["list"]) {
        if (asset["id"] == 42) {
            // The card started at 0 and owes 43.33 + 33.33 + 33.34 = 110, the principal plus the
            // fee.
            EXPECT_EQ(asset["money"], -110);
            ASSERT_EQ(asset["installs"].size(), 1u) << asset.dump();
            EXPECT_EQ(asset["installs"][0]["id"], stored["id"]);
            EXPECT_EQ(asset["installs"][0]["status"], -1);
        } else {
            EXPECT_FALSE(asset.contains("installs")) << asset.dump();
        }
    }
}

TEST_F(InstallmentModuleTest, RefusedPlansStoreNothing) {
    const qint64 start = instModSecs(2024, 5, 1);
    const struct {
        const char* name;
        json change;
        int ec;
    } cases[] = {
        {"unknown asset", {{"assetid", 99}}, 404},
        {"no asset", {{"assetid", nullptr}}, 404},
        {"no periods", {{"totalcount", 0}}, 400},
        {"too many periods", {{"totalcount", 1201}}, 400},
        {"periods as text", {{"totalcount", "3"}}, 400},
        {"no principal", {{"totalmoney", 0}}, 400},
        {"negative fee", {{"totalfee", -1}}, 400},
        {"no start", {{"starttime", 0}}, 400},
        {"data not an object", {{"data", "x"}}, 400},
    };
    // Each case changes one field of a plan that is otherwise complete, so the refusal can be put
    // down to that field.
    for (const auto& c : cases) {
        json v = plan(start, 3, 100, 0, "first", "ave");
        for (const auto& [key, value] : c.change.items()) v[key] = value;
        EXPECT_EQ(submit(v)["ec"], c.ec) << c.name;
    }
    // Another user's asset is not the user's own.
    EXPECT_EQ(post("installment/submit", {{"uid", "8"}, {"v", text(plan(start, 3, 100, 0, "first", "ave"))}})["ec"], 404);
    // The start of 1 May is after the clock, so a plan stored by mistake would have no bills yet
    // and would show up in this list instead.
    EXPECT_TRUE(plans().empty());
    EXPECT_TRUE(pulledBills().empty());
}

TEST_F(InstallmentModuleTest, PrepaySettingsAndDelete) {
    // The first period is due on 10 April, after the clock's 15 March, so nothing is booked and
    // the full 1200 is still open.
    const json made = submit(plan(instModSecs(2024, 4, 10), 12, 1200, 24, "first", "ave"));
    ASSERT_EQ(made["ec"], 200) << made.dump();
    EXPECT_TRUE(made["data"]["bills"].empty());
    const qint64 id = made["data"]["install"]["id"].get<qint64>();
    const QString did = QString::number(id);

    // Settings: the fee flag sits in the plan's data.
    const json configured = post("installment/config", {{"uid", "7"}, {"did", did}, {"v", R"({"incount":0,"feeincount":1})"}});
    ASSERT_EQ(configured["ec"], 200) << configured.dump();
    EXPECT_EQ(configured["data"]["install"]["incount"], 0);
    EXPECT_EQ(configured["data"]["install"]["data"]["feeincount"], 1);
    EXPECT_EQ(post("installment/config", {{"uid", "7"}, {"did", did}, {"v", R"({"incount":2})"}})["ec"], 400);
    // Another user's plan gets the same 404 as a plan that does not exist.
    EXPECT_EQ(post("installment/config", {{"uid", "8"}, {"did", did}, {"v", R"({"incount":1})"}})["ec"], 404);

    const qint64 time = instModSecs(2024, 3, 20, 10);
    // Starts from an acceptable record and overrides single fields. Its time, 20 March, is later
    // than the clock and is still accepted.
    const auto prepay = [&](const json& change) {
        json v = {{"dataid", id}, {"bookid", 4}, {"time", time}, {"fee", 2.5}, {"money", 1200}, {"fromid", 43},
                  {"remark", "early"}};
        for (const auto& [key, value] : change.items()) v[key] = value;
        return post("installment/prepay", {{"uid", "7"}, {"v", text(v)}});
    };
    // The refusals have to run before the successful prepayment, because an ended plan answers 400
    // whatever the record says. Account 42 is refused as the source because it is the plan's own
    // card.
    EXPECT_EQ(prepay({{"dataid", 5}})["ec"], 404);
    EXPECT_EQ(prepay({{"fromid", 99}})["ec"], 404);
    EXPECT_EQ(prepay({{"fromid", 42}})["ec"], 400);
    EXPECT_EQ(prepay({{"money", 0}})["ec"], 400);
    EXPECT_EQ(prepay({{"fee", -1}})["ec"], 400);
    EXPECT_EQ(prepay({{"time", "soon"}})["ec"], 400);
    EXPECT_TRUE(pulledBills().empty());

    // Empty braces make a null json, whose items are none, so the record goes out unchanged.
    const json paid = prepay({});
    ASSERT_EQ(paid["ec"], 200) << paid.dump();
    const json& ended = paid["data"]["install"];
    EXPECT_EQ(ended["status"], -1);
    EXPECT_EQ(ended["money"], 0);
    EXPECT_EQ(ended["data"]["prepay"], time);
    const json& bills = paid["data"]["bills"];
    // The first bill spends the open 1200 on the card, without the plan's own fee of 24. The
    // second moves 1200 from cash to the card, so on the card the two cancel out. The 2.5
    // prepayment fee is kept apart in transfee and not added to the amount.
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0]["type"], 0);
    EXPECT_EQ(bills[0]["money"], 1200);
    EXPECT_EQ(bills[0]["assetid"], 42);
    EXPECT_EQ(bills[0]["remark"], "early");
    // The rest is spent in the plan's category, as its periods are.
    EXPECT_EQ(bills[0]["cateid"], 31);
    EXPECT_EQ(bills[0]["category"]["name"], "Phone");
    EXPECT_EQ(bills[0]["platform"], 121);
    EXPECT_EQ(bills[1]["platform"], 121);
    EXPECT_EQ(bills[1]["type"], 3);
    EXPECT_EQ(bills[1]["money"], 1200);
    EXPECT_EQ(bills[1]["fromid"], 43);
    EXPECT_EQ(bills[1]["targetid"], 42);
    EXPECT_EQ(bills[1]["extra"]["transfee"], 2.5);
    EXPECT_EQ(bills[1]["packid"], ended["packid"]);
    EXPECT_EQ(pulledBills().size(), 2u);
    // An ended plan is not prepaid twice, and books no later periods.
    EXPECT_EQ(prepay({})["ec"], 400);
    // By 1 June the periods of 10 April and 10 May would have come due; listing the plans is the
    // request that would book them.
    setNow(instModSecs(2024, 6, 1));
    EXPECT_EQ(plans()[0]["count"], 0);
    EXPECT_EQ(pulledBills().size(), 2u);

    // Deleting keeps the bills.
    EXPECT_EQ(post("installment/delete", {{"uid", "8"}, {"did", did}})["ec"], 404);
    EXPECT_EQ(post("installment/delete", {{"uid", "7"}, {"did", did}})["ec"], 200);
    EXPECT_TRUE(plans().empty());
    EXPECT_EQ(post("installment/delete", {{"uid", "7"}, {"did", did}})["ec"], 404);
    EXPECT_EQ(pulledBills().size(), 2u);
}

}  // namespace
