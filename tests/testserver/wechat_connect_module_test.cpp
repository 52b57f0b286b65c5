// The server's stand-in for WeChat's QR sign-in: the QR page and its
// checks, the confirmation that hands a one-use code to this server's return
// page only, and the account calls that take such a code (sign-in, binding,
// deletion).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "support/qt_printers.h"
#include "support/server_outbox.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;

// Must be the appid the server's QR page expects: the first refused case below shows that another
// one gets a 400.
const char* const kWeChatAppId = "wx5a1f0c3e9b7d2468";

// The helpers follow the sign-in step by step: qrQuery builds the address of the QR page, ticketOf
// reads the ticket out of that page, and confirm posts it with a name. codeFor does all three and
// takes the code from the redirect; post and loginWx then spend it on an account call. The
// confirmed name decides the identity, so the same name leads to the same account. A code works
// once, so tests fetch a new one for each call that needs a valid code.
class WeChatConnectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        ASSERT_TRUE(_server->reset());
    }

    // Built from the running server's address, because the port is not known beforehand. The QR
    // page compares redirect_uri with this address, so even an added query or user name is
    // refused.
    static QString returnPage() { return _server->baseUrl() + QStringLiteral("service/wechatauth.html"); }

    // The QR page's query with one field replaced (or left out when the
    // value is null).
    static QString qrQuery(const char* replaced = nullptr, const char* value = nullptr, bool drop = false) {
        QUrlQuery query;
        const QList<QPair<QString, QString>> fields = {{QStringLiteral("appid"), QString::fromLatin1(kWeChatAppId)},
                                                       {QStringLiteral("redirect_uri"), returnPage()},
                                                       {QStringLiteral("response_type"), QStringLiteral("code")},
                                                       {QStringLiteral("scope"), QStringLiteral("snsapi_login")},
                                                       {QStringLiteral("state"), QStringLiteral("S1")}};
        // The other fields keep their standard values, so a refusal can be put down to the one
        // that was changed. A name that is none of these five changes nothing and would get the
        // normal page.
        for (const auto& [name, standard] : fields) {
            if (replaced && name == QLatin1String(replaced)) {
                // Whether the field is left out depends on drop. With drop false an empty value is
                // still sent, which is how "an empty state" differs from "no state" in the cases
                // below.
                if (!drop) query.addQueryItem(name, QString::fromUtf8(value));
            } else {
                query.addQueryItem(name, standard);
            }
        }
        // Full encoding sends characters such as the '<' in "a<b>" as percent codes, so the server
        // sees them as part of the value.
        return QStringLiteral("connect/qrconnect?") + query.toString(QUrl::FullyEncoded);
    }
    static QString ticketOf(const TestServer::Reply& page) {
        // The pattern needs the name attribute directly before the value in the page's markup, and
        // a ticket of 32 lowercase hex digits. Without a match captured(1) is empty, which the
        // tests read as "no ticket on this page".
        static const QRegularExpression ticket(QStringLiteral("name=\"ticket\" value=\"([0-9a-f]{32})\""));
        return ticket.match(QString::fromUtf8(page.body)).captured(1);
    }
    static TestServer::Reply confirm(const QString& ticket, const QString& name) {
        // Both values are percent-encoded, so blanks, control characters and "../" reach the
        // server just as the test gave them. The form goes without signature headers, unlike the
        // account calls made by post.
        const QByteArray body = "ticket=" + QUrl::toPercentEncoding(ticket) + "&name=" + QUrl::toPercentEncoding(name);
        return _server->call("POST", QStringLiteral("connect/confirm"), body,
                             {{"Content-Type", "application/x-www-form-urlencoded"}});
    }
    // A code of the QR page for the name, as the return page receives it.
    static QString codeFor(const QString& name, const QString& state = QStringLiteral("S1")) {
        // The bytes of toUtf8() live until the end of this statement, long enough for qrQuery to
        // copy them; a pointer kept for later would dangle.
        const TestServer::Reply page = _server->call("GET", qrQuery("state", state.toUtf8().constData()));
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. If a step fails, the helper goes on and may return an empty code, so look at
        // the first failure reported.
        EXPECT_EQ(page.status, 200) << page.body.toStdString();
        const TestServer::Reply sent = confirm(ticketOf(page), name);
        // The redirect is not followed, so its Location can be read here.
        EXPECT_EQ(sent.status, 303) << sent.body.toStdString();
        const QUrl location(QString::fromLatin1(sent.header("Location")));
        // Without its query the target must equal the return page exactly; the state that comes
        // back must be the one sent with the QR page.
        EXPECT_EQ(location.adjusted(QUrl::RemoveQuery).toString(), returnPage());
        const QUrlQuery query(location);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("state")), state);
        return query.queryItemValue(QStringLiteral("code"));
    }
    static json post(const QString& path, const QList<QPair<QString, QString>>& fields, const QByteArray& token = {}) {
        QUrlQuery form;
        // Encoded before it is added, because QUrlQuery leaves a '+' as it is and a form reader
        // takes that for a space. An already encoded %2B passes through unchanged.
        for (const auto& [key, value] : fields) form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        // The path must have two parts, such as "account/loginwx", since both are signed; one
        // without a slash would have no parts[1].
        const QStringList parts = path.split(QLatin1Char('/'));
        auto headers = test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8());
        headers.append(qMakePair(QByteArray("devid"), QByteArray("device-1")));
        // The token stands for a login. Left empty, the header is not sent and the call is made as
        // no one.
        if (!token.isEmpty()) headers.append(qMakePair(QByteArray("utoken"), token));
        const auto reply = _server->call("POST", path, form.toString(QUrl::FullyEncoded).toUtf8(), headers);
        // A body that is not JSON becomes a discarded value. Looking up "ec" in it throws, so such
        // a body cannot slip through the EXPECT_NE checks against 200.
        return json::parse(reply.body.toStdString(), nullptr, false);
    }
    // webauth tells the server that the code comes from the web page. Any test that passes another
    // value expects a refusal.
    static json loginWx(const QString& code, const char* webAuth = "true") {
        return post(QStringLiteral("account/loginwx"), {{QStringLiteral("wxcode"), code}, {QStringLiteral("webauth"), QString::fromLatin1(webAuth)}});
    }

    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> WeChatConnectTest::_server;

