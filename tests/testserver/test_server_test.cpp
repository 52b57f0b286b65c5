/*
 * Drives a TestServer with signed posts to common/ping and with its __control/ paths, and checks
 * both the answers and the record the server keeps of what it received. The fixture's tests share
 * one server, so SetUp resets it before each of them; otherwise recorded requests, sequence
 * numbers and scripts would leak from one test into the next. Tests that need their own start
 * options, or that end the server, make their own TestServer instead. Where a whole body is
 * compared, both sides are dumped from ordered JSON, so the order of the keys counts as well as
 * the values.
 */
#include "support/test_server.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <memory>

#include "support/qt_printers.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;

using namespace test_signing;

// Takes the headers by value, so the caller's set stays intact and one good set can serve many
// cases. The first header of that name is changed, or removed for nullopt; a name that is not in
// the list leaves the copy as it was.
Headers replaced(Headers headers, const QByteArray& name, const std::optional<QByteArray>& value) {
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (headers[i].first != name) continue;
        if (value) headers[i].second = *value;
        else headers.removeAt(i);
        // Stopping here matters after removeAt: the next header has moved into place i, and going
        // on would skip it.
        break;
    }
    return headers;
}

// Encodes key and value separately, so that '&', '=' or '+' inside a value cannot pass for a
// separator: "x y+z" becomes "x%20y%2Bz". Order and repeated keys are kept, and no fields give an
// empty body.
QByteArray form(const std::vector<std::pair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// With exceptions turned off, malformed text gives a discarded value, for which is_object() is
// false. Looking up a key in such a value does throw, so a broken body still fails the test that
// reads "ec" from it.
json parsed(const QByteArray& body) { return json::parse(body.toStdString(), nullptr, false); }

class TestServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }
    // A failed assertion here keeps the test body from running, so a server that did not start, or
    // has ended, is reported with its own error text and not as a row of odd answers.
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }

    // The default headers are made anew at each call. They are signed from the two parts of the
    // path and not from the body, so a test can send another body without signing again.
    static TestServer::Reply ping(const QByteArray& body = "a=1", const Headers& headers = signedHeaders("common", "ping")) {
        return _server->call("POST", QStringLiteral("common/ping"), body, headers);
    }

    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> TestServerTest::_server;

TEST_F(TestServerTest, AnswersInTheEnvelopeAndRecordsTheRequest) {
    // Holds a space, '+', '&', '=', '%' and a non-ASCII letter, each of which comes back changed
    // if encoding and decoding do not match.
    const QString tricky = QStringLiteral("x y+z&w=1%ü");
    const TestServer::Reply reply = ping(form({{"uid", "12"}, {"t", tricky}}));
    ASSERT_EQ(reply.status, 200);
    const json answer = parsed(reply.body);
    ASSERT_TRUE(answer.is_object()) << reply.body.toStdString();
    EXPECT_EQ(answer.dump(), json({{"ec", 200}, {"em", ""}, {"data", {{"fields", {{"uid", "12"}, {"t", tricky.toStdString()}}}}}}).dump());

    const json requests = _server->requests();
    ASSERT_EQ(requests.size(), 1u);
    const json& r = requests[0];
    EXPECT_EQ(r["seq"], 1);
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["path"], "common/ping");
    EXPECT_EQ(r["signature"], "ok");
    EXPECT_EQ(r["headers"]["ctrl"], "common");
    EXPECT_EQ(r["headers"]["pkg"], kPkg);
    EXPECT_EQ(r["form"]["t"], tricky.toStdString());
    EXPECT_TRUE(r["duplicate_fields"].empty());

    // Repeated fields are reported; the first value is the one in "form".
    ping("t=1&t=2");
    ASSERT_EQ(_server->requests().size(), 2u);
    EXPECT_EQ(_server->requests()[1]["form"]["t"], "1");
    EXPECT_EQ(_server->requests()[1]["duplicate_fields"], json::array({"t"}));

    ASSERT_TRUE(_server->reset());
    EXPECT_TRUE(_server->requests().empty());
    ping();
    // The numbering starts again at 1 after a reset; it does not run on from the two requests
    // above.
    EXPECT_EQ(_server->requests()[0]["seq"], 1);
}

