/*
 * Follows a request of the network frame from its fields to the parsed result: the form body, the
 * ordered headers, the signature, the reply envelope and the ways a request can fail. Most tests
 * post to StubServer, which runs on the test's own thread and records what arrives; the last group
 * posts to a separate TestServer that checks the signature itself. The fixture fixes the clock,
 * time zone, language, login state and account hooks, so headers and toasts can be compared as
 * exact values. post() runs the event loop until the coroutine ends, which is also what lets the
 * stub answer. Expected signatures are worked out here with md5(), apart from the code under test.
 */
#include "core/network/abs_request.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "bean/json_utils.h"
#include "core/functions/toast_sink.h"
#include "core/host_test_support.h"
#include "core/network/api_request_helper.h"
#include "core/network/common_request.h"
#include "core/network/parser/json_value_parser.h"
#include "core/network/parser/login_data_parser.h"
#include "core/network/request_sent_notice.h"
#include "core/network/security.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "support/test_server.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/device_utils.h"
#include "utils/login_session.h"

namespace {

// A one-connection-at-a-time HTTP stand-in: records each request and answers
// with the scripted status and body, or keeps silent.
class StubServer {
public:
    // One request as it came off the socket, with headers in the order and spelling they were sent
    // in.
    struct Recorded {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Names are compared without regard to case, and the first match wins. An absent header
        // and an empty one both give an empty array.
        QByteArray header(const char* name) const {
            for (const auto& h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
            return QByteArray();
        }
        bool hasHeader(const char* name) const {
            for (const auto& h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
            return false;
        }
    };

    // This and the fields below are read when a request is answered, so a test may change them
    // between requests.
    int status = 200;
    QByteArray body = R"({"ec":200,"em":"","data":{}})";
    // When false, the request is still recorded but the socket stays open without a byte, which
    // leaves the client to run into its time-out.
    bool answer = true;
    QByteArray extraHeaders;  // whole lines, each ending in "\r\n"
    std::vector<Recorded> requests;

    StubServer() {
        // No port is given, so the system picks a free one, and url() has to ask the server for
        // it.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                // A request can arrive in several pieces, so each socket has its own buffer, kept
                // alive by the lambda that holds it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    _consume(socket, *buffer);
                });
                // Without this a finished socket would stay with the server, its parent, until the
                // server is destroyed.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()); }

private:
    // Runs after every read with all bytes so far. It returns without a trace until the headers
    // and the whole body are there, then records the request once and answers it.
    void _consume(QTcpSocket* socket, QByteArray& buffer) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Recorded r;
        // Splitting at "\n" leaves a "\r" on each line, which the trimming below removes.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // For "POST /book/list HTTP/1.1" the parts are the method, the path and the version.
        // value() gives an empty array for a missing part where at() would assert.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        // Stays 0 without a Content-Length header, and the request then counts as complete at the
        // blank line.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            r.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the length of the "\r\n\r\n" found at end. With end at 100 and a length of 20,
        // the request is complete at 124 bytes.
        if (buffer.size() < end + 4 + length) return;
        r.body = buffer.mid(end + 4, length);
        // Emptied so that a later read on this socket does not record the same request again.
        buffer.clear();
        // Recorded before the check of answer, so tests with a silent server can still count what
        // reached it.
        requests.push_back(r);
        if (!answer) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" + extraHeaders;
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        socket->write(out);
        // The socket closes only after the pending bytes are written, so the answer is not cut
        // short.
        socket->disconnectFromHost();
    }