TEST_F(WeChatConnectTest, TheQrPageChecksEveryFieldAndSendsCodesOnlyHome) {
    const std::string longState(129, 'a');
    // Picks a port that surely differs from the server's own: 1, or 2 should the server be on 1.
    // The address is only sent as a value, so nothing has to listen there.
    const std::string otherPort = QUrl(returnPage()).port() == 1 ? "http://127.0.0.1:2/service/wechatauth.html"
                                                                 : "http://127.0.0.1:1/service/wechatauth.html";
    const std::string withQuery = (returnPage() + QStringLiteral("?next=x")).toStdString();
    // returnPage() gives a new string at each call, so replace changes a temporary and the address
    // used elsewhere stays whole.
    const std::string withUser = returnPage().replace(QStringLiteral("http://"), QStringLiteral("http://me@")).toStdString();
    const std::string otherPath = returnPage().replace(QStringLiteral("wechatauth"), QStringLiteral("other")).toStdString();
    // The value is a std::string and not a pointer, so each case owns its text, including those
    // put together above from the server's address.
    const struct {
        const char* why;
        const char* field;
        std::string value;
        bool drop;
    } refused[] = {
        {"another application", "appid", "wx0000000000000000", false},
        {"no state", "state", "", true},
        {"an empty state", "state", "", false},
        {"a state with other characters", "state", "a<b>", false},
        {"a state too long", "state", longState, false},
        {"another grant", "response_type", "token", false},
        {"another scope", "scope", "snsapi_userinfo", false},
        {"another site", "redirect_uri", "https://evil.example/service/wechatauth.html", false},
        {"another port", "redirect_uri", otherPort, false},
        {"another page", "redirect_uri", otherPath, false},
        {"a return page with a query", "redirect_uri", withQuery, false},
        {"a return page with a user", "redirect_uri", withUser, false},
        {"no return page", "redirect_uri", "", true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        const TestServer::Reply page = _server->call("GET", qrQuery(c.field, c.value.c_str(), c.drop));
        EXPECT_EQ(page.status, 400);
        // A refused page must carry no ticket, or it could still be confirmed and lead to a code.
        EXPECT_TRUE(ticketOf(page).isEmpty());
    }
    // A field given twice, and a page asked for by another method.
    EXPECT_EQ(_server->call("GET", qrQuery() + QStringLiteral("&state=S2")).status, 400);
    // The query is the complete, valid one, so the 405 is for the method alone.
    EXPECT_EQ(_server->call("POST", qrQuery(), "x=1", {{"Content-Type", "application/x-www-form-urlencoded"}}).status, 405);

    const TestServer::Reply page = _server->call("GET", qrQuery());
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.header("Content-Type").startsWith("text/html"));
    // With default-src 'none' a browser loads nothing for the page except what another directive
    // of the policy allows.
    EXPECT_TRUE(page.header("Content-Security-Policy").contains("default-src 'none'"));
    EXPECT_FALSE(ticketOf(page).isEmpty());
    // The return page itself answers, and shows nothing it was sent.
    const TestServer::Reply back = _server->call("GET", QStringLiteral("service/wechatauth.html?code=<b>&state=S1"));
    EXPECT_EQ(back.status, 200);
    // The code was sent as markup, so finding it in the body would mean that the page repeats its
    // query unescaped.
    EXPECT_FALSE(back.body.contains("<b>"));
}