TEST_F(TestServerTest, RefusesBadSignatures) {
    const Headers good = signedHeaders("common", "ping");
    const struct {
        const char* name;
        Headers headers;
    } cases[] = {
        {"wrong token", replaced(good, "Tok", QByteArray(32, 'a'))},
        {"no token", replaced(good, "Tok", std::nullopt)},
        {"no request id", replaced(good, "Reqidv2", std::nullopt)},
        {"request id not a digest", replaced(good, "Reqidv2", "12345")},
        {"signed for another path", signedHeaders("common", "pong")},
        {"Ctrl does not match the token", replaced(good, "Ctrl", "book")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestServer::Reply reply = ping("a=1", c.headers);
        // A refusal travels as HTTP 200, with the 403 inside the envelope as "ec", so checking the
        // status alone would miss it.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(parsed(reply.body).dump(), json({{"ec", 403}, {"em", "Invalid request signature"}, {"data", nullptr}}).dump());
        // Refused requests are recorded too, which makes back() the request just sent.
        EXPECT_NE(_server->requests().back()["signature"], "ok");
    }

    // Signed, but not a form post.
    const TestServer::Reply notForm = ping("{}", replaced(good, "Content-Type", "application/json"));
    // The signature is still good here, so the answer is 400 for the content type and not 403.
    EXPECT_EQ(parsed(notForm.body)["ec"], 400);
}

TEST_F(TestServerTest, ScriptsChangeTheAnswers) {
    // Scripts wait in a queue for their path. The first three steps use "times" 1, so each script
    // is used up by one ping and the next step starts with none left over.
    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"ec", 500}, {"em", "boom"}, {"times", 1}}));
    EXPECT_EQ(parsed(ping().body).dump(), json({{"ec", 500}, {"em", "boom"}, {"data", nullptr}}).dump());
    EXPECT_EQ(parsed(ping().body)["ec"], 200) << "times 1 applies once";

    // raw_body replaces the envelope with exactly these bytes, here JSON that is cut off, while
    // the HTTP status stays 200.
    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"raw_body", "{\"ec\":200,"}, {"times", 1}}));
    TestServer::Reply reply = ping();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("{\"ec\":200,"));

    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"http_status", 502}, {"times", 1}}));
    reply = ping();
    EXPECT_EQ(reply.status, 502);
    EXPECT_NE(reply.error, QNetworkReply::NoError);

    // No "times" here: a single use would be spent on the first attempt, and Qt's second one would
    // get a normal answer.
    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"drop", true}}));
    const size_t before = _server->requests().size();
    reply = ping();
    EXPECT_EQ(reply.status, 0);
    EXPECT_NE(reply.error, QNetworkReply::NoError);
    // Qt sends the request again once after a drop; both are recorded.
    EXPECT_GE(_server->requests().size() - before, 1u);
    // The drop script would otherwise stay in front of the scripts queued next. The reset also
    // empties the record, from which the count of 3 below is taken.
    ASSERT_TRUE(_server->reset());

    // A delay alone answers as usual, later; scripts queue in order.
    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"delay_ms", 300}, {"times", 1}}));
    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"ec", 501}}));
    QElapsedTimer elapsed;
    elapsed.start();
    reply = ping();
    // The timer was started before the ping, so it covers the whole 300 ms delay; the unscripted
    // answer, 200, shows that the second script was not used yet.
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_EQ(parsed(reply.body)["ec"], 200);
    EXPECT_EQ(parsed(ping().body)["ec"], 501);
    EXPECT_EQ(parsed(ping().body)["ec"], 501) << "without times a script stays";

    EXPECT_EQ(_server->requests().size(), 3u);
    ASSERT_TRUE(_server->reset());
    EXPECT_EQ(parsed(ping().body)["ec"], 200) << "reset forgets the scripts";
}

TEST_F(TestServerTest, DelayOutlastsAClientTimeout) {
    ASSERT_TRUE(_server->script({{"path", "common/ping"}, {"delay_ms", 2000}}));
    // The final argument, 200, makes the client give up long before the scripted 2000 ms are over,
    // and Qt reports its own abort as OperationCanceledError.
    const TestServer::Reply reply =
        _server->call("POST", QStringLiteral("common/ping"), "a=1", signedHeaders("common", "ping"), 200);
    EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);
}