    QTcpServer _server;
};

class FakeSession : public LoginSession {
public:
    bool isLoggedIn() const override { return true; }
    // The fixed id that the tests expect in the "fr" field.
    QString loginUserId() const override { return QStringLiteral("777000111"); }
};

// Gives the JSON it reads back as text, from data[key] when it has a key.
class EchoReplyParser : public ReplyParser {
public:
    explicit EchoReplyParser(QString key = QString()) {
        // With an empty key dataKey is left as the base class set it, so selectData() is not
        // pointed at a key named "".
        if (!key.isEmpty()) dataKey = std::move(key);
    }
    ParsedReply parseReply(const nlohmann::ordered_json& data) override {
        // The result is wrapped as an optional text inside std::any, and the tests get it back
        // with dataAs<QString>(). The second member is the error, none here.
        return ParsedReply{std::any(std::optional<QString>(QString::fromStdString(selectData(data).dump()))), std::nullopt};
    }
};

// Gives none for every reply, or fails to read it.
class NoneParser : public ReplyParser {
public:
    explicit NoneParser(bool fail) : _fail(fail) {}
    ParsedReply parseReply(const nlohmann::ordered_json&) override {
        // An empty optional means there was nothing to give, which is a success. Only a filled
        // error makes the reply unreadable.
        ParsedReply reply{std::any(std::optional<QString>()), std::nullopt};
        if (_fail) reply.error = QStringLiteral("the list is not a list");
        return reply;
    }

private:
    bool _fail;
};

// Hashes the UTF-8 bytes and gives lower-case hex; the expected ids and tokens are built with it.
QString md5(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// 2026-03-03 10:00 in Shanghai: no peak period.
constexpr qint64 kQuietMs = 1772503200000;
// 2026-12-10 21:00 in Shanghai: a peak period evening.
constexpr qint64 kPeakMs = 1796907600000;

class RequestFrameTest : public HostConfigTest {
protected:
    void SetUp() override {
        HostConfigTest::SetUp();
        // The stub has been listening since the fixture was constructed, so its port is known by
        // now.
        qputenv("ZELTO_API_HOST", _server.url().toUtf8());
        // Reads _nowMs at each call, so a test moves the clock by assigning the member.
        zelto::clock::setForTests([this] { return _nowMs; });
        app_helper::resetForTests();
        // Fixes the language, on which the English toast texts and the Clang and CRegion headers
        // rest.
        DeviceUtils::setAppLocaleSource([] { return AppLocale(QStringLiteral("en"), QStringLiteral("US")); });
        ToastSink::install(&_toasts);
        // The first hook gives the login token, or none while logged out; the second only counts
        // how often the frame asks for a logout.
        AbsRequest::setAccountHooks({[this]() -> std::optional<QString> {
                                         if (!_loggedIn) return std::nullopt;
                                         return QStringLiteral("utok-Secret-42");
                                     },
                                     [this] { ++_logouts; }});
    }

    // The hooks and the clock capture this fixture, and the session and toast sink are members
    // installed by pointer, so all are taken out before the fixture goes. The base class is torn
    // down last, as it was set up first.
    void TearDown() override {
        logIn(false);
        AbsRequest::setAccountHooks({});
        ToastSink::install(nullptr);
        DeviceUtils::setAppLocaleSource({});
        app_helper::resetForTests();
        zelto::clock::setForTests({});
        // Lets a test override the signing values and leave them so, without spoiling the
        // signatures of the next test.
        SigningSettings::reset();
        HostConfigTest::TearDown();
    }

    // Switches the token hook and the session together. With only one of them changed, the "fr"
    // field and the utoken header would disagree.
    void logIn(bool on) {
        _loggedIn = on;
        LoginSession::install(on ? &_session : nullptr);
    }

    // Without a time-out the request goes through the shared client; with one it gets a client of
    // its own.
    APIResult post(const AbsRequest& request, std::optional<int> timeOutInSec = std::nullopt) {
        return QCoro::waitFor(request.post(timeOutInSec));
    }

    static CommonRequest bookList() {
        CommonRequest request;
        request.path(QStringLiteral("book"), QStringLiteral("list"));
        return request;
    }

    // Shanghai is eight hours ahead of UTC, which gives the 28800 seconds in the timezoneoffset
    // header.
    ScopedTimeZone _tz{"Asia/Shanghai"};
    StubServer _server;
    RecordingToastSink _toasts;
    FakeSession _session;
    qint64 _nowMs = kQuietMs;
    bool _loggedIn = false;
    int _logouts = 0;
};

TEST_F(RequestFrameTest, FieldsKeepTheFirstValueAndTheirTextForms) {
    // _loggedIn is false in this test, so this is an integer field without a value, which must be
    // left out.
    const std::optional<qint64> noNumber = _loggedIn ? std::optional<qint64>(1) : std::nullopt;
    CommonRequest request;
    // The second type() is dropped because "t" is already there. A field with an empty name or no
    // value is left out too, while an empty text is a value and stays.
    request.path(QStringLiteral("bill"), QStringLiteral("add"))
        .type(1)
        .type(2)
        .param(QString(), QStringLiteral("lost"))
        .param(QStringLiteral("none"), std::optional<QString>())
        .param(QStringLiteral("noint"), noNumber)
        .userId(QStringLiteral("42"))
        .bookId(qint64(1234567890123456789))
        .value(true)
        .dataId(false)
        .pageIndex(3)
        .param(QStringLiteral("whole"), 12.0)
        .param(QStringLiteral("half"), 0.5)
        .param(QStringLiteral("neg"), -0.1)
        .param(QStringLiteral("txt"), "a b&c=d+中")
        .param(QStringLiteral("empty"), QString(""))
        .header(3600)
        .header(7200);

    EXPECT_EQ(request.getPath(), QStringLiteral("bill/add"));
    // The order is that of the calls. Whole doubles keep their ".0", booleans are spelled out, and
    // the 19-digit id shows that integers do not pass through a double.
    const AbsRequest::Fields expected = {
        {"t", "1"},          {"uid", "42"},      {"bookid", "1234567890123456789"}, {"v", "true"},
        {"did", "false"},    {"page", "3"},      {"whole", "12.0"},                 {"half", "0.5"},
        {"neg", "-0.1"},     {"txt", "a b&c=d+中"}, {"empty", ""},
    };
    EXPECT_EQ(request.params(), expected);
    // A space becomes %20 and not "+", a real "+" becomes %2B, and the Chinese character becomes
    // its three UTF-8 bytes.
    EXPECT_EQ(request._formBody(),
              QByteArray("t=1&uid=42&bookid=1234567890123456789&v=true&did=false&page=3&whole=12.0&half=0.5&"
                         "neg=-0.1&txt=a%20b%26c%3Dd%2B%E4%B8%AD&empty="));
    // header() follows the same rule as the fields: 3600 was first, so 7200 is ignored.
    EXPECT_EQ(request.headers(), (AbsRequest::Fields{{"timezoneoffset", "3600"}}));
}

TEST_F(RequestFrameTest, FrIsAddedOnlyWhenLoggedInAndNeverReplacesTheCallersField) {
    CommonRequest loggedOut = bookList();
    loggedOut._beforeRequest();
    EXPECT_TRUE(loggedOut.params().isEmpty());

    logIn(true);
    CommonRequest loggedIn = bookList();
    loggedIn._beforeRequest();
    EXPECT_EQ(loggedIn.params(), (AbsRequest::Fields{{"fr", "777000111"}}));

    CommonRequest own = bookList();
    // The caller's "fr" stays alone, although a user is logged in and has an id to offer.
    own.param(QStringLiteral("fr"), QStringLiteral("mine"));
    own._beforeRequest();
    EXPECT_EQ(own.params(), (AbsRequest::Fields{{"fr", "mine"}}));
}

// One login state and locale, with the language and country codes the headers should carry for it.
struct HeaderCase {
    const char* name;
    bool loggedIn;
    AppLocale locale;
    const char* clang;
    const char* region;  // nullptr: no CRegion header
};

TEST_F(RequestFrameTest, HeadersInTheirOrderWithTheSignatureRecomputed) {
    // The last row shows outdated codes sent in their current form: iw becomes he, and BU becomes
    // MM.
    const std::vector<HeaderCase> cases = {
        {"logged out, country", false, AppLocale(QStringLiteral("zh"), QStringLiteral("CN")), "zh", "CN"},
        {"logged in, country", true, AppLocale(QStringLiteral("en"), QStringLiteral("US")), "en", "US"},
        {"no country", true, AppLocale(QStringLiteral("en")), "en", nullptr},
        {"renamed codes", false, AppLocale(QStringLiteral("iw"), QStringLiteral("BU")), "he", "MM"},
    };
    // The system's name depends on the machine, so it is computed. The second argument lists the
    // characters that stay unescaped.
    const QString osvs = QString::fromLatin1(QUrl::toPercentEncoding(QSysInfo::prettyProductName(), "!~*'()"));
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        logIn(c.loggedIn);
        // The locale is copied into the lambda because the source stays installed after this row's
        // turn.
        DeviceUtils::setAppLocaleSource([locale = c.locale] { return locale; });
        CommonRequest request = bookList();

        // Written out here, apart from the frame's own code.
        const QString reqid = md5(QStringLiteral("com.dorviktech.zelto.fltwin") +
                                  QString::number(kQuietMs + 1345 + 53819264) + "book" + "list" +
                                  "zt7Qm2vXa9LkP4wRs6Nd");
        // The token builds on the request id: the inner digest stands between the controller and
        // the action. A change in any part of the id therefore changes the token too.
        const QString tok = md5(reqid + "6042917" + "book" + md5(reqid + "hR3kW8pZy5TqLc") + "list");

        // Fields is an ordered list of pairs, so the comparison below checks the order of the
        // headers as well as their values.
        AbsRequest::Fields expected = {
            {"Accept", "application/json"}, {"VS", "1345"},      {"VSN", "4.2.2"},
            {"os", "7"},                    {"devid", Configs::getDeviceID()},
            {"osvs", osvs},                 {"Pkg", "com.dorviktech.zelto.fltwin"},
            {"Devbrand", "Windows"},        {"Devname", "Windows"}, {"Mk", "fltwin"},
            {"Ctrl", "book"},               {"Act", "list"},     {"Reqidv2", reqid},
            {"Tok", tok},                   {"Clang", c.clang},
        };
        // CRegion and utoken come between Clang and timezoneoffset, so they must be appended
        // before the last header.
        if (c.region) expected.append(QPair<QString, QString>("CRegion", c.region));
        if (c.loggedIn) expected.append(QPair<QString, QString>("utoken", "utok-Secret-42"));
        expected.append(QPair<QString, QString>("timezoneoffset", "28800"));
        EXPECT_EQ(request._buildHeader(kQuietMs), expected);
    }

    // The request's own header replaces the frame's value in its place.
    CommonRequest budget = bookList();
    budget.header(-18000);
    // -18000 seconds is five hours behind UTC. Being still the last entry, the value took the
    // place of the frame's 28800.
    const AbsRequest::Fields headers = budget._buildHeader(kQuietMs);
    EXPECT_EQ(headers.last(), (QPair<QString, QString>("timezoneoffset", "-18000")));
}

TEST_F(RequestFrameTest, SigningFollowsTheConfiguredValues) {
    // Each of the four values differs from its default, so a value that was still fixed in the
    // code would show as a wrong digest.
    SigningSettings values;
    values.reqidNumber = 11111111;
    values.reqidText = QStringLiteral("abcdefghijklmnopqrst");
    values.digestText = QStringLiteral("ABCDEFGHIJKLMN");
    values.tokenDigits = QStringLiteral("7654321");
    SigningSettings::override(values);
    const QString reqid = Security::buildRequestId(QStringLiteral("p"), 1000, 5, QStringLiteral("c"), QStringLiteral("a"));
    // The number is 1000 + 5 + 11111111 = 11112116, set between the package "p" and the controller
    // and action "c" and "a".
    EXPECT_EQ(reqid, md5(QStringLiteral("p11112116caabcdefghijklmnopqrst")));
    EXPECT_EQ(Security::buildRequestToken(reqid, QStringLiteral("c"), QStringLiteral("a")),
              md5(reqid + "7654321c" + md5(reqid + "ABCDEFGHIJKLMN") + "a"));
}

TEST_F(RequestFrameTest, PostSendsASignedFormAndKeepsSecretsOutOfTheLog) {
    logIn(true);
    // Capturing starts before the post, so that the lines about the request itself are among those
    // searched below.
    logger::captureForTests(true);
    // The reply carries a token of its own, to check that secrets received are kept out of the log
    // like those sent.
    _server.body = R"({"ec":200,"em":"","data":{"user":{"id":1},"token":"srv-token-9"}})";
    CommonRequest request;
    request.path(QStringLiteral("account"), QStringLiteral("login"))
        .param(QStringLiteral("email"), QStringLiteral("a@b.c"))
        .param(QStringLiteral("pwd"), QStringLiteral("5f933566e6a228758725650790720349"));
    const APIResult result = post(request);
    EXPECT_EQ(result.ec, 200);

    ASSERT_EQ(_server.requests.size(), 1u);
    const StubServer::Recorded& sent = _server.requests.front();
    EXPECT_EQ(sent.method, QByteArray("POST"));
    EXPECT_EQ(sent.path, QByteArray("/account/login"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // "fr" is added after the caller's fields. The "@" is escaped, while the "." stays as it is.
    EXPECT_EQ(sent.body, QByteArray("email=a%40b.c&pwd=5f933566e6a228758725650790720349&fr=777000111"));
    EXPECT_EQ(sent.header("utoken"), QByteArray("utok-Secret-42"));
    // The id is taken from what was sent, and the token below is then recomputed from it.
    const QString reqid = QString::fromLatin1(sent.header("Reqidv2"));
    EXPECT_EQ(reqid, md5(QStringLiteral("com.dorviktech.zelto.fltwin") + QString::number(kQuietMs + 1345 + 53819264) +
                         "account" + "login" + "zt7Qm2vXa9LkP4wRs6Nd"));
    EXPECT_EQ(QString::fromLatin1(sent.header("Tok")),
              md5(reqid + "6042917" + "account" + md5(reqid + "hR3kW8pZy5TqLc") + "login"));

    const QStringList lines = logger::capturedLines();
    const QString all = lines.join(QLatin1Char('\n'));
    // These two checks show that the request was logged at all; without them an empty log would
    // pass the search for secrets.
    EXPECT_TRUE(all.contains(QLatin1String("post-params:param=")));
    EXPECT_TRUE(all.contains(QLatin1String("POST request: url=account/login  baseUrl=")));
    for (const QString& secret : {QStringLiteral("5f933566e6a228758725650790720349"), QStringLiteral("utok-Secret-42"),
                                  QStringLiteral("srv-token-9"), reqid, QString::fromLatin1(sent.header("Tok")),
                                  QStringLiteral("zt7Qm2vXa9LkP4wRs6Nd"), QStringLiteral("hR3kW8pZy5TqLc")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
}

// The logged fields are encoded one by one before masking: a secret that
// holds "&" or "=" is hidden whole.
TEST_F(RequestFrameTest, ASecretHoldingSeparatorsIsMaskedWhole) {
    logger::captureForTests(true);
    CommonRequest request;
    request.path(QStringLiteral("account"), QStringLiteral("login"))
        .param(QStringLiteral("pwd"), QStringLiteral("abc&def=ghi"))
        .param(QStringLiteral("x_token"), QStringLiteral("t&u"))
        .param(QStringLiteral("name"), QStringLiteral("a&b"));
    post(request);
    const QStringList lines = logger::capturedLines().filter(QStringLiteral("post-params:"));
    ASSERT_EQ(lines.size(), 1);
    // The password is encoded to abc%26def%3Dghi before it is masked. Masking the raw text up to
    // the next "&" would have left "def=ghi" in the line.
    EXPECT_EQ(lines[0], QStringLiteral("[D] post-params:param=pwd=***&x_token=***&name=a%26b"));
}

// One reply with everything it should cause: the result's code and message, the toasts, the
// logouts and the calls of the handler.
struct EnvelopeCase {
    const char* name;
    const char* body;
    bool silent;
    bool withHandler;  // buildOnRequestErrorWithExtraMsg(40005, ...)
    int ec;
    std::optional<QString> em;
    QStringList toasts;
    int logouts;
    QStringList handled;  // what the handler received
    // True when the result should hold an empty JSON object as its data and no json, as for every
    // error row.
    bool emptyMapData;
};

TEST_F(RequestFrameTest, ReplyEnvelope) {
    const QString retry = QStringLiteral("Request failed, please try again later");
    // The message is itself JSON in a text. With ec 8888 the frame reads the code and msg inside
    // it, and 40005 is a code that logs the user out.
    const char* logoutReply = R"({"ec":8888,"em":"{\"code\":40005,\"msg\":\"Signed in elsewhere\"}"})";
    // Being silent hides ordinary messages but not the logout one. A handler that takes the inner
    // code stops both the toast and the logout; one that does not know the code leaves the toast
    // to show the inner msg, here "Bad file", and not the raw JSON.
    const std::vector<EnvelopeCase> cases = {
        {"success with message", R"({"ec":200,"em":"Saved","data":{"a":1}})", false, false, 200, "Saved", {"Saved"}, 0,
         {}, false},
        {"success with message, silent", R"({"ec":200,"em":"Saved","data":{"a":1}})", true, false, 200, "Saved", {}, 0,
         {}, false},
        {"success without message", R"({"ec":200,"em":"","data":{"a":1}})", false, false, 200, "", {}, 0, {}, false},
        {"error with empty message", R"({"ec":500,"em":""})", false, false, 500, retry, {retry}, 0, {}, true},
        {"error without message, silent", R"({"ec":500})", true, false, 500, retry, {}, 0, {}, true},
        {"error with message", R"({"ec":403,"em":"No access"})", false, false, 403, "No access", {"No access"}, 0, {},
         true},
        {"logout code, silent", logoutReply, true, false, 8888,
         R"({"code":40005,"msg":"Signed in elsewhere"})", {"Signed in elsewhere"}, 1, {}, true},
        {"logout code taken by a handler", logoutReply, false, true, 8888,
         R"({"code":40005,"msg":"Signed in elsewhere"})", {}, 0, {"Signed in elsewhere"}, true},
        {"other inner code, handler passes", R"({"ec":8888,"em":"{\"code\":8001,\"msg\":\"Bad file\"}"})", false,
         true, 8888, R"({"code":8001,"msg":"Bad file"})", {"Bad file"}, 0, {}, true},
    };
    for (const EnvelopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The toasts and the logout count belong to the fixture and would add up over the rows;
        // handled is new in each row.
        _toasts.texts.clear();
        _logouts = 0;
        _server.body = c.body;
        QStringList handled;
        CommonRequest request = bookList();
        request.silent = c.silent;
        request.parser = std::make_shared<EchoReplyParser>();
        if (c.withHandler)
            request.errorHandler = ApiRequestHelper::buildOnRequestErrorWithExtraMsg(
                40005, [&handled](std::optional<QString> msg) { handled.append(msg.value_or("none")); });
        const APIResult result = post(request);
        EXPECT_EQ(result.ec, c.ec);
        EXPECT_EQ(result.em, c.em);
        EXPECT_EQ(_toasts.texts, c.toasts);
        EXPECT_EQ(_logouts, c.logouts);
        EXPECT_EQ(handled, c.handled);
        if (c.ec == 200) {
            ASSERT_TRUE(result.json.has_value());
            // json is the content of "data", not the whole envelope, and the parser was given the
            // same object.
            EXPECT_EQ(result.json->dump(), R"({"a":1})");
            ASSERT_NE(result.dataAs<QString>(), nullptr);
            EXPECT_EQ(*result.dataAs<QString>(), QStringLiteral(R"({"a":1})"));
        }
        // A reply that was read but reports an error still gives "{}", so a caller looking for an
        // object finds one. Failures of the transport, tested below, give no data at all.
        if (c.emptyMapData) {
            EXPECT_FALSE(result.json.has_value());
            ASSERT_NE(result.dataAs<nlohmann::ordered_json>(), nullptr);
            EXPECT_EQ(result.dataAs<nlohmann::ordered_json>()->dump(), "{}");
        }
    }
}

TEST_F(RequestFrameTest, UnreadableRepliesEndAsTransportFailures) {
    // 18446744073709551816 is 2^64 + 200, the same trap one size up. A real 200.0 is refused even
    // though it equals 200, and so is the text "200".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"body is not JSON", "<html>oops</html>"},
        {"inner message is not JSON", R"({"ec":8888,"em":"not json"})"},
        {"reply is not an object", "[1,2]"},
        {"ec is not an integer", R"({"ec":"200","em":""})"},
        // 4294967496 is 2^32 + 200: it must not wrap round to success.
        {"ec beyond the int range", R"({"ec":4294967496,"em":""})"},
        {"ec below the int range", R"({"ec":-2147483849,"em":""})"},
        {"ec beyond 64 bits", R"({"ec":18446744073709551816,"em":""})"},
        {"ec as a real", R"({"ec":200.0,"em":""})"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        _toasts.texts.clear();
        _server.body = body;
        CommonRequest request = bookList();
        // These toasts appear in spite of silent: it covers a refused connection and the messages
        // in an envelope, but not a reply that cannot be read.
        request.silent = true;
        const APIResult result = post(request);
        EXPECT_EQ(result.ec, -1);
        // No message and no data, unlike an error that the server reported in a readable envelope.
        EXPECT_FALSE(result.em.has_value());
        EXPECT_FALSE(result.data.has_value());
        ASSERT_EQ(_toasts.texts.size(), 1);
        EXPECT_TRUE(_toasts.texts.front().startsWith(QLatin1String("Request failed: "))) << _toasts.texts.front().toStdString();
        EXPECT_EQ(_logouts, 0);
    }
}

TEST_F(RequestFrameTest, TheLargestResultCodesStillRead) {
    // The two ends of the int range must be let through unchanged. The lower one is written as a
    // subtraction because 2147483648 by itself does not fit an int.
    for (const auto& [body, ec] : std::vector<std::pair<const char*, int>>{
             {R"({"ec":2147483647,"em":"x"})", 2147483647}, {R"({"ec":-2147483648,"em":"x"})", -2147483647 - 1}}) {
        SCOPED_TRACE(body);
        _server.body = body;
        CommonRequest request = bookList();
        request.silent = true;
        EXPECT_EQ(post(request).ec, ec);
    }
}

// The JSON library's own error texts quote what it was reading; for an
// account reply that is the login token.
TEST_F(RequestFrameTest, AMalformedAccountReplyLeavesNoTokenInTheLogOrAToast) {
    // The three bodies break at different points: a text that does not end, a raw control
    // character that JSON forbids inside a text, and a number beyond the range of a double, about
    // 1.8e308.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"unterminated text", R"({"ec":200,"em":"","data":{"token":"utok-leak-77})"},
        {"control character in the token", "{\"ec\":200,\"em\":\"\",\"data\":{\"token\":\"utok-leak-77\x01\"}}"},
        {"token beside a number out of range", R"({"ec":200,"em":"","data":{"token":"utok-leak-77","user":1e400}})"},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        _toasts.texts.clear();
        logger::captureForTests(true);
        _server.body = body;
        CommonRequest request;
        request.path(QStringLiteral("account"), QStringLiteral("login"));
        request.parser = std::make_shared<LoginDataParser>();
        const APIResult result = post(request);
        EXPECT_EQ(result.ec, -1);
        ASSERT_EQ(_toasts.texts.size(), 1);
        // The reason after "Request failed: " is the frame's own wording, so it cannot quote the
        // reply.
        EXPECT_TRUE(_toasts.texts.front().startsWith(QLatin1String("Request failed: the reply is ")))
            << _toasts.texts.front().toStdString();
        const QString log = logger::capturedLines().join(QLatin1Char('\n'));
        // The failure must still be found in the log by its path; a log left empty would pass the
        // next check for the wrong reason.
        EXPECT_TRUE(log.contains(QLatin1String("request account/login failed"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QLatin1String("utok-leak"))) << log.toStdString();
        EXPECT_FALSE(_toasts.texts.front().contains(QLatin1String("utok-leak")));
    }
}

TEST_F(RequestFrameTest, ParserReadsUnderItsDataKeyWhenPresent) {
    // With the key "user", the first body gives only the inner object. The second has no such key
    // and the third is a list, so in both the whole "data" goes to the parser.
    const std::vector<std::pair<const char*, QString>> cases = {
        {R"({"ec":200,"data":{"user":{"id":1},"other":2}})", R"({"id":1})"},
        {R"({"ec":200,"data":{"id":2}})", R"({"id":2})"},
        {R"({"ec":200,"data":[3]})", "[3]"},
    };
    for (const auto& [body, parsed] : cases) {
        SCOPED_TRACE(body);
        _server.body = body;
        CommonRequest request = bookList();
        request.parser = std::make_shared<EchoReplyParser>(QStringLiteral("user"));
        const APIResult result = post(request);
        ASSERT_EQ(result.ec, 200);
        ASSERT_NE(result.dataAs<QString>(), nullptr);
        EXPECT_EQ(*result.dataAs<QString>(), parsed);
    }
    // A parser that gives none leaves no result; one that cannot read the
    // reply ends the request as an unreadable reply.
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        _toasts.texts.clear();
        CommonRequest request = bookList();
        request.parser = std::make_shared<NoneParser>(fail);
        const APIResult result = post(request);
        EXPECT_EQ(result.ec, fail ? -1 : 200);
        // There is no text in either case, so ec is what tells "nothing there" from "could not be
        // read".
        EXPECT_EQ(result.dataAs<QString>(), nullptr);
        const QStringList toasts = fail ? QStringList{QStringLiteral("Request failed: the list is not a list")} : QStringList();
        EXPECT_EQ(_toasts.texts, toasts);
    }
    // Without a parser there is no result, only the "data" object.
    _server.body = R"({"ec":200,"data":{"id":2}})";
    const APIResult plain = post(bookList());
    EXPECT_FALSE(plain.data.has_value());
    EXPECT_EQ(plain.json->dump(), R"({"id":2})");
}

TEST_F(RequestFrameTest, BadStatusGivesTheCommonTextWithNullType) {
    for (int status : {502, 404, 302}) {
        SCOPED_TRACE(status);
        _toasts.texts.clear();
        // Cleared per status, since the count below must be that of this request alone.
        _server.requests.clear();
        _server.status = status;
        // The body claims success, so the -1 can only come from the HTTP status.
        _server.body = R"({"ec":200,"em":"","data":{}})";
        // A redirect is not followed.
        _server.extraHeaders = "Location: " + _server.url().toUtf8() + "elsewhere\r\n";
        CommonRequest request = bookList();
        request.silent = true;
        const APIResult result = post(request);
        EXPECT_EQ(result.ec, -1);
        // Shown although the request is silent, like the toast for an unreadable reply.
        EXPECT_EQ(_toasts.texts, QStringList{QStringLiteral("Request failed: (type=null)")});
        EXPECT_EQ(_server.requests.size(), 1u);
    }
}

TEST_F(RequestFrameTest, SlowServerTimesOutOnAPerCallClient) {
    _server.answer = false;
    QElapsedTimer elapsed;
    elapsed.start();
    const APIResult result = post(bookList(), 1);
    // The call's own second ended it, not the default time-out.
    EXPECT_LT(elapsed.elapsed(), AbsRequest::kDefaultTimeOutInSec * 1000);
    EXPECT_EQ(result.ec, -1);
    EXPECT_EQ(_toasts.texts,
              QStringList{QStringLiteral("Request failed: Connection timed out(type=receiveTimeout)")});
    // The request did arrive, so the time ran out while waiting for the answer, as the type in the
    // toast says.
    ASSERT_EQ(_server.requests.size(), 1u);
    // The per-call client is not kept, and the shared one was not made.
    EXPECT_FALSE(SharedHttpClient::exists());
}

TEST_F(RequestFrameTest, ARequestCountsAsInFlightUntilItEnds) {
    _server.answer = false;
    EXPECT_EQ(AbsRequest::requestsInFlight(), 0);
    // A QCoro task starts at once and runs to its first suspension, so the request counts before
    // the event loop has turned.
    QCoro::Task<APIResult> pending = bookList().post(1);
    EXPECT_EQ(AbsRequest::requestsInFlight(), 1);
    // The task can only be moved. Waiting on it lets the one-second time-out pass, after which the
    // count must fall back even though the request failed.
    const APIResult result = QCoro::waitFor(std::move(pending));
    EXPECT_EQ(result.ec, -1);
    EXPECT_EQ(AbsRequest::requestsInFlight(), 0);
}

TEST_F(RequestFrameTest, TimeOutDuringAPeakPeriodShowsNothing) {
    // The only difference from the time-out test above is the clock, so the missing toast is due
    // to the hour.
    _nowMs = kPeakMs;
    _server.answer = false;
    const APIResult result = post(bookList(), 1);
    EXPECT_EQ(result.ec, -1);
    EXPECT_TRUE(_toasts.texts.isEmpty());
}

TEST_F(RequestFrameTest, PerCallAndSharedClientsReachTheCurrentHost) {
    // The two posts are told apart by exists(): after a call with its own time-out there is still
    // no shared client, and the first call without one creates it.
    const APIResult own = post(bookList(), 5);
    EXPECT_EQ(own.ec, 200);
    EXPECT_FALSE(SharedHttpClient::exists());
    const APIResult shared = post(bookList());
    EXPECT_EQ(shared.ec, 200);
    EXPECT_TRUE(SharedHttpClient::exists());
    EXPECT_EQ(_server.requests.size(), 2u);
}

TEST_F(RequestFrameTest, RefusedConnectionToastsUnlessSilent) {
    // Listening for a moment yields a port that was free. The server closes at the end of the
    // block, so a connection to that port is refused.
    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    // Replaces the stub's address that SetUp() put there; the host takes effect for the requests
    // that follow.
    qputenv("ZELTO_API_HOST", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        _toasts.texts.clear();
        CommonRequest request = bookList();
        request.silent = silent;
        const APIResult result = post(request, 2);
        EXPECT_EQ(result.ec, -1);
        // Here silent does hide the toast, unlike with a bad status, a time-out or an unreadable
        // reply.
        const QStringList expected =
            silent ? QStringList() : QStringList{QStringLiteral("Request failed, please ensure the network connection is normal")};
        EXPECT_EQ(_toasts.texts, expected);
    }
}

// A request that tells when it has gone out sends the same form, and tells
// it also when it never could go out: a caller waiting for it goes on.
TEST_F(RequestFrameTest, ASentNoticeIsMarkedOnceTheFormLeavesOrTheRequestFails) {
    _server.body = R"({"ec":200,"em":"","data":null})";
    CommonRequest plain = bookList();
    plain.param(QStringLiteral("name"), QStringLiteral("a&b=c d"));
    // Copied before either one is posted, so both start from the same fields and any difference in
    // the bytes sent would come from the notice.
    CommonRequest noticed = plain;
    noticed.sentNotice = std::make_shared<RequestSentNotice>();
    EXPECT_EQ(post(plain).ec, 200);
    // Started but not awaited, because the next line has to wait for the notice while the request
    // is still running.
    QCoro::Task<APIResult> running = noticed.post();
    QCoro::waitFor(RequestSentNotice::waitFor(noticed.sentNotice));
    EXPECT_TRUE(noticed.sentNotice->isDone());
    EXPECT_EQ(QCoro::waitFor(std::move(running)).ec, 200);
    ASSERT_EQ(_server.requests.size(), 2u);
    // With a notice the form must stay the same to the server: same bytes, same type and the same
    // announced length.
    EXPECT_EQ(_server.requests[1].body, _server.requests[0].body);
    EXPECT_EQ(_server.requests[1].header("Content-Type"), _server.requests[0].header("Content-Type"));
    EXPECT_EQ(_server.requests[1].header("Content-Length"), _server.requests[0].header("Content-Length"));

    quint16 port = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    qputenv("ZELTO_API_HOST", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    CommonRequest refused = bookList();
    refused.silent = true;
    refused.sentNotice = std::make_shared<RequestSentNotice>();
    QCoro::Task<APIResult> failing = refused.post();
    // The connection is refused, so the form does not leave. If the failure did not mark the
    // notice, this wait would not return.
    QCoro::waitFor(RequestSentNotice::waitFor(refused.sentNotice));
    EXPECT_EQ(QCoro::waitFor(std::move(failing)).ec, -1);
}

TEST(ApiRequestHelperTest, InnerCodeHandlers) {
    QStringList calls;
    // The first pair with a matching code decides. 8001 stands first without a function, so it is
    // taken and nothing is called; the later pair for 8001 is not reached.
    const auto handler = ApiRequestHelper::buildOnRequestErrorMultiple(
        {{40006, [&calls](std::optional<QString> m) { calls.append("a:" + m.value_or("none")); }},
         {8001, {}},
         {8001, [&calls](std::optional<QString> m) { calls.append("b:" + m.value_or("none")); }}});
    logger::captureForTests(true);
    // The inner code would match, but it is looked at only when the outer ec is 8888.
    EXPECT_EQ(handler(500, QStringLiteral(R"({"code":40006,"msg":"x"})")), false);
    EXPECT_EQ(handler(8888, QStringLiteral(R"({"code":40006,"msg":"bound"})")), true);
    EXPECT_EQ(handler(8888, QStringLiteral(R"({"code":8001,"msg":"file"})")), true);  // the first pair without a function
    EXPECT_EQ(handler(8888, QStringLiteral(R"({"code":1,"msg":"other"})")), false);
    // False means the handler leaves the error to the usual handling. A missing msg, a text that
    // is not JSON and an absent message all end so.
    EXPECT_EQ(handler(8888, QStringLiteral(R"({"code":40006})")), false);
    EXPECT_EQ(handler(8888, QStringLiteral("not json")), false);
    EXPECT_EQ(handler(8888, std::nullopt), false);
    // Only the match for 40006 ran a function, with the inner msg as its argument.
    EXPECT_EQ(calls, QStringList{"a:bound"});
    EXPECT_FALSE(logger::capturedLines().isEmpty());
    // This test has no fixture to end the capture, so it does so itself.
    logger::captureForTests(false);
}

// Against the stand-in API server, which checks the signature with the
// shared values and a clock set to the client's fixed time.
class RequestFrameServerTest : public RequestFrameTest {
protected:
    void SetUp() override {
        // The base class points the host at the stub, so the server's address must be set after
        // it.
        RequestFrameTest::SetUp();
        // A fatal failure in SetUp() makes the test framework skip the test body, so nothing is
        // posted to a server that did not start.
        ASSERT_TRUE(_ts.isRunning()) << _ts.error().toStdString();
        qputenv("ZELTO_API_HOST", _ts.baseUrl().toUtf8());
    }

    TestServer _ts{{QStringLiteral("--reqid-window-ms"), QStringLiteral("10"), QStringLiteral("--clock-ms"),
                    QString::number(kQuietMs)}};
};

TEST_F(RequestFrameServerTest, ServerAcceptsTheSignedFormAndRefusesOtherSigningValues) {
    logIn(true);
    CommonRequest ping;
    ping.path(QStringLiteral("common"), QStringLiteral("ping")).userId(QStringLiteral("777000111")).type(1).type(2);
    const APIResult ok = post(ping);
    ASSERT_EQ(ok.ec, 200) << ok.em.value_or("").toStdString();
    ASSERT_TRUE(ok.json.has_value());
    // The server lists the fields it received: "t" is 1 from the first type(), and "fr" comes last
    // because the frame added it.
    EXPECT_EQ(ok.json->dump(), R"({"fields":{"uid":"777000111","t":"1","fr":"777000111"}})");
    const auto recorded = _ts.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["signature"], "ok");
    EXPECT_EQ(recorded[0]["duplicate_fields"].size(), 0u);

    // Only the token's digits change. The request id stays right, so the refusal shows that the
    // server checks the token as well.
    SigningSettings other;
    other.tokenDigits = QStringLiteral("1234567");
    SigningSettings::override(other);
    const APIResult refused = post(ping);
    // The refusal comes in a readable envelope, hence its own code and not the -1 of a failed
    // transport.
    EXPECT_EQ(refused.ec, 403);
}

TEST_F(RequestFrameServerTest, ScriptedTransportFailures) {
    // The script tells the server how to answer the next ping. An empty toast means that only the
    // start of the text is checked.
    struct Case {
        const char* name;
        nlohmann::ordered_json script;
        std::optional<int> timeOut;
        QString toast;
    };
    // Only the slow row needs a time-out of its own: the answer would take 120 seconds and the
    // client gives up after one.
    const std::vector<Case> cases = {
        {"HTTP 502", {{"path", "common/ping"}, {"http_status", 502}}, std::nullopt,
         QStringLiteral("Request failed: (type=null)")},
        {"slower than the time-out", {{"path", "common/ping"}, {"delay_ms", 120000}}, 1,
         QStringLiteral("Request failed: Connection timed out(type=receiveTimeout)")},
        {"dropped connection", {{"path", "common/ping"}, {"drop", true}}, std::nullopt,
         QStringLiteral("Request failed, please ensure the network connection is normal")},
        {"broken body", {{"path", "common/ping"}, {"raw_body", "{broken"}}, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_ts.reset());
        ASSERT_TRUE(_ts.script(c.script));
        _toasts.texts.clear();
        CommonRequest ping;
        ping.path(QStringLiteral("common"), QStringLiteral("ping"));
        QElapsedTimer elapsed;
        elapsed.start();
        const APIResult result = post(ping, c.timeOut);
        // Each ends well before the default time-out (and the late answer).
        EXPECT_LT(elapsed.elapsed(), AbsRequest::kDefaultTimeOutInSec * 1000);
        EXPECT_EQ(result.ec, -1);
        ASSERT_EQ(_toasts.texts.size(), 1);
        // For the broken body the reason that follows the prefix is left open here.
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(_toasts.texts.front().startsWith(QLatin1String("Request failed: ")));
        }
        else EXPECT_EQ(_toasts.texts.front(), c.toast);
    }
}

// A reply nested at the bound is read; one level past it, and the 200 KB
// reply nested 100,000 deep that used to overflow the stack, are refused as
// unreadable replies.
TEST_F(RequestFrameServerTest, RepliesNestedPastTheBoundAreRefused) {
    // The envelope and "data" and "v" hold two levels; the rest is lists.
    const auto nestedReply = [](int lists) {
        return std::string(R"({"ec":200,"em":"","data":{"v":{"a":)") + std::string(std::size_t(lists), '[') +
               std::string(std::size_t(lists), ']') + "}}}";
    };
    struct Case {
        const char* name;
        int lists;
        bool read;
    };
    // Three objects enclose the lists: the envelope, "data" and "v". With the 256 levels named in
    // the toast, that leaves 253 lists at the bound, and 254 is one too many.
    const int atBound = json_utils::kMaxNesting - 3;
    for (const Case& c : {Case{"at the bound", atBound, true}, Case{"one past the bound", atBound + 1, false},
                          Case{"100,000 deep", 100'000, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(_ts.reset());
        // The text is sent as it stands, so this test does not have to build the deep value in
        // memory itself.
        ASSERT_TRUE(_ts.script({{"path", "common/ping"}, {"raw_body", nestedReply(c.lists)}}));
        _toasts.texts.clear();
        CommonRequest ping;
        ping.path(QStringLiteral("common"), QStringLiteral("ping"));
        ping.parser = std::make_shared<JsonValueParser>();
        const APIResult result = post(ping);
        if (c.read) {
            ASSERT_EQ(result.ec, 200);
            const auto* value = result.dataAs<nlohmann::ordered_json>();
            ASSERT_NE(value, nullptr);
            // "a" is found directly in the result, so the parser gave what stands under "v" and
            // not the whole "data".
            EXPECT_TRUE((*value)["a"].is_array());
            EXPECT_TRUE(_toasts.texts.isEmpty());
        } else {
            EXPECT_EQ(result.ec, -1);
            EXPECT_EQ(_toasts.texts, QStringList{QStringLiteral("Request failed: the reply is nested deeper than 256 levels")});
        }
    }
}

}  // namespace