TEST_F(WeChatConnectTest, AConfirmationUsesItsPageOnceAndChecksTheName) {
    const TestServer::Reply page = _server->call("GET", qrQuery());
    const QString ticket = ticketOf(page);
    ASSERT_FALSE(ticket.isEmpty());
    // In turn: no name, blanks alone, 33 characters, a control character, and U+202E, which
    // reverses the direction of the text after it and so can make a name look like another.
    for (const QString& name : {QString(), QStringLiteral("   "), QString(33, QLatin1Char('n')), QStringLiteral("a\u0007b"),
                                QStringLiteral("a\u202Eb")}) {
        SCOPED_TRACE(name.toStdString());
        const TestServer::Reply refused = confirm(ticket, name);
        EXPECT_EQ(refused.status, 400);
        // The page comes again with its ticket, to be confirmed with a better name.
        EXPECT_EQ(ticketOf(refused), ticket);
        // No redirect means that no code was handed out for the refused name.
        EXPECT_TRUE(refused.header("Location").isEmpty());
    }
    // This ticket has the right form but was never given out; the one after it does not even have
    // the form. Both get the same 400.
    EXPECT_EQ(confirm(QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("Wei")).status, 400);
    EXPECT_EQ(confirm(QStringLiteral("../"), QStringLiteral("Wei")).status, 400);
    // Blanks around a name are accepted, though blanks alone are not. That this works after five
    // refusals shows that the refusals did not use up the ticket.
    const TestServer::Reply sent = confirm(ticket, QStringLiteral("  Wei  "));
    ASSERT_EQ(sent.status, 303);
    EXPECT_TRUE(sent.header("Location").startsWith(returnPage().toUtf8() + "?code="));
    // The page was used.
    EXPECT_EQ(confirm(ticket, QStringLiteral("Wei")).status, 400);
}

TEST_F(WeChatConnectTest, PagesAndCodesEndAfterFiveMinutesAndAreHeldInBounds) {
    ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArrayLiteral(R"({"ms":1773140400000})")).status, 200);
    // Left unconfirmed, while codeFor opens and confirms a page of its own. After the clock moves,
    // one of them tests the end of a page and the other the end of a code.
    const QString stale = ticketOf(_server->call("GET", qrQuery()));
    const QString code = codeFor(QStringLiteral("Wei"));
    // 1773140700000 - 1773140400000 = 300000 ms, exactly five minutes: reaching the limit is
    // enough to end both.
    ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArrayLiteral(R"({"ms":1773140700000})")).status, 200);
    EXPECT_EQ(confirm(stale, QStringLiteral("Wei")).status, 400);
    EXPECT_NE(loginWx(code)["ec"], 200);
    // At most 64 pages wait for their confirmation: the oldest goes first.
    const QString first = ticketOf(_server->call("GET", qrQuery()));
    QString last;
    // With the first page these make 65, one over the bound, so the first is dropped while the
    // newest can still be confirmed.
    for (int i = 0; i < 64; ++i) last = ticketOf(_server->call("GET", qrQuery()));
    EXPECT_EQ(confirm(first, QStringLiteral("Wei")).status, 400);
    EXPECT_EQ(confirm(last, QStringLiteral("Wei")).status, 303);
}