TEST_F(TestServerTest, RefusesBadScriptsAndUnknownPaths) {
    // A script that names a path but no effect is refused.
    EXPECT_FALSE(_server->script({{"path", "common/ping"}}));
    EXPECT_FALSE(_server->script({{"path", "common/ping"}, {"ec", 500}, {"drop", true}}));
    EXPECT_FALSE(_server->script({{"path", "common/ping"}, {"http_status", 99}}));
    // An unknown key is refused and not ignored, so a slip such as "delay" for "delay_ms" shows at
    // once.
    EXPECT_FALSE(_server->script({{"path", "common/ping"}, {"delay", 5}}));
    // Sent through call(), since script() is given JSON values and could not carry malformed text.
    // Control requests need no signature headers.
    EXPECT_EQ(_server->call("POST", QStringLiteral("__control/script"), "{not json").status, 400);

    // Signed correctly for its own path, so the 404 comes from the path; unlike a refused
    // signature it is a real HTTP status.
    const TestServer::Reply unknown =
        _server->call("POST", QStringLiteral("book/nothing"), "a=1", signedHeaders("book", "nothing"));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.error, QNetworkReply::ContentNotFoundError);
}

TEST_F(TestServerTest, ControlBodiesOfEveryKindAreAnsweredAndTheServerStaysUp) {
    // The clock, scripts and configuration document with bodies that miss
    // their keys or hold the wrong kinds.
    for (const char* action : {"clock", "script", "configkit"}) {
        for (const char* body : {"{}", "[]", "null", "1", "\"x\"", R"({"ms":null})", R"({"ms":"1"})", R"({"ms":1.5})",
                                 R"({"ms":[]})", R"({"path":null})", R"({"path":"a","ec":{}})", "{not json"}) {
            SCOPED_TRACE(std::string(action) + " " + body);
            const TestServer::Reply reply = _server->call("POST", QStringLiteral("__control/") + QLatin1String(action), body);
            // Status 0 is what a dropped connection gives, so anything above it means that an
            // answer came, whichever it was.
            EXPECT_GT(reply.status, 0);
            // Shows that the server still answers after each body, not that it accepts the ping: a
            // refused signature has HTTP status 200 too.
            ASSERT_EQ(ping().status, 200);
        }
    }
    EXPECT_EQ(_server->call("POST", QStringLiteral("__control/clock"), "{}").status, 400);
    EXPECT_EQ(_server->call("POST", QStringLiteral("__control/clock"), R"({"ms":5})").status, 200);
}

TEST(TestServerProcessTest, ChecksTheRequestIdAgainstAFixedClock) {
    const qint64 now = 1700000000000;
    // A fixed clock makes the edges of the window exact to the millisecond. The window of 5 counts
    // in both directions and includes its ends: now - 5 and now + 5 pass, now - 6 is refused.
    TestServer server({QStringLiteral("--clock-ms"), QString::number(now), QStringLiteral("--reqid-window-ms"),
                       QStringLiteral("5")});
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const struct {
        qint64 clientTime;
        int ec;
    } cases[] = {{now, 200}, {now - 5, 200}, {now + 5, 200}, {now - 6, 403}, {now + 3600000, 403}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientTime - now);
        const TestServer::Reply reply =
            server.call("POST", QStringLiteral("common/ping"), "a=1", signedHeaders("common", "ping", c.clientTime));
        EXPECT_EQ(parsed(reply.body)["ec"], c.ec);
    }
}

TEST(TestServerProcessTest, TakesOtherSigningValues) {
    // signedHeaders keeps signing with its usual digits, so a server started with others must
    // refuse it with 403.
    TestServer server({QStringLiteral("--token-digits"), QStringLiteral("1111111")});
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    EXPECT_EQ(parsed(server.call("POST", QStringLiteral("common/ping"), "a=1", signedHeaders("common", "ping")).body)["ec"], 403);

    // A value the server cannot use keeps it from running at all.
    TestServer bad({QStringLiteral("--token-digits"), QStringLiteral("12")});
    EXPECT_FALSE(bad.isRunning());
}

TEST(TestServerProcessTest, EndsOnShutdownAndOnSigterm) {
    TestServer first;
    ASSERT_TRUE(first.isRunning()) << first.error().toStdString();
    // The request is answered before the server ends, so its status can be checked before waiting
    // for the exit.
    EXPECT_EQ(first.call("POST", QStringLiteral("__control/shutdown")).status, 200);
    EXPECT_EQ(first.waitForExit(5000), 0);

    TestServer second;
    ASSERT_TRUE(second.isRunning()) << second.error().toStdString();
    EXPECT_EQ(second.stop(), 0);
}

}  // namespace