TEST_F(WeChatConnectTest, ACodeSignsInItsIdentityOnceAndRegistersItTheFirstTime) {
    const QString code = codeFor(QStringLiteral("Wei"));
    // Codes come only from the web page.
    EXPECT_NE(loginWx(code, "false")["ec"], 200);
    // Needs a new code, since the refused attempt above has used up the other one.
    const json first = loginWx(codeFor(QStringLiteral("Wei")));
    ASSERT_EQ(first["ec"], 200) << first.dump();
    const json user = first["data"]["user"];
    // The same number that the deletion calls below send as "pt".
    EXPECT_EQ(user["platform"], 7);
    EXPECT_EQ(user["name"], "Wei");
    EXPECT_TRUE(user["weixinid"].is_string());
    EXPECT_FALSE(first["data"]["token"].get<std::string>().empty());
    // The first code was refused above for its flag, and is spent; a spent
    // code signs in no one.
    EXPECT_NE(loginWx(code)["ec"], 200);
    // The same name is the same account; another name another one.
    const json again = loginWx(codeFor(QStringLiteral("Wei")));
    EXPECT_EQ(again["data"]["user"]["id"], user["id"]);
    const json other = loginWx(codeFor(QStringLiteral("Lin")));
    ASSERT_EQ(other["ec"], 200);
    EXPECT_NE(other["data"]["user"]["id"], user["id"]);
    // A code the server never handed out does not register anyone.
    EXPECT_NE(loginWx(QStringLiteral("made-up"))["ec"], 200);
}

TEST_F(WeChatConnectTest, BindingAndDeletionTakeACodeOfTheIdentity) {
    // The first sign-in registers the identity, so Wei and Lin both have accounts before the
    // binding is tried.
    const json wei = loginWx(codeFor(QStringLiteral("Wei")));
    ASSERT_EQ(wei["ec"], 200);
    const QString weiId = QString::fromStdString(wei["data"]["user"]["id"].get<std::string>());
    const json lin = loginWx(codeFor(QStringLiteral("Lin")));
    ASSERT_EQ(lin["ec"], 200);
    const QString linId = QString::fromStdString(lin["data"]["user"]["id"].get<std::string>());
    const QByteArray linToken = QByteArray::fromStdString(lin["data"]["token"].get<std::string>());

    // Wei's identity belongs to Wei: Lin cannot bind it.
    const json taken = post(QStringLiteral("account/bindwx"),
                            {{QStringLiteral("uid"), linId}, {QStringLiteral("wxcode"), codeFor(QStringLiteral("Wei"))},
                             {QStringLiteral("webauth"), QStringLiteral("true")}},
                            linToken);
    // Lin's uid and token are valid and the code is fresh, so what remains as the reason is the
    // identity's owner. The exact number is checked because a plain "not 200" would also pass for
    // a failed login.
    EXPECT_EQ(taken["ec"], 40006) << taken.dump();

    // Deletion needs a fresh code of the identity, for WeChat only.
    const QList<QPair<QString, QString>> qq = {{QStringLiteral("pt"), QStringLiteral("5")}, {QStringLiteral("ptuid"), QString()},
                                               {QStringLiteral("access_token"), codeFor(QStringLiteral("Wei"))},
                                               {QStringLiteral("webauth"), QStringLiteral("true")}};
    // The same kind of code that deletes the account below is refused when "pt" is 5 and not 7.
    EXPECT_NE(post(QStringLiteral("account/cancelthirdaccount"), qq)["ec"], 200);
    // Sends no token and an empty ptuid, so the code alone tells the server which account to
    // delete.
    const auto deletion = [](const QString& code) {
        return post(QStringLiteral("account/cancelthirdaccount"),
                    {{QStringLiteral("pt"), QStringLiteral("7")}, {QStringLiteral("ptuid"), QString()},
                     {QStringLiteral("access_token"), code}, {QStringLiteral("webauth"), QStringLiteral("true")}});
    };
    EXPECT_NE(deletion(QStringLiteral("made-up"))["ec"], 200);
    const json deleted = deletion(codeFor(QStringLiteral("Wei")));
    ASSERT_EQ(deleted["ec"], 200) << deleted.dump();
    // Gone: the identity's next sign-in is a new account.
    const json fresh = loginWx(codeFor(QStringLiteral("Wei")));
    ASSERT_EQ(fresh["ec"], 200);
    // A different id shows that the old account was really removed and not just opened again.
    EXPECT_NE(fresh["data"]["user"]["id"], wei["data"]["user"]["id"]);
    // This code is genuine, but its identity has no account. Deletion answers 404 here, where
    // loginwx would register one.
    EXPECT_EQ(deletion(codeFor(QStringLiteral("Nobody")))["ec"], 404);
}

TEST_F(WeChatConnectTest, AnAccountThatOnlyBoundTheIdentityIsNotDeletedByIt) {
    // A phone account, with WeChat bound to it.
    const QString phone = QStringLiteral("13800000077");
    ASSERT_EQ(post(QStringLiteral("account/getverifycode"), {{QStringLiteral("v"), phone}, {QStringLiteral("t"), QStringLiteral("1")}})["ec"], 200);
    // The whole registration travels as JSON text in the single field "v". The code is read from
    // the server's outbox, so the getverifycode call has to come first.
    const json registration = {{"name", "Ann"}, {"gender", "1"}, {"pwd", "0123456789abcdef0123456789abcdef"},
                               {"code", server_outbox::lastCodeFor(*_server, phone).toStdString()},
                               {"account", phone.toStdString()}, {"avatar", nullptr}};
    const json made = post(QStringLiteral("account/register"), {{QStringLiteral("v"), QString::fromStdString(registration.dump())}});
    ASSERT_EQ(made["ec"], 200) << made.dump();
    const QString uid = QString::fromStdString(made["data"]["user"]["id"].get<std::string>());
    const QByteArray token = QByteArray::fromStdString(made["data"]["token"].get<std::string>());
    // Fetches a new code at each call, so it can be used again for another identity. uid and token
    // are captured by reference and must outlive it.
    const auto bind = [&](const QString& name) {
        return post(QStringLiteral("account/bindwx"),
                    {{QStringLiteral("uid"), uid}, {QStringLiteral("wxcode"), codeFor(name)}, {QStringLiteral("webauth"), QStringLiteral("true")}},
                    token);
    };
    const json bound = bind(QStringLiteral("Ann"));
    ASSERT_EQ(bound["ec"], 200) << bound.dump();
    // An account made by WeChat sign-in has 7 here. Binding adds the identity but does not turn
    // the phone account into one of those, which is why the deletion below is refused.
    EXPECT_EQ(bound["data"]["user"]["platform"], 2);
    EXPECT_TRUE(bound["data"]["user"]["weixinid"].is_string());
    // The bound identity now opens the phone account; an identity that belonged to no account
    // would have been registered as a new one.
    EXPECT_EQ(loginWx(codeFor(QStringLiteral("Ann")))["data"]["user"]["id"], uid.toStdString());
    // Its WeChat cannot delete it: that takes its password.
    const json refused = post(QStringLiteral("account/cancelthirdaccount"),
                              {{QStringLiteral("pt"), QStringLiteral("7")}, {QStringLiteral("ptuid"), QString()},
                               {QStringLiteral("access_token"), codeFor(QStringLiteral("Ann"))},
                               {QStringLiteral("webauth"), QStringLiteral("true")}});
    EXPECT_NE(refused["ec"], 200);
    // The refusal alone could hide a deletion that happened anyway. Signing in and getting the
    // same id proves that the account and its binding are still there.
    EXPECT_EQ(loginWx(codeFor(QStringLiteral("Ann")))["data"]["user"]["id"], uid.toStdString());
    // Binding another identity frees the first.
    ASSERT_EQ(bind(QStringLiteral("Ann 2"))["ec"], 200);
    // The new identity leads to the same account, so the second binding replaced the first and did
    // not fail as taken.
    EXPECT_EQ(loginWx(codeFor(QStringLiteral("Ann 2")))["data"]["user"]["id"], uid.toStdString());
    // Ann belongs to no account any more, so this sign-in registers a new one with another id. It
    // has to come after the second binding, as before it the sign-in would still have opened the
    // phone account.
    EXPECT_NE(loginWx(codeFor(QStringLiteral("Ann")))["data"]["user"]["id"], uid.toStdString());
}

}  // namespace
