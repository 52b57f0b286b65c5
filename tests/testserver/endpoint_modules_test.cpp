// The server's modules per API class: the state they keep per user, the
// default category tree, the account rules, and the state file of --data.
#include <gtest/gtest.h>

#include <QDateTime>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <sqlite3.h>

#include "support/qt_printers.h"
#include "support/server_outbox.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<QString, QString>>;

// Gives the 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes. Registration, login and
// password reset all send a password in this form, so the tests must use it in each of them for
// the values to match.
QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Signed form posts to one server, with an optional language and token.
json postTo(TestServer& server, const QString& path, const Fields& fields, const QByteArray& language = "en",
            const QByteArray& token = QByteArray()) {
    // Both sides of each pair are percent-encoded, so a value that is itself JSON or holds "&" or
    // "=" cannot split the form. For example, "a=b&c" travels as "a%3Db%26c".
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // The path must have the form "class/method", because the signature is made from the two parts
    // separately and parts[1] is read without a check.
    const QStringList parts = path.split(QLatin1Char('/'));
    auto headers = test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8());
    headers.append(qMakePair(QByteArray("Clang"), language));
    // Every post names the same device. The login-record test counts on this when it expects
    // several logins to give one record.
    headers.append(qMakePair(QByteArray("devid"), QByteArray("device-1")));
    // An empty token leaves the header out altogether. The server without --data takes such a
    // request for any uid, while a --data server answers it with code 8888.
    if (!token.isEmpty()) headers.append(qMakePair(QByteArray("utoken"), token));
    const auto reply = server.call("POST", path, body, headers);
    // The HTTP status is dropped here; callers judge a reply by its "ec" member. A body that is
    // not JSON comes back as a discarded value, without an exception from parse.
    return json::parse(reply.body.toStdString(), nullptr, false);
}

// What a registered account needs for later requests: the uid goes into the form fields and the
// token into the "utoken" header. Both stay empty when registration fails.
struct Login {
    QString uid;
    QByteArray token;
};

// Registers the account through the verification code the server sent it
// (read from the outbox file of a --data server, else from the control API).
Login registerUser(TestServer& server, const QString& account, const QString& password = QStringLiteral("pw"),
                   const QString& outboxFile = QString()) {
    // "t" picks the purpose of the code: "1" asks for one that registers an account, "2", used
    // further down, for one that resets a password.
    const json reply = postTo(server, QStringLiteral("account/getverifycode"), {{"v", account}, {"t", "1"}});
    EXPECT_EQ(reply["ec"], 200) << reply.dump();
    // A --data server has its control paths switched off, so the code can then be read only from
    // the outbox file it writes. Callers with such a server must therefore pass outboxFile.
    const QString code =
        outboxFile.isEmpty() ? server_outbox::lastCodeFor(server, account) : server_outbox::lastCodeInFile(outboxFile, account);
    EXPECT_FALSE(code.isEmpty());
    // The registration travels as one JSON text in the field "v", with the password already
    // digested, just as the login posts send it.
    const json registration = {{"name", "N"},     {"gender", "0"}, {"pwd", md5Hex(password).toStdString()},
                               {"code", code.toStdString()}, {"account", account.toStdString()}, {"avatar", ""}};
    const json made = postTo(server, QStringLiteral("account/register"), {{"v", QString::fromStdString(registration.dump())}});
    // EXPECT is used since the ASSERT macros work only in functions that return void. The check on
    // the next line does the early exit, so "data" is not read from a refused reply.
    EXPECT_EQ(made["ec"], 200) << made.dump();
    if (made["ec"] != 200) return {};
    return {QString::fromStdString(made["data"]["user"]["id"].get<std::string>()),
            QByteArray::fromStdString(made["data"]["token"].get<std::string>())};
}

// The tests of this class share one server started without --data. They use made-up uids such as
// "7" and "8" with no registration or token, and the reset in SetUp gives each test empty state,
// so the same uids can serve again in every test.
class EndpointModulesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { _server = std::make_unique<TestServer>(); }
    static void TearDownTestSuite() { _server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        // Comes after the check that the server runs, because reset is itself a request to it. If
        // either check fails, the test body is skipped.
        ASSERT_TRUE(_server->reset());
    }
    static json post(const QString& path, const Fields& fields, const QByteArray& language = "en") {
        return postTo(*_server, path, fields, language);
    }
    static std::unique_ptr<TestServer> _server;
};

std::unique_ptr<TestServer> EndpointModulesTest::_server;

TEST_F(EndpointModulesTest, LoggedOutUserGetsTheDefaultTreeInTheRequestsLanguage) {
    // Each tuple holds the language sent, the expected name of the first top-level category and
    // the expected name of the undeletable one.
    for (const auto& [language, food, other] : {std::tuple{"en", "Food", "Other"}, std::tuple{"zh-Hans", "餐饮", "其他"}}) {
        SCOPED_TRACE(language);
        // There is no "uid" field, and that is what makes this the request of a logged-out user.
        const json reply = post(QStringLiteral("category/listv2"), {{"bookid", "-1"}}, language);
        ASSERT_EQ(reply["ec"], 200) << reply.dump();
        const json& list = reply["data"]["list"];
        ASSERT_GT(list.size(), 5u);
        EXPECT_EQ(list[0]["name"], food);
        EXPECT_EQ(list[0]["level"], 1);
        EXPECT_EQ(list[0]["bookid"], -1);
        ASSERT_FALSE(list[0]["sublist"].empty());
        EXPECT_EQ(list[0]["sublist"][0]["parentid"], list[0]["id"]);
        EXPECT_EQ(list[0]["sublist"][0]["level"], 2);
        // Exactly one default category ("editable" 0) per type, the "Other" one.
        for (int type : {0, 1}) {
            int defaults = 0;
            for (const json& c : list) {
                // Looks only at the undeletable categories of the type under test, so the counter
                // ends at 1 when the tree has exactly one of them for expenses (0) and one for
                // income (1).
                if (c["type"] != type || c["editable"] != 0) continue;
                ++defaults;
                EXPECT_EQ(c["name"], other);
            }
            EXPECT_EQ(defaults, 1) << "type " << type;
        }
    }
    // With "t" the list holds one type only; the request above without it returned both types in
    // one list.
    const json income = post(QStringLiteral("category/listv2"), {{"bookid", "-1"}, {"t", "1"}});
    for (const json& c : income["data"]["list"]) EXPECT_EQ(c["type"], 1);
}

// The lists the program shows as they come and the refusals it toasts
// speak the language the request names; any other language gets English.
TEST_F(EndpointModulesTest, ListsMessagesAndMailSpeakTheRequestsLanguage) {
    // One language with every text expected in it. The rows for "de" repeat the English ones, as
    // German has no texts of its own, and "zh" and "zh_CN" must give the same Chinese.
    struct Case {
        QByteArray language;
        const char* bankType;  // the second asset type
        const char* firstBank;
        const char* dailyBook;
        const char* badAccount;
        const char* wrongLogin;
        const char* mailSubject;
    };
    const Case cases[] = {
        {"en", "Bank card", "Industrial and Commercial Bank of China", "Daily",
         "Please enter a correct email address or phone number", "Wrong account or password", "Verification code"},
        {"de", "Bank card", "Industrial and Commercial Bank of China", "Daily",
         "Please enter a correct email address or phone number", "Wrong account or password", "Verification code"},
        {"zh", "储蓄卡", "中国工商银行", "日常", "请输入正确的邮箱或手机号", "账号或密码错误", "验证码"},
        {"zh_CN", "储蓄卡", "中国工商银行", "日常", "请输入正确的邮箱或手机号", "账号或密码错误", "验证码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // Each round registers the same account again. Without the reset the second round would be
        // refused, since a registered address gets no new registration code.
        ASSERT_TRUE(_server->reset());
        const json types = post(QStringLiteral("asset/typelist"), {}, c.language)["data"]["list"];
        ASSERT_GT(types.size(), 2u);
        EXPECT_EQ(types[2]["name"], c.bankType);
        // "type" is a JSON document kept inside a string, and it carries the name a second time.
        // Both places have to be in the request's language.
        EXPECT_EQ(json::parse(types[2]["type"].get<std::string>())["name"], c.bankType);
        EXPECT_EQ(post(QStringLiteral("asset/banklist"), {}, c.language)["data"]["list"][0]["name"], c.firstBank);
        const json books = post(QStringLiteral("book/typeList"), {}, c.language)["data"]["list"];
        ASSERT_FALSE(books.empty());
        EXPECT_EQ(books[0]["name"], c.dailyBook);
        EXPECT_NE(books[0]["desc"], books[1]["desc"]);

        EXPECT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", "not an account"}, {"t", "1"}}, c.language)["em"],
                  c.badAccount);
        ASSERT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", "lang@b.c"}, {"t", "1"}}, c.language)["ec"], 200);
        // The last message is the one just requested, so this has to run before registerUser
        // below, which makes the server send another code.
        const json mail = server_outbox::messages(*_server).back();
        EXPECT_EQ(mail["subject"], c.mailSubject);
        const QString code = server_outbox::codeIn(QString::fromStdString(mail["text"].get<std::string>()));
        // A mailed code is 16 characters long. codeIn has to find it inside the message text,
        // whatever the language around it.
        EXPECT_EQ(code.size(), 16) << mail.dump();

        // The registration itself is posted in English; only the failed login after it uses the
        // language of the case. The message must follow the request and not the language the
        // account was made in.
        registerUser(*_server, QStringLiteral("pw@b.c"));
        const Fields wrong{{"v", "pw@b.c"}, {"pwd", md5Hex(QStringLiteral("wrong"))}};
        EXPECT_EQ(post(QStringLiteral("account/login"), wrong, c.language)["em"], c.wrongLogin);
    }
}

// A refusal put together from sentences is put into Chinese sentence by
// sentence; what the server has no Chinese for stays as it was.
TEST_F(EndpointModulesTest, ComposedRefusalsArePutIntoChineseSentenceBySentence) {
    registerUser(*_server, QStringLiteral("pw@b.c"));
    const Fields wrong{{"v", "pw@b.c"}, {"pwd", md5Hex(QStringLiteral("wrong"))}};
    json last;
    // The replies to the first four attempts are overwritten. The fifth wrong password adds a
    // second sentence, the 30-second wait, to the usual refusal, and that gives a message made of
    // two parts.
    for (int i = 0; i < 5; ++i) last = post(QStringLiteral("account/login"), wrong, "zh");
    EXPECT_EQ(last["em"], "账号或密码错误，密码错误次数过多，请30秒后再试");
    // The uid "7" has no assets after the reset, so any id is unknown. This refusal is a single
    // sentence and is translated whole.
    EXPECT_EQ(post(QStringLiteral("asset/delete"), {{"uid", "7"}, {"did", "12345"}}, "zh")["em"], "资产不存在");
    EXPECT_EQ(post(QStringLiteral("asset/finish"), {{"uid", "7"}}, "zh")["em"], "did missing");
}

TEST_F(EndpointModulesTest, ASharedBookHasOneTreeTheLocalBookOnePerUser) {
    // The first request for book 3 already finds a full tree, as the server fills it with the
    // defaults without a separate call to create it.
    const json first = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", "3"}});
    const json top = first["data"]["list"][0];
    EXPECT_EQ(top["userid"], "7");
    EXPECT_EQ(top["bookid"], 3);

    // "parentid" makes this a sub-category, hence level 2 in the reply; the same call without it
    // adds a top-level category.
    const json added = post(QStringLiteral("category/submitv2"),
                            {{"uid", "7"}, {"v", "Tea"}, {"t", "0"}, {"icon", "tea.png"}, {"bookid", "3"},
                             {"parentid", QString::number(top["id"].get<qint64>())}});
    ASSERT_EQ(added["ec"], 200) << added.dump();
    EXPECT_EQ(added["data"]["level"], 2);

    // Every member of book 3 sees and changes the one tree.
    const json again = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", "3"}});
    // A new sub-category is put at the end of its parent's list, so back() finds it after the
    // defaults.
    EXPECT_EQ(again["data"]["list"][0]["sublist"].back()["name"], "Tea");
    const json otherMember = post(QStringLiteral("category/listv2"), {{"uid", "8"}, {"bookid", "3"}});
    EXPECT_EQ(otherMember["data"]["list"][0]["id"], top["id"]);
    EXPECT_EQ(otherMember["data"]["list"][0]["sublist"].back()["name"], "Tea");
    // The local book's trees stay apart.
    const json local7 = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", "-1"}});
    const json local8 = post(QStringLiteral("category/listv2"), {{"uid", "8"}, {"bookid", "-1"}});
    // The names of the two local trees are the same defaults, so the ids are what shows that users
    // 7 and 8 do not share a tree.
    EXPECT_NE(local7["data"]["list"][0]["id"], local8["data"]["list"][0]["id"]);

    // The default category cannot be deleted; another can, with its subcategories.
    qint64 defaultId = 0;
    // The list holds both types, so two categories match and the last one wins. Either would do,
    // because both are protected from deletion.
    for (const json& c : again["data"]["list"])
        if (c["editable"] == 0) defaultId = c["id"].get<qint64>();
    const json refused = post(QStringLiteral("category/deletev2"), {{"uid", "7"}, {"did", QString::number(defaultId)}});
    EXPECT_EQ(refused["ec"], 400);
    // User 8 deletes a category that user 7 listed, which works because book 3 has a single tree.
    // No "newcateid" is needed, as no bill uses the category.
    const json deleted = post(QStringLiteral("category/deletev2"), {{"uid", "8"}, {"did", QString::number(top["id"].get<qint64>())}});
    EXPECT_EQ(deleted["data"]["v"], 1);
    const json after = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", "3"}});
    // The next category has moved up to the first place. User 7 sees this although user 8 made the
    // deletion.
    EXPECT_NE(after["data"]["list"][0]["id"], top["id"]);
}

// A category takes no name its siblings have (same type, same parent); a
// sub-category or an income category of that name is another place.
TEST_F(EndpointModulesTest, ACategoryNameIsOneAmongItsSiblings) {
    const json tree = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", "-1"}, {"t", "0"}})["data"]["list"];
    ASSERT_GE(tree.size(), 2u);
    // The clash is made with whatever name the first default category has, so the test does not
    // depend on its wording.
    const std::string food = tree[0]["name"].get<std::string>();
    const QString foodId = QString::number(tree[0]["id"].get<qint64>());
    const QString secondId = QString::number(tree[1]["id"].get<qint64>());
    // Takes the fields by value and completes them with the user and the local book, so the table
    // of cases stays unchanged. It posts in Chinese, which is why the refusal below is compared
    // with Chinese text.
    auto submit = [](Fields fields) {
        fields.insert(fields.begin(), {"uid", "7"});
        fields.emplace_back("bookid", "-1");
        return post(QStringLiteral("category/submitv2"), fields, "zh");
    };
    const QString name = QString::fromStdString(food);
    // The order matters little for the refused rows, which leave the tree as it was, but the
    // accepted ones do change it. Renaming a category to its own name passes, because the category
    // with that name is the one being edited. Blanks around a name are ignored in the comparison,
    // so " Food " clashes with "Food".
    const struct {
        const char* what;
        Fields fields;
        int ec;
    } cases[] = {
        {"a second top-level one", {{"v", name}, {"t", "0"}}, 400},
        {"the same with blanks around", {{"v", QStringLiteral(" ") + name + QStringLiteral(" ")}, {"t", "0"}}, 400},
        {"a rename onto a sibling", {{"v", name}, {"t", "0"}, {"did", secondId}}, 400},
        {"a rename onto its own name", {{"v", name}, {"t", "0"}, {"did", foodId}}, 200},
        {"an income category", {{"v", name}, {"t", "1"}}, 200},
        {"a sub-category", {{"v", name}, {"t", "0"}, {"parentid", foodId}}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const json reply = submit(c.fields);
        EXPECT_EQ(reply["ec"], c.ec) << reply.dump();
        if (c.ec == 400) {
            EXPECT_EQ(reply["em"], "已存在同名分类");
        }
    }
}

// Follows bills through the deletion of their category. User 7 has bills 1 and 2 in the doomed
// category and bill 3 in the target; user 8 has bill 4 in the doomed one. After the move all four
// are in the target, and each user's request counts his own bills apart from those of others.
TEST_F(EndpointModulesTest, CategoryBillsAreCountedAndMovedInTheSyncStore) {
    const json tree = post(QStringLiteral("category/listv2"), {{"uid", "7"}, {"bookid", "3"}, {"t", "0"}})["data"]["list"];
    ASSERT_GE(tree.size(), 3u);
    const qint64 doomed = tree[0]["id"].get<qint64>();
    const qint64 target = tree[1]["id"].get<qint64>();
    const QString doomedText = QString::number(doomed);
    // The bill list is encoded twice: "changelist" is a string that holds a JSON array, inside the
    // JSON document sent as "v". An array placed there directly would be another format.
    auto push = [](const QString& uid, const json& bills) {
        return post(QStringLiteral("bill/syncall"),
                    {{"uid", uid}, {"v", QString::fromStdString(json{{"bills", {{"changelist", bills.dump()}}}}.dump())}});
    };
    auto bill = [](qint64 id, const char* uid, qint64 cate) {
        return json{{"id", id}, {"userid", uid}, {"bookid", 3}, {"money", 1.5}, {"status", 2}, {"cateid", cate}};
    };
    ASSERT_EQ(push("7", json::array({bill(1, "7", doomed), bill(2, "7", doomed), bill(3, "7", target)}))["ec"], 200);
    // User 8 pushes into the same book 3 under his own uid, so the book holds a bill that user 7
    // did not write.
    ASSERT_EQ(push("8", json::array({bill(4, "8", doomed)}))["ec"], 200);

    const json check = post(QStringLiteral("category/deletecheckv2"), {{"uid", "7"}, {"did", doomedText}});
    // "count" is the number of the asking user's own bills, here 1 and 2. "other" counts the bills
    // of the other members, here only bill 4.
    EXPECT_EQ(check["data"]["count"], 2);
    EXPECT_EQ(check["data"]["other"], 1);
    // Bills need a replacement; then they all move to it.
    EXPECT_EQ(post(QStringLiteral("category/deletev2"), {{"uid", "7"}, {"did", doomedText}})["ec"], 400);
    // The same request with "newcateid" goes through, so the 400 above was about the missing
    // replacement and left the category in place.
    const json deleted = post(QStringLiteral("category/deletev2"),
                              {{"uid", "7"}, {"did", doomedText}, {"newcateid", QString::number(target)}});
    ASSERT_EQ(deleted["data"]["v"], 1) << deleted.dump();
    const json moved = post(QStringLiteral("category/deletecheckv2"), {{"uid", "7"}, {"did", QString::number(target)}});
    // Three is bill 3, which was here from the start, plus the moved bills 1 and 2. The 1 below is
    // user 8's bill 4, moved by user 7's deletion.
    EXPECT_EQ(moved["data"]["count"], 3);
    EXPECT_EQ(moved["data"]["other"], 1);
}

TEST_F(EndpointModulesTest, RequiredFieldsAreChecked) {
    struct Case {
        const char* path;
        Fields fields;
        const char* missing;
    };
    // Each row leaves out one required field, and the message must name that field, followed by
    // "missing". The last row leaves out the uid itself, so even that is checked by name.
    const Case cases[] = {
        {"book/list", {{"uid", "7"}}, "t missing"},
        {"asset/listloan", {{"uid", "7"}, {"t", "51"}}, "status missing"},
        {"import/submitfile", {{"uid", "7"}, {"bookid", "-1"}, {"v", "k"}, {"pt", "1"}}, "filename missing"},
        {"saving/delete", {{"uid", "7"}, {"did", "p"}}, "deleteBills missing"},
        {"budget/list", {{"bookid", "-1"}, {"flts", "{}"}}, "uid missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const json reply = post(QString::fromLatin1(c.path), c.fields);
        EXPECT_EQ(reply["ec"], 400);
        EXPECT_EQ(reply["em"], c.missing);
    }
}

TEST_F(EndpointModulesTest, RegistrationAndPasswordsNeedTheServersCode) {
    // No code has been requested for this address yet, so whatever code is sent must be refused.
    const json wrong = post(QStringLiteral("account/register"),
                            {{"v", QString::fromStdString(json{{"account", "a@b.c"}, {"pwd", md5Hex("pw").toStdString()},
                                                               {"code", "000000"}}.dump())}});
    EXPECT_EQ(wrong["ec"], 400);
    EXPECT_EQ(wrong["em"], "Wrong verification code");

    const Login user = registerUser(*_server, QStringLiteral("a@b.c"));
    ASSERT_FALSE(user.uid.isEmpty());
    // An address that is already registered is turned away when it asks for a code, before any
    // registration form is sent.
    const json twice = post(QStringLiteral("account/getverifycode"), {{"v", "a@b.c"}, {"t", "1"}});
    EXPECT_EQ(twice["ec"], 400);

    const json badLogin = post(QStringLiteral("account/login"), {{"v", "a@b.c"}, {"pwd", md5Hex("nope")}});
    EXPECT_EQ(badLogin["ec"], 400);
    // The capital "A" reaches the same account, so letter case does not matter in the address. The
    // reply still shows the address as it was registered.
    const json login = post(QStringLiteral("account/login"), {{"v", "A@b.c"}, {"pwd", md5Hex("pw")}});
    ASSERT_EQ(login["ec"], 200) << login.dump();
    EXPECT_EQ(login["data"]["user"]["id"], user.uid.toStdString());
    EXPECT_EQ(login["data"]["user"]["email"], "a@b.c");

    // A password reset with a used or wrong code is refused; with a fresh one it works.
    const json code = post(QStringLiteral("account/getverifycode"), {{"v", "a@b.c"}, {"t", "2"}});
    ASSERT_EQ(code["ec"], 200) << code.dump();
    // The code "1" is a wrong guess. It must not use up the real code, since that one is expected
    // to work two lines further down.
    const json reuse = post(QStringLiteral("account/setpwd"), {{"account", "a@b.c"}, {"code", "1"}, {"pwd", md5Hex("new")}});
    EXPECT_EQ(reuse["ec"], 400);
    const QString fresh = server_outbox::lastCodeFor(*_server, QStringLiteral("a@b.c"));
    EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "a@b.c"}, {"code", fresh}, {"pwd", md5Hex("new")}})["ec"], 200);
    // The password has just been changed with this code, so a second use fails. The login below
    // confirms that "new" is still the password and "x" was not taken.
    EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "a@b.c"}, {"code", fresh}, {"pwd", md5Hex("x")}})["ec"], 400);
    EXPECT_EQ(post(QStringLiteral("account/login"), {{"v", "a@b.c"}, {"pwd", md5Hex("new")}})["ec"], 200);

    // All logins of this test came from "device-1", so the records are kept per device and not per
    // login.
    const json records = post(QStringLiteral("account/loginrecords2"), {{"uid", user.uid}});
    ASSERT_EQ(records["data"]["list"].size(), 1u);  // one device
    EXPECT_EQ(records["data"]["list"][0]["deviceid"], "device-1");
}

TEST_F(EndpointModulesTest, AnInvitationCodeNamesOneBookForFiveMinutes) {
    // Sets the server's clock through a control path, in milliseconds, so that minutes can pass
    // without waiting. The HTTP status is returned for the caller to check.
    const auto setClock = [](qint64 ms) {
        return _server->call("POST", QStringLiteral("__control/clock"), QByteArray::fromStdString(json{{"ms", ms}}.dump()))
            .status;
    };
    // The steps below are offsets from this time: 60000 is one minute, 299999 the last millisecond
    // inside the five minutes, and 300000 the first one after them.
    constexpr qint64 start = 1773140400000LL;
    ASSERT_EQ(setClock(start), 200);
    const json made = post(QStringLiteral("book/submit"), {{"uid", "7"}, {"v", R"({"name":"Trip","cover":"c"})"}});
    const QString book = QString::number(made["data"]["v"]["bookid"].get<qint64>());
    const QString first = QString::fromStdString(
        post(QStringLiteral("book/invitecode"), {{"uid", "7"}, {"bookid", book}})["data"]["v"].get<std::string>());
    ASSERT_EQ(setClock(start + 60000), 200);
    // This code is made a minute later, so it lives until start + 360000 and is still good when
    // the first has ended. Making it does not cancel the first, which must still answer at start +
    // 299999.
    const QString second = QString::fromStdString(
        post(QStringLiteral("book/invitecode"), {{"uid", "7"}, {"bookid", book}})["data"]["v"].get<std::string>());
    ASSERT_EQ(setClock(start + 299999), 200);
    EXPECT_EQ(post(QStringLiteral("book/infobycode"), {{"uid", "8"}, {"v", first}})["ec"], 200);
    ASSERT_EQ(setClock(start + 300000), 200);
    // The end of the five minutes is exclusive: at exactly 300000 ms the code is refused, both for
    // looking at the book and for joining it.
    EXPECT_EQ(post(QStringLiteral("book/infobycode"), {{"uid", "8"}, {"v", first}})["ec"], 400);
    EXPECT_EQ(post(QStringLiteral("book/addbycode"), {{"uid", "8"}, {"v", first}})["ec"], 400);
    // Codes are accepted in lower case too. This also makes user 8 a member, which the checks
    // below need: they show what a member may not do, as opposed to a stranger.
    EXPECT_EQ(post(QStringLiteral("book/addbycode"), {{"uid", "8"}, {"v", second.toLower()}})["ec"], 200);
    EXPECT_EQ(post(QStringLiteral("book/members"), {{"uid", "8"}, {"bookid", book}})["ec"], 200);
    // A member clears nothing and moves nothing; the owner may.
    const Fields clear8 = {{"uid", "8"}, {"bookid", book}, {"start", "0"}, {"end", "10"}};
    EXPECT_EQ(post(QStringLiteral("data/clearbook"), clear8)["ec"], 400);
    EXPECT_EQ(post(QStringLiteral("data/clearbook"), {{"uid", "7"}, {"bookid", book}, {"start", "0"}, {"end", "10"}})["ec"], 200);
    EXPECT_EQ(post(QStringLiteral("data/mergebook"), {{"uid", "8"}, {"bookid", book}, {"did", "-1"}})["ec"], 400);
}

// The client sends a book's type alone; the book's pages show the type's
// name, so the book carries it: made, edited, and for the default book.
TEST_F(EndpointModulesTest, ABookTakesTheNameOfItsType) {
    const json made = post(QStringLiteral("book/submit"), {{"uid", "7"}, {"v", R"({"name":"Home","type":4})"}});
    ASSERT_EQ(made["ec"], 200) << made.dump();
    const std::string id = std::to_string(made["data"]["v"]["bookid"].get<qint64>());
    // "v" is the document to submit and typeName the "typename" expected in the reply. It is a
    // json value so that nullptr can stand for a JSON null.
    struct Case {
        std::string v;
        json typeName;
    } cases[] = {
        {R"({"name":"Home","type":4})", "Family"},
        {R"({"bookid":)" + id + R"(,"name":"Trip","type":2})", "Travel"},
        {R"({"bookid":-1,"name":"Mine","type":3})", "Business"},
        {R"({"name":"Odd","type":99})", nullptr},
    };
    // The second case changes the type of the book made above and the third edits the default
    // book, so the name must follow the type in edits as well. The unknown type 99 is still saved,
    // with a null name.
    for (const Case& c : cases) {
        const json saved = post(QStringLiteral("book/submit"), {{"uid", "7"}, {"v", QString::fromStdString(c.v)}});
        ASSERT_EQ(saved["ec"], 200) << c.v << saved.dump();
        EXPECT_EQ(saved["data"]["v"]["typename"], c.typeName) << c.v;
    }
}

TEST_F(EndpointModulesTest, ABookIsSharedThroughItsInvitationCode) {
    const json made = post(QStringLiteral("book/submit"), {{"uid", "7"}, {"v", R"({"name":"Trip","cover":"c"})"}});
    ASSERT_EQ(made["ec"], 200) << made.dump();
    const QString book = QString::number(made["data"]["v"]["bookid"].get<qint64>());
    const json code = post(QStringLiteral("book/invitecode"), {{"uid", "7"}, {"bookid", book}});
    const QString text = QString::fromStdString(code["data"]["v"].get<std::string>());
    EXPECT_EQ(text.size(), 8);

    // Someone who is not a member is told 404, as if the book did not exist. A member who lacks a
    // right gets 400 instead, as in the checks further down.
    EXPECT_EQ(post(QStringLiteral("book/members"), {{"uid", "8"}, {"bookid", book}})["ec"], 404);
    const json joined = post(QStringLiteral("book/addbycode"), {{"uid", "8"}, {"v", text}});
    ASSERT_EQ(joined["ec"], 200) << joined.dump();
    EXPECT_EQ(joined["data"]["v"]["membercount"], 2);
    const json list8 = post(QStringLiteral("book/list"), {{"uid", "8"}, {"t", "-1"}});
    ASSERT_EQ(list8["data"]["list"].size(), 2u);  // the own default book, then the joined one
    EXPECT_EQ(list8["data"]["list"][1]["bookid"].get<qint64>(), book.toLongLong());
    // A member gets no code of his own.
    EXPECT_EQ(post(QStringLiteral("book/invitecode"), {{"uid", "8"}, {"bookid", book}})["ec"], 400);

    // Only the owner deletes the book; a member removes only himself.
    EXPECT_EQ(post(QStringLiteral("book/delete"), {{"uid", "8"}, {"bookid", book}})["ec"], 400);
    // "v" names the member to remove. User 8 may name himself but not user 7, the owner.
    EXPECT_EQ(post(QStringLiteral("book/quit"), {{"uid", "8"}, {"bookid", book}, {"v", "7"}})["ec"], 400);
    EXPECT_EQ(post(QStringLiteral("book/quit"), {{"uid", "8"}, {"bookid", book}, {"v", "8"}})["ec"], 200);
    // After leaving, the joined book is gone from the list and only his own default book remains.
    const json left = post(QStringLiteral("book/list"), {{"uid", "8"}, {"t", "-1"}})["data"]["list"];
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["bookid"], -1);

    // Hiding is the member's own: the shown list loses it, the hidden list has it.
    EXPECT_EQ(post(QStringLiteral("book/visible"), {{"uid", "7"}, {"bookid", book}})["ec"], 200);
    // "t" selects the books: "1" gives the shown ones and "0" the hidden ones. The book must turn
    // up in exactly one of the two lists, while the default book stays in the shown one.
    const json shown = post(QStringLiteral("book/list"), {{"uid", "7"}, {"t", "1"}})["data"]["list"];
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["bookid"], -1);
    const json hidden = post(QStringLiteral("book/list"), {{"uid", "7"}, {"t", "0"}})["data"]["list"];
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]["bookid"].get<qint64>(), book.toLongLong());
}

// A new account finds its private default book in the list: named in the
// request's language until renamed, configured and renamed through the calls
// of any book, but never hidden, shared or deleted.
TEST_F(EndpointModulesTest, EveryUserHasAPrivateDefaultBook) {
    // Nothing has been stored for user 31 before this request, so the book in the reply comes
    // without any call that creates it.
    const json english = post(QStringLiteral("book/list"), {{"uid", "31"}, {"t", "1"}})["data"]["list"];
    ASSERT_EQ(english.size(), 1u);
    EXPECT_EQ(english[0]["bookid"], -1);
    EXPECT_EQ(english[0]["userid"], "31");
    EXPECT_EQ(english[0]["name"], "Initial Book");
    // The same book of the same user has another name in a Chinese request, so the default name is
    // chosen per request. Once the user renames the book, his name is given in every language, as
    // "Home" shows below.
    EXPECT_EQ(post(QStringLiteral("book/list"), {{"uid", "31"}, {"t", "-1"}}, "zh-CN")["data"]["list"][0]["name"],
              "初始账本");

    // This call names the book in "did", where the others use "bookid". The setting is made before
    // the rename so that the check further down can show that the rename keeps it.
    EXPECT_EQ(post(QStringLiteral("book/config"), {{"uid", "31"}, {"did", "-1"}, {"v", R"({"range":"m5"})"}})["ec"], 200);
    const json renamed = post(QStringLiteral("book/submit"), {{"uid", "31"}, {"v", R"({"bookid":-1,"name":"Home"})"}});
    ASSERT_EQ(renamed["ec"], 200) << renamed.dump();
    EXPECT_EQ(renamed["data"]["v"]["bookid"], -1);
    const json after = post(QStringLiteral("book/list"), {{"uid", "31"}, {"t", "-1"}}, "zh-CN")["data"]["list"];
    ASSERT_EQ(after.size(), 1u);  // edited in place, not made anew
    EXPECT_EQ(after[0]["name"], "Home");
    // "config" comes back as a JSON text inside a string and has to be parsed once more.
    EXPECT_EQ(json::parse(after[0]["config"].get<std::string>())["range"], "m5");
    // Another user's default book is untouched.
    EXPECT_EQ(post(QStringLiteral("book/list"), {{"uid", "32"}, {"t", "-1"}})["data"]["list"][0]["name"], "Initial Book");

    // All three calls work on an ordinary book of the owner, so the refusal comes from the id -1
    // and not from a missing right.
    for (const char* path : {"book/delete", "book/visible", "book/invitecode"})
        EXPECT_EQ(post(QString::fromLatin1(path), {{"uid", "31"}, {"bookid", "-1"}})["ec"], 400) << path;
    const json members = post(QStringLiteral("book/members"), {{"uid", "31"}, {"bookid", "-1"}})["data"]["list"];
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]["id"], "31");

    // Copying it makes an ordinary book, listed after it.
    const json copy = post(QStringLiteral("book/copy"), {{"uid", "31"}, {"v", "-1"}});
    ASSERT_EQ(copy["ec"], 200) << copy.dump();
    // Ordinary books have positive ids, and -1 stays the mark of the default book. A copy that
    // kept the -1 would be confused with its source.
    EXPECT_GT(copy["data"]["v"]["bookid"].get<qint64>(), 0);
    EXPECT_EQ(copy["data"]["v"]["name"], "Home");
    const json two = post(QStringLiteral("book/list"), {{"uid", "31"}, {"t", "-1"}})["data"]["list"];
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["bookid"], -1);
}

TEST_F(EndpointModulesTest, RecordsOfTheListModulesKeepTheirOrderAndIds) {
    // Neither card carries an id, so the ids in the replies are the server's. They are needed for
    // the reorder request below.
    const json first = post(QStringLiteral("usercard/submit"), {{"uid", "7"}, {"v", R"({"type":1,"bank":"A"})"}});
    const json second = post(QStringLiteral("usercard/submit"), {{"uid", "7"}, {"v", R"({"type":0,"bank":"B"})"}});
    ASSERT_EQ(first["ec"], 200) << first.dump();
    const qint64 a = first["data"]["id"].get<qint64>();
    const qint64 b = second["data"]["id"].get<qint64>();
    EXPECT_NE(a, b);
    // "v" is a JSON array of ids in the wanted order. Card B was made second, so finding it first
    // in the list proves that the new order was stored.
    EXPECT_EQ(post(QStringLiteral("usercard/reorder"), {{"uid", "7"}, {"v", QStringLiteral("[%1,%2]").arg(b).arg(a)}})["ec"], 200);
    const json cards = post(QStringLiteral("usercard/mycards"), {{"uid", "7"}});
    ASSERT_EQ(cards["data"]["list"].size(), 2u);
    EXPECT_EQ(cards["data"]["list"][0]["bank"], "B");
    EXPECT_TRUE(post(QStringLiteral("usercard/mycards"), {{"uid", "8"}})["data"]["list"].empty());

    // Tags: a new tag without group sits in the ungrouped group, kept last.
    const json group = post(QStringLiteral("tag/submitgroup"), {{"uid", "7"}, {"v", "Trips"}});
    // The null "groupid" stands for no group. The tag then shows up in a group whose id is an
    // empty string, after the named group "Trips".
    const json tag = post(QStringLiteral("tag/submittag"), {{"uid", "7"}, {"v", R"({"groupid":null,"name":"Bus","color":null})"}});
    ASSERT_EQ(tag["ec"], 200) << tag.dump();
    const json groups = post(QStringLiteral("tag/list"), {{"uid", "7"}, {"status", "-1"}, {"lasttime", "0"}});
    ASSERT_EQ(groups["data"]["list"].size(), 2u);
    EXPECT_EQ(groups["data"]["list"][0]["id"], group["data"]["id"]);
    EXPECT_EQ(groups["data"]["list"][1]["id"], "");
    EXPECT_EQ(groups["data"]["list"][1]["tags"][0]["name"], "Bus");

    // Installment flags must be integers.
    ASSERT_EQ(post(QStringLiteral("asset/submit"), {{"uid", "7"}, {"v", R"({"id":42,"name":"Card","type":2,"stype":21})"}})["ec"], 200);
    // The plan refers to asset 42, so the asset has to be submitted first. The start time lies in
    // the year 2100, far beyond any clock this test runs under.
    const json plan = post(QStringLiteral("installment/submit"),
                           {{"uid", "7"},
                            {"v", R"({"name":"Phone","assetid":42,"starttime":4102444800,"totalcount":3,"totalmoney":9})"}});
    ASSERT_EQ(plan["ec"], 200) << plan.dump();
    const QString planId = QString::number(plan["data"]["install"]["id"].get<qint64>());
    // A JSON true is refused although it could be read as 1. The request after it sends the same
    // flag as an integer and passes.
    EXPECT_EQ(post(QStringLiteral("installment/config"), {{"uid", "7"}, {"did", planId}, {"v", R"({"incount":true})"}})["ec"], 400);
    const json configured =
        post(QStringLiteral("installment/config"), {{"uid", "7"}, {"did", planId}, {"v", R"({"incount":1,"feeincount":0})"}});
    EXPECT_EQ(configured["data"]["install"]["incount"], 1);
    // The 0 sent for "feeincount" is stored as null within the plan's "data", while "incount" is
    // read from the plan itself.
    EXPECT_TRUE(configured["data"]["install"]["data"]["feeincount"].is_null());
}

TEST_F(EndpointModulesTest, ANewAssetGetsACreationTimeAndAnEditKeepsIt) {
    // The client writes 0 for a new asset's creation time.
    const json made = post(QStringLiteral("asset/submit"),
                           {{"uid", "7"}, {"v", R"({"name":"Bob","type":5,"stype":52,"money":200,"createtime":0})"}});
    ASSERT_EQ(made["ec"], 200) << made.dump();
    const qint64 created = made["data"]["asset"]["createtime"].get<qint64>();
    // The bound is a time in late 2023, in seconds. If the 0 of the request were stored as it is,
    // the value would mean the start of 1970 and fail here.
    EXPECT_GT(created, 1700000000) << "not 1970";
    const qint64 id = made["data"]["asset"]["id"].get<qint64>();
    // The edit names the asset by its id and sends 0 as the creation time again. That 0 must not
    // replace the time given at the first submit, nor lead to a new one.
    const json edited = post(QStringLiteral("asset/submit"),
                             {{"uid", "7"},
                              {"v", QString::fromStdString(json{{"id", id}, {"name", "Bob"}, {"type", 5}, {"stype", 52}, {"createtime", 0}}.dump())}});
    ASSERT_EQ(edited["ec"], 200) << edited.dump();
    EXPECT_EQ(edited["data"]["asset"]["createtime"].get<qint64>(), created);
    // A time the client gives is kept.
    const json given = post(QStringLiteral("asset/submit"),
                            {{"uid", "7"}, {"v", R"({"name":"Cash","type":1,"stype":11,"createtime":1600000000})"}});
    EXPECT_EQ(given["data"]["asset"]["createtime"].get<qint64>(), 1600000000);
}

TEST_F(EndpointModulesTest, AssetLineKeepsMonthEndsOfTheUsersAssets) {
    // The client chooses the id 42 itself. The snapshots below need a known id, since it forms the
    // start of their "dataid".
    ASSERT_EQ(post(QStringLiteral("asset/submit"), {{"uid", "7"}, {"v", R"({"id":42,"name":"Bank","type":1,"stype":12})"}})["ec"],
              200);
    // All snapshots built here have the same "time", so the rows are told apart by the id text and
    // the asset alone.
    const auto snapshot = [](const char* dataId, qint64 assetId, double value) {
        return json{{"dataid", dataId}, {"userid", "7"}, {"assetid", assetId}, {"time", 1711839600}, {"value", value}};
    };
    // A "dataid" is the asset's id followed by the date, so "4220240331" is asset 42 on
    // 2024-03-31. The last row names a real month end, 31 January, but its value is a string and
    // it is dropped too. Two of the eight rows remain.
    const json list = json::array({
        snapshot("4220240331", 42, 10),   // 31 March: kept
        snapshot("4220240229", 42, 20),   // leap February's last day: kept
        snapshot("4220240330", 42, 30),   // not a month's last day
        snapshot("4220230229", 42, 40),   // no such day
        snapshot("4320240331", 43, 50),   // not the user's asset
        snapshot("4220240331", 43, 60),   // the id names another asset
        snapshot("42202403311", 42, 70),  // too long
        json{{"dataid", "4220240131"}, {"userid", "7"}, {"assetid", 42}, {"time", 1}, {"value", "1"}},
    });
    const json saved = post(QStringLiteral("assetline/submit"), {{"uid", "7"}, {"v", QString::fromStdString(list.dump())}});
    // Unfit rows do not fail the request. They are left out of the returned list, and so the list
    // shows the client what was stored.
    ASSERT_EQ(saved["ec"], 200) << saved.dump();
    ASSERT_EQ(saved["data"]["list"].size(), 2u);
    EXPECT_EQ(saved["data"]["list"][0]["dataid"], "4220240331");
    // Another user neither sees the months nor can file under the asset.
    EXPECT_TRUE(post(QStringLiteral("assetline/submit"),
                     {{"uid", "8"}, {"v", QString::fromStdString(json::array({snapshot("4220240531", 42, 1)}).dump())}})
                    ["data"]["list"].empty());
    EXPECT_TRUE(post(QStringLiteral("assetline/list"), {{"uid", "8"}})["data"]["list"].empty());
    // A second submit of a month replaces it.
    post(QStringLiteral("assetline/submit"),
         {{"uid", "7"}, {"v", QString::fromStdString(json::array({snapshot("4220240331", 42, 11)}).dump())}});
    // There are still two months after the second submit, so the new value 11 took the place of
    // the old 10 under the same "dataid" and in the same position.
    json months = post(QStringLiteral("assetline/list"), {{"uid", "7"}})["data"]["list"];
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0]["value"], 11);
    // "v" is an array of "dataid" strings, and only the months named in it go: March is removed
    // and February stays.
    EXPECT_EQ(post(QStringLiteral("assetline/reset"), {{"uid", "7"}, {"v", R"(["4220240331"])"}})["ec"], 200);
    months = post(QStringLiteral("assetline/list"), {{"uid", "7"}})["data"]["list"];
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0]["dataid"], "4220240229");
    // A body that is valid JSON but no array is an error of the whole request, unlike a single
    // unfit row.
    EXPECT_EQ(post(QStringLiteral("assetline/submit"), {{"uid", "7"}, {"v", "{}"}})["ec"], 400);
    // The set-up mark is given once and kept.
    const json mark = post(QStringLiteral("assetline/init"), {{"uid", "7"}});
    ASSERT_EQ(mark["ec"], 200);
    EXPECT_TRUE(mark["data"]["v"].is_number_integer());
    EXPECT_EQ(post(QStringLiteral("assetline/init"), {{"uid", "7"}})["data"]["v"], mark["data"]["v"]);
}

// The program's own server: --data keeps everything in a file.
class StateFileTest : public ::testing::Test {
protected:
    // Each test has its own fixture object and so its own temporary directory, which is deleted
    // afterwards. Within a test every server started with these arguments opens the same file, and
    // that is how the tests imitate a restart.
    QStringList arguments() const { return {QStringLiteral("--data"), _dir.filePath(QStringLiteral("server.db"))}; }
    QString outboxFile() const { return _dir.filePath(QStringLiteral("server-outbox.txt")); }

    // Posts as a registered user, adding his uid and token, and returns only "data". It expects
    // success, so requests that should be refused have to go through postTo directly.
    static json call(TestServer& server, const Login& user, const char* path, Fields fields) {
        fields.insert(fields.begin(), {QStringLiteral("uid"), user.uid});
        const json reply = postTo(server, QString::fromLatin1(path), fields, "en", user.token);
        EXPECT_EQ(reply["ec"], 200) << path << " " << reply.dump();
        return reply["data"];
    }
    // Writes rows into the stopped server's generic state, as an older
    // server wrote its bills.
    void writeSyncRows(const std::vector<std::tuple<QString, QString, json>>& rows) const {
        // This opens the file beside the server, so the callers stop the server first. A failed
        // ASSERT in here leaves this helper but not the test that called it.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(_dir.filePath(QStringLiteral("server.db")).toUtf8().constData(), &db), SQLITE_OK);
        for (const auto& [user, key, value] : rows) {
            sqlite3_stmt* insert = nullptr;
            // A row consists of the module, fixed to 'sync', the user, the key and the JSON text
            // of the value. REPLACE overwrites a row with the same key.
            ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO state VALUES ('sync', ?, ?, ?)", -1, &insert, nullptr),
                      SQLITE_OK);
            const QByteArray u = user.toUtf8(), k = key.toUtf8(), v = QByteArray::fromStdString(value.dump());
            sqlite3_bind_text(insert, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
        }
        sqlite3_close(db);
    }
    // The rows of the generic state whose key matches the pattern.
    int syncRowsLike(const char* pattern) const {
        // Also to be used once the server has stopped. The pattern is that of SQL LIKE, so "%"
        // counts every row of the module.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(_dir.filePath(QStringLiteral("server.db")).toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* count = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM state WHERE module = 'sync' AND key LIKE ?", -1, &count,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(count, 1, pattern, -1, SQLITE_TRANSIENT);
        // A query that gives no row yields -1, so a failed count cannot pass for the 0 that the
        // tests expect.
        const int rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        sqlite3_close(db);
        return rows;
    }

    // The gathered result of several pages: the changed bills with the book each is in, the ids of
    // deleted bills, and the category lists by book. Maps and sets make the comparison independent
    // of the order in which the server sends them.
    struct Pulled {
        std::map<qint64, qint64> books;
        std::set<qint64> deleted;
        std::map<qint64, json> categories;
    };
    // A whole pull run of the user after the times.
    static Pulled pullFrom(TestServer& server, const Login& user, const json& times) {
        // Starts at the default book with offset 0 and follows the position given in each reply
        // until "hasmore" is no longer 1. One run goes through all the user's books, as the server
        // moves on to the next book by itself.
        Pulled out;
        Fields fields{{"bookid", "-1"}, {"lasttimes", QString::fromStdString(times.dump())}, {"pageoffset", "0"}};
        // The limit keeps a server that reports more pages without end from hanging the test. Ten
        // pages are plenty for the few bills stored here.
        for (int page = 0; page < 10; ++page) {
            const json data = call(server, user, "syncv2/pull", fields);
            for (const json& change : data["changes"]) out.books[change["id"].get<qint64>()] = change["bookid"].get<qint64>();
            for (const json& id : data["deletes"]) out.deleted.insert(id.get<qint64>());
            // The list is filed under the book id of its first entry, or under -1 if that entry
            // has none.
            if (data.contains("categories")) out.categories[data["categories"][0].value("bookid", qint64(-1))] = data["categories"];
            if (data["hasmore"] != 1) break;
            // The next request repeats the server's own "bookid", "pageoffset" and "pagesign". The
            // times stay those of the start, since they describe what the device had before the
            // whole run.
            fields = {{"bookid", QString::number(data["bookid"].get<qint64>())},
                      {"lasttimes", QString::fromStdString(times.dump())},
                      {"pageoffset", QString::number(data["pageoffset"].get<qint64>())},
                      {"pagesign", QString::fromStdString(data["pagesign"].get<std::string>())}};
        }
        return out;
    }

    QTemporaryDir _dir;
};

TEST_F(StateFileTest, StateSurvivesARestartAndRequestsNeedTheUsersToken) {
    // These live outside the block because the second server is asked with the same uid, token and
    // book after the first one is gone.
    Login user;
    qint64 book = 0;
    {
        TestServer server(arguments());
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        user = registerUser(server, QStringLiteral("13800000000"), QStringLiteral("pw"), outboxFile());
        const json made = postTo(server, QStringLiteral("book/submit"), {{"uid", user.uid}, {"v", R"({"name":"Home"})"}},
                                 "en", user.token);
        ASSERT_EQ(made["ec"], 200) << made.dump();
        book = made["data"]["v"]["bookid"].get<qint64>();
        // The bill is in the book just made and not in the default one, so the pull after the
        // restart also shows that the user's membership of the book was kept.
        const json bills = {{"bills", {{"changelist", json::array({{{"id", 5}, {"userid", user.uid.toStdString()},
                                                                     {"bookid", book}, {"money", 2.5}}}).dump()}}}};
        const json pushed = postTo(server, QStringLiteral("bill/syncall"),
                                   {{"uid", user.uid}, {"v", QString::fromStdString(bills.dump())}}, "en", user.token);
        ASSERT_EQ(pushed["ec"], 200) << pushed.dump();
        // A month end of the user's asset.
        ASSERT_EQ(postTo(server, QStringLiteral("asset/submit"),
                         {{"uid", user.uid}, {"v", R"({"id":42,"name":"Bank","type":1,"stype":12})"}}, "en", user.token)["ec"],
                  200);
        const json month = postTo(server, QStringLiteral("assetline/submit"),
                                  {{"uid", user.uid},
                                   {"v", R"([{"dataid":"4220240331","userid":"","assetid":42,"time":1711839600,"value":5}])"}},
                                  "en", user.token);
        ASSERT_EQ(month["data"]["list"].size(), 1u) << month.dump();
        // Without the token, or with another, the request ends the login.
        const json foreign = postTo(server, QStringLiteral("book/list"), {{"uid", user.uid}, {"t", "-1"}});
        // The uid is a real one but the request has no token. The reply must have code 8888 and
        // mention 40005 in its text.
        EXPECT_EQ(foreign["ec"], 8888);
        EXPECT_NE(foreign["em"].get<std::string>().find("40005"), std::string::npos);
        // The control paths are off.
        EXPECT_EQ(server.call("POST", QStringLiteral("__control/reset")).status, 404);
        // A second server on the same file does not start.
        TestServer second(arguments());
        // The first server is still running here and holds the file. The second has to give up and
        // leave it alone, as the first is expected to stop normally on the next line.
        EXPECT_FALSE(second.isRunning());
        // The exit code 0 means an orderly stop. It is checked inside the block, before the file
        // is read and opened by another server.
        EXPECT_EQ(server.stop(), 0);
    }
    // Only digests of secrets reach the file.
    QFile file(_dir.filePath(QStringLiteral("server.db")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SQLite may keep recent changes in the "-wal" file beside the database, so both are searched.
    // If there is no such file, nothing is added.
    const QByteArray bytes = file.readAll() + [&] {
        QFile wal(_dir.filePath(QStringLiteral("server.db-wal")));
        return wal.open(QIODevice::ReadOnly) ? wal.readAll() : QByteArray();
    }();
    // What is searched for is the digest the client sends, not the plain password: whoever has it
    // can log in with it, so it counts as a secret just like the token.
    EXPECT_FALSE(bytes.contains(md5Hex(QStringLiteral("pw")).toLatin1()));
    EXPECT_FALSE(bytes.contains(user.token));

    TestServer server(arguments());
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The token from before the restart is used again, so logins are kept in the file as well.
    const json books = postTo(server, QStringLiteral("book/list"), {{"uid", user.uid}, {"t", "-1"}}, "en", user.token);
    ASSERT_EQ(books["ec"], 200) << books.dump();
    ASSERT_EQ(books["data"]["list"].size(), 2u);  // the default book, then the one made
    EXPECT_EQ(books["data"]["list"][1]["name"], "Home");
    const json pulled = postTo(server, QStringLiteral("syncv2/pull"),
                               {{"uid", user.uid}, {"bookid", "-1"}, {"lasttimes", "{}"}, {"pageoffset", "0"}}, "en",
                               user.token);
    ASSERT_EQ(pulled["ec"], 200) << pulled.dump();
    // The request names the default book, which is empty, yet the bill of the other book comes in
    // the same reply, because a pull goes on through the user's books.
    ASSERT_EQ(pulled["data"]["changes"].size(), 1u);
    EXPECT_EQ(pulled["data"]["changes"][0]["money"], 2.5);
    const json months = postTo(server, QStringLiteral("assetline/list"), {{"uid", user.uid}}, "en", user.token);
    ASSERT_EQ(months["data"]["list"].size(), 1u) << months.dump();
    EXPECT_EQ(months["data"]["list"][0]["value"], 5);
    const json login = postTo(server, QStringLiteral("account/login"), {{"v", "13800000000"}, {"pwd", md5Hex("pw")}});
    EXPECT_EQ(login["ec"], 200) << login.dump();
}

// A user shapes the local book's spending tree: a category with three
// subcategories, a rename, a move, a new order and a delete whose bills
// move on. Each answer holds across a restart, the order included, and the
// moved bills come with the next pull.
TEST_F(StateFileTest, ACategoryTreeAndItsMovedBillsSurviveARestart) {
    Login user;
    json before;
    qint64 moved = 0, replacement = 0;
    // The user is captured by reference because he is registered only later, inside the block.
    // Here, uid and token are still empty.
    const auto call = [&](TestServer& server, const char* path, Fields fields) {
        fields.insert(fields.begin(), {QStringLiteral("uid"), user.uid});
        const json reply = postTo(server, QString::fromLatin1(path), fields, "en", user.token);
        EXPECT_EQ(reply["ec"], 200) << path << " " << reply.dump();
        return reply["data"];
    };
    // Asks for the spending side only, so positions in the returned list are those among the
    // top-level categories of type 0.
    const auto tree = [&](TestServer& server) {
        return call(server, "category/listv2", {{"bookid", "-1"}, {"t", "0"}})["list"];
    };
    // Reads a single page, which is enough for the two bills of this test. The result is null when
    // the bill is not on it or has no category, and then the comparison with an id fails.
    const auto pulledCategoryOf = [&](TestServer& server, qint64 bill) {
        const json pulled = call(server, "syncv2/pull", {{"bookid", "-1"}, {"lasttimes", "{}"}, {"pageoffset", "0"}});
        for (const json& change : pulled["changes"])
            if (change["id"] == bill) return change.value("cateid", json());
        return json();
    };
    {
        TestServer server(arguments());
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        user = registerUser(server, QStringLiteral("13800000001"), QStringLiteral("pw"), outboxFile());
        const json defaults = tree(server);
        ASSERT_GE(defaults.size(), 3u);
        const qint64 food = defaults[0]["id"].get<qint64>();
        // Made after the defaults were read, so "defaults" does not contain it. The new order
        // below counts on that and adds Pets separately.
        const json pets = call(server, "category/submitv2", {{"v", "Pets"}, {"t", "0"}, {"icon", "assets/category/pets.png"}});
        const QString petsId = QString::number(pets["id"].get<qint64>());
        // The subcategories take their parent's type whatever "t" says.
        const json made = call(server, "category/submitmultiple",
                               {{"v", R"([{"name":"Food","icon":"a.png"},{"name":"Toys","icon":"b.png"},)"
                                      R"({"name":"Vet","icon":"c.png"}])"},
                                {"t", "1"},
                                {"parentid", petsId}});
        // The replies come in the order sent: 0 is Food, 1 is Toys and 2 is Vet. The ids taken by
        // position below depend on it. "Food" is allowed although a top-level category has that
        // name, as the two have different parents.
        ASSERT_EQ(made["list"].size(), 3u) << made.dump();
        for (const json& sub : made["list"]) EXPECT_EQ(sub["type"], 0);
        const QString toys = QString::number(made["list"][1]["id"].get<qint64>());
        const QString vet = QString::number(made["list"][2]["id"].get<qint64>());
        // With "did" the call renames and keeps the id. The same id is used below as the target
        // for the bills.
        EXPECT_EQ(call(server, "category/submitv2", {{"v", "Toys and games"}, {"t", "0"}, {"did", toys}})["name"],
                  "Toys and games");
        // Moves Vet from Pets to the default category at the top of the list, so that two parents
        // change.
        EXPECT_EQ(call(server, "category/movesubcate", {{"did", vet}, {"parentid", QString::number(food)}})["parentid"],
                  food);
        // Pets first, the rest as they were.
        json order = json::array({pets["id"]});
        // The array must list the top-level ids in full: Pets, then the defaults in their old
        // order. This puts the former first category at position 1, where the check of Vet looks
        // for it.
        for (const json& c : defaults) order.push_back(c["id"]);
        call(server, "category/reorder2", {{"v", QString::fromStdString(order.dump())}});
        // Two bills in "Food" of Pets; the category goes, the bills go to Toys.
        moved = made["list"][0]["id"].get<qint64>();
        // This is Toys, by now called "Toys and games".
        replacement = made["list"][1]["id"].get<qint64>();
        const json bills = json::array({{{"id", 31}, {"userid", user.uid.toStdString()}, {"bookid", -1}, {"money", 4},
                                         {"cateid", moved}},
                                        {{"id", 32}, {"userid", user.uid.toStdString()}, {"bookid", -1}, {"money", 6},
                                         {"cateid", moved}}});
        call(server, "bill/syncall",
             {{"v", QString::fromStdString(json{{"bills", {{"changelist", bills.dump()}}}}.dump())}});
        const json check = call(server, "category/deletecheckv2", {{"did", QString::number(moved)}});
        EXPECT_EQ(check["count"], 2);
        EXPECT_EQ(call(server, "category/deletev2",
                       {{"did", QString::number(moved)}, {"newcateid", QString::number(replacement)}})["v"],
                  1);
        // The running server's pull brings the move.
        EXPECT_EQ(pulledCategoryOf(server, 31), replacement);
        // Taken after the last change, as the picture to compare with after the restart. Pets
        // began with three sub-categories; Food was deleted and Vet moved away, so one is left.
        before = tree(server);
        ASSERT_EQ(before[0]["name"], "Pets");
        ASSERT_EQ(before[0]["sublist"].size(), 1u);
        EXPECT_EQ(before[0]["sublist"][0]["name"], "Toys and games");
        bool vetUnderFood = false;
        // Position 1 is the default category that was first before Pets was put ahead of it. Vet
        // is searched for by name among the defaults there, so its place in the list does not
        // matter.
        for (const json& sub : before[1]["sublist"]) vetUnderFood = vetUnderFood || sub["name"] == "Vet";
        EXPECT_TRUE(vetUnderFood);
        EXPECT_EQ(server.stop(), 0);
    }
    TestServer server(arguments());
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // Comparing the texts covers ids, names, nesting and order at once. The json type used here
    // keeps its members in order, so even their sequence has to be the same.
    EXPECT_EQ(tree(server).dump(), before.dump());
    // The other one of the two bills is checked here, so between them the two pulls show that both
    // were moved.
    EXPECT_EQ(pulledCategoryOf(server, 32), replacement);
    EXPECT_EQ(call(server, "category/deletecheckv2", {{"did", QString::number(replacement)}})["count"], 2);
}

// A state file of the older sync layout (one stream of bills per user) is
// moved into the books' streams on start: both members of a shared book then
// pull all of its bills, a user's default book stays his own, and the times a
// device kept for its default book stay exact.
TEST_F(StateFileTest, BillsOfTheOlderPerUserLayoutAreSharedByBookAfterTheStart) {
    Login owner, member;
    qint64 book = 0;
    {
        // This first run only makes the accounts, the shared book and the membership through the
        // program itself. No bills are sent, so the bill rows can then be written by hand in the
        // old layout.
        TestServer server(arguments());
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        owner = registerUser(server, QStringLiteral("13800000011"), QStringLiteral("pw"), outboxFile());
        member = registerUser(server, QStringLiteral("13800000012"), QStringLiteral("pw"), outboxFile());
        book = call(server, owner, "book/submit", {{"v", R"({"name":"Home"})"}})["v"]["bookid"].get<qint64>();
        const json code = call(server, owner, "book/invitecode", {{"bookid", QString::number(book)}});
        call(server, member, "book/addbycode", {{"v", QString::fromStdString(code["v"].get<std::string>())}});
        // The server must have let go of the file before rows are written into it.
        EXPECT_EQ(server.stop(), 0);
    }
    // The rows as the older server wrote them.
    const auto oldBill = [](qint64 id, const Login& user, qint64 inBook, qint64 version, bool deleted = false) {
        // A row of the old layout names no user within the value, as its owner is the user it is
        // filed under. A deletion keeps id, book and version but has a null bill.
        return json{{"id", id},
                    {"book", inBook},
                    {"version", version},
                    {"deleted", deleted},
                    {"bill", deleted ? json() : json{{"id", id}, {"userid", user.uid.toStdString()}, {"bookid", inBook},
                                                     {"money", 2.5}, {"status", 1}}}};
    };
    // The versions count per user: 1 to 3 for the owner with the clock at 3, and 1 for the member.
    // In the shared book, bill 1 and bill 11 therefore both have version 1, and a merged stream
    // cannot simply take the old numbers over.
    writeSyncRows({{owner.uid, QStringLiteral("clock"), 3},
                   {owner.uid, QStringLiteral("bill/1"), oldBill(1, owner, book, 1)},
                   {owner.uid, QStringLiteral("bill/2"), oldBill(2, owner, -1, 2)},
                   {owner.uid, QStringLiteral("bill/3"), oldBill(3, owner, book, 3, true)},
                   {member.uid, QStringLiteral("clock"), 1},
                   {member.uid, QStringLiteral("bill/11"), oldBill(11, member, book, 1)}});
    // The first start does the move and the second finds it done. Equal results in both rounds
    // show that the move is kept and does no harm when the server starts again.
    for (int start = 0; start < 2; ++start) {
        TestServer server(arguments());
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        // The owner's device had seen everything: of its default book
        // nothing comes again, of the shared book everything once more.
        const json seen = {{"-1", 2}, {std::to_string(book), 3}};
        // Bill 2 has version 2, so the time 2 of the default book still covers it. By the old
        // numbers the time 3 would also hide bill 1 and deletion 3 of the shared book, and the
        // device would miss bill 11, so the whole book has to come again.
        const Pulled again = pullFrom(server, owner, seen);
        EXPECT_EQ(again.books, (std::map<qint64, qint64>{{1, book}, {11, book}})) << start;
        EXPECT_EQ(again.deleted, (std::set<qint64>{3})) << start;
        // The member starts with no times and gets the owner's bill beside his own. The owner's
        // bill 2 must not appear, as it is in a default book.
        const Pulled fresh = pullFrom(server, member, json::object());
        EXPECT_EQ(fresh.books, (std::map<qint64, qint64>{{1, book}, {11, book}})) << start;
        // With no times the owner also gets bill 2, so it was left out above because the device
        // had it and not because it was lost.
        EXPECT_EQ(pullFrom(server, owner, json::object()).books, (std::map<qint64, qint64>{{1, book}, {2, -1}, {11, book}}))
            << start;
        EXPECT_EQ(server.stop(), 0);
    }
    // No row of the older layout is left.
    EXPECT_EQ(syncRowsLike("%"), 0);
}

// A state file that kept each bill's change as a row of the generic state
// (one row a bill and stream, with the streams' clocks, the members' joins
// and the seeded categories beside them) is moved into the bill tables on
// start: the versions, deletions, join marks and categories stay as they
// were, and the rows go.
TEST_F(StateFileTest, BillRowsOfTheGenericStateMoveIntoTheBillTablesOnStart) {
    Login owner, member;
    qint64 book = 0;
    {
        TestServer server(arguments());
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        owner = registerUser(server, QStringLiteral("13800000021"), QStringLiteral("pw"), outboxFile());
        member = registerUser(server, QStringLiteral("13800000022"), QStringLiteral("pw"), outboxFile());
        book = call(server, owner, "book/submit", {{"v", R"({"name":"Home"})"}})["v"]["bookid"].get<qint64>();
        const json code = call(server, owner, "book/invitecode", {{"bookid", QString::number(book)}});
        call(server, member, "book/addbycode", {{"v", QString::fromStdString(code["v"].get<std::string>())}});
        EXPECT_EQ(server.stop(), 0);
    }
    // In this layout the value names the user itself, because the rows of a shared book are not
    // filed under one.
    const auto change = [](qint64 id, const Login& user, qint64 inBook, qint64 version, bool deleted = false) {
        return json{{"id", id},
                    {"book", inBook},
                    {"user", user.uid.toStdString()},
                    {"version", version},
                    {"deleted", deleted},
                    {"bill", deleted ? json() : json{{"id", id}, {"userid", user.uid.toStdString()}, {"bookid", inBook},
                                                     {"money", 2.5}, {"status", 1}}}};
    };
    const std::string bookText = std::to_string(book);
    // The keys hold the book and then the bill, as in "b/-1/5". Rows of the default book are filed
    // under the owner, those of the shared book under no user. The clock of a stream may be ahead
    // of its bills: the shared book's is 3 while bill 8 has version 2.
    writeSyncRows({{owner.uid, QStringLiteral("b/-1/5"), change(5, owner, -1, 7)},
                   {owner.uid, QStringLiteral("b/-1/6"), change(6, owner, -1, 6, true)},
                   {owner.uid, QStringLiteral("clock/-1"), 7},
                   {owner.uid, QStringLiteral("categories/-1"),
                    json::array({{{"id", 77}, {"name", "Pets"}, {"bookid", -1}, {"type", 0}}})},
                   {QString(), QStringLiteral("b/%1/8").arg(book), change(8, owner, book, 2)},
                   {QString(), QStringLiteral("clock/%1").arg(book), 3},
                   {member.uid, QStringLiteral("joined/%1").arg(book), 3}});

    // As in the test before, the second start checks that the tables filled by the first are read
    // back unchanged.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        TestServer server(arguments());
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        const Pulled all = pullFrom(server, owner, json::object());
        EXPECT_EQ(all.books, (std::map<qint64, qint64>{{5, -1}, {8, book}}));
        EXPECT_EQ(all.deleted, (std::set<qint64>{6}));
        // This has to hold before the next line, since at() throws for a missing book. The single
        // category from the hand-written row comes back in place of a default tree.
        ASSERT_EQ(all.categories.count(-1), 1u);
        EXPECT_EQ(all.categories.at(-1)[0]["name"], "Pets");
        // A device that had seen the deletion (version 6) gets only the
        // newer change.
        const Pulled after = pullFrom(server, owner, {{"-1", 6}, {bookText, 3}});
        // Bill 5 has version 7 and is newer than 6, while the deletion of bill 6 is exactly
        // version 6 and counts as seen. Bill 8 with version 2 is covered by the shared book's time
        // 3. This works only if the versions were moved unchanged.
        EXPECT_EQ(after.books, (std::map<qint64, qint64>{{5, -1}}));
        EXPECT_TRUE(after.deleted.empty());
        // The member's times from before his join say nothing of the book.
        EXPECT_EQ(pullFrom(server, member, {{bookText, 2}}).books, (std::map<qint64, qint64>{{8, book}}));
        // The member joined at 3. A time of 2 is older than that and is ignored, so bill 8 came
        // although its version is not above 2. A time of 3 is from after the join and counts, so
        // there is nothing left to send.
        EXPECT_TRUE(pullFrom(server, member, {{bookText, 3}}).books.empty());
        EXPECT_EQ(server.stop(), 0);
    }
    EXPECT_EQ(syncRowsLike("%"), 0);
}

TEST(StateFileOptionTest, AnUnreadableStateFileStopsTheServer) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes do not begin with the header of an SQLite database, so the file cannot be opened
    // as one.
    file.write(QByteArray(4096, 'x'));
    file.close();
    TestServer server({QStringLiteral("--data"), path});
    EXPECT_FALSE(server.isRunning());
    // The server has to end by itself, with exit code 1, within five seconds. It must not start on
    // an empty state in place of the file it was given.
    EXPECT_EQ(server.waitForExit(5000), 1);
}

}  // namespace

namespace {

TEST_F(EndpointModulesTest, RepeatTaskToggleMovesBetweenRunningAndPaused) {
    // The submit has no id, so it creates the task; a new task begins with status 1, running.
    const json saved = post(QStringLiteral("repeat_task/submit"), {{"uid", "7"}, {"v", R"({"type":0,"data":null})"}});
    ASSERT_EQ(saved["ec"], 200);
    const json task = saved["data"]["task"];
    EXPECT_EQ(task["status"], 1);
    // The id may arrive as a string or as a number; both are turned into the text the form field
    // needs.
    const QString id = task["id"].is_string() ? QString::fromStdString(task["id"].get<std::string>())
                                              : QString::number(task["id"].get<qint64>());
    // Sends the same request each time, with no wanted state in it, and returns the status that
    // results. Two calls in a row must therefore give 0, paused, and then 1 again.
    const auto toggled = [&] {
        const json reply = post(QStringLiteral("repeat_task/toggle"), {{"uid", "7"}, {"did", id}});
        EXPECT_EQ(reply["ec"], 200);
        return reply["data"]["task"]["status"];
    };
    EXPECT_EQ(toggled(), 0);
    EXPECT_EQ(toggled(), 1);
    // The task belongs to user 7, so user 8 cannot switch it even with the right id.
    EXPECT_NE(post(QStringLiteral("repeat_task/toggle"), {{"uid", "8"}, {"did", id}})["ec"], 200);
}

TEST_F(EndpointModulesTest, RepeatTasksBookTheirDueRunsUntilTheirEnd) {
    // Puts the server's clock at noon of the given day in the local time zone, the one in which
    // the expected bill times below are worked out too. The lambda returns nothing, as ASSERT
    // requires.
    const auto setClock = [](const QDate& day) {
        const qint64 ms = QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"),
                                QByteArray::fromStdString(json{{"ms", ms}}.dump())).status, 200);
    };
    // Wraps the schedule and the bill's fields into a task of type 0. Submitting it already books
    // the runs that are due by the server's clock, so the clock must be set beforehand.
    const auto submit = [](const json& data) {
        json task{{"type", 0}, {"data", data}};
        return post(QStringLiteral("repeat_task/submit"), {{"uid", "7"}, {"v", QString::fromStdString(task.dump())}});
    };
    const auto listed = [] {
        return post(QStringLiteral("repeat_task/list"), {{"uid", "7"}, {"page", "0"}, {"flts", R"({"sort":"0,0"})"}})
            ["data"]["list"];
    };
    setClock(QDate(2024, 5, 15));
    // Daily from today: today's bill at once, with the pack id; ends after 3.
    const json daily = submit({{"start", "2024-05-15"}, {"repeat", {{"type", "day"}, {"value", nullptr}}},
                               {"end", {{"date", nullptr}, {"count", 3}}}, {"money", 12.5}, {"time", "9:5"},
                               {"remark", "gym"}, {"bookid", -1}, {"fromid", 4}, {"cateid", 11}});
    ASSERT_EQ(daily["ec"], 200) << daily.dump();
    // Only the run of 15 May is due. The reply carries the booked bills along with the task, so
    // the client has them without a pull.
    ASSERT_EQ(daily["data"]["bills"].size(), 1u);
    const json& bill = daily["data"]["bills"][0];
    // The pack id links a bill to the task that made it, and the test uses it below to pick out
    // the daily bills.
    EXPECT_EQ(bill["packid"], daily["data"]["task"]["packid"]);
    // Marked as a repeat task's, for the search's bill-source filter.
    EXPECT_EQ(bill["platform"], 120);
    EXPECT_EQ(bill["money"], 12.5);
    // The task's "fromid" becomes the bill's "assetid".
    EXPECT_EQ(bill["assetid"], 4);
    // The time "9:5" has no leading zeros and must be read as 09:05 on the day of the run.
    EXPECT_EQ(bill["time"], QDateTime(QDate(2024, 5, 15), QTime(9, 5)).toSecsSinceEpoch());
    EXPECT_EQ(daily["data"]["task"]["count"], 1);
    // Monthly on the 30th and on the last day, from 31 January.
    const json monthly = submit({{"start", "2024-01-31"}, {"repeat", {{"type", "month"}, {"value", {"30", "32"}}}},
                                 {"money", 5}});
    // The start is 31 January, so the 30th of that month is already past and January gives one
    // bill. With February's one, March's two and April's one, that makes five.
    ASSERT_EQ(monthly["ec"], 200);
    // 01-31, 02-29 (no 30th), 03-30, 03-31, 04-30 (once), none yet in May.
    EXPECT_EQ(monthly["data"]["bills"].size(), 5u);
    // A future start books nothing yet.
    const json weekly = submit({{"start", "2024-06-01"}, {"repeat", {{"type", "week"}, {"value", {"3"}}}}, {"money", 1}});
    ASSERT_EQ(weekly["ec"], 200);
    EXPECT_TRUE(weekly["data"]["bills"].empty());

    // Two days on, a bill pull alone books the daily runs and brings them.
    setClock(QDate(2024, 5, 17));
    const json pulled = post(QStringLiteral("syncv2/pull"),
                             {{"uid", "7"}, {"bookid", "-1"}, {"lasttimes", "{}"}, {"pageoffset", "0"}});
    ASSERT_EQ(pulled["ec"], 200) << pulled.dump();
    // The pull also brings the five monthly bills, so the daily ones are counted by their pack id:
    // 15, 16 and 17 May. No request for repeat tasks was made in between.
    int dailyBills = 0;
    for (const json& change : pulled["data"]["changes"])
        if (change["packid"] == daily["data"]["task"]["packid"]) ++dailyBills;
    EXPECT_EQ(dailyBills, 3);

    // Five days on: the daily task stopped at 3 and is done.
    setClock(QDate(2024, 5, 20));
    const json list = listed();
    ASSERT_EQ(list.size(), 3u);
    for (const json& task : list) {
        // The three tasks are told apart by their remark. The others have none, and value() gives
        // an empty text for them, so they are passed over.
        if (task["data"].value("remark", std::string()) != "gym") continue;
        // By 20 May six daily runs would have been due, but the end was set to three. The status
        // -1 marks a finished task, as against 1 for running and 0 for paused.
        EXPECT_EQ(task["count"], 3);
        EXPECT_EQ(task["status"], -1);
    }
}

TEST_F(EndpointModulesTest, RepeatTaskSubmitGivesANewTaskAPackIdAndKeepsIt) {
    const json saved = post(QStringLiteral("repeat_task/submit"), {{"uid", "7"}, {"v", R"({"type":0,"data":null})"}});
    ASSERT_EQ(saved["ec"], 200);
    json task = saved["data"]["task"];
    // The request contained no pack id, so this one was given by the server.
    ASSERT_TRUE(task["packid"].is_number_integer());
    const qint64 pack = task["packid"].get<qint64>();
    EXPECT_GT(pack, 0);
    // The task is sent back as it was received, with its id and pack id, and one member changed.
    // The id makes the submit an edit.
    task["type"] = 1;
    const json again = post(QStringLiteral("repeat_task/submit"), {{"uid", "7"}, {"v", QString::fromStdString(task.dump())}});
    ASSERT_EQ(again["ec"], 200);
    EXPECT_EQ(again["data"]["task"]["packid"], pack);
    EXPECT_EQ(again["data"]["task"]["type"], 1);
    const json list = post(QStringLiteral("repeat_task/list"), {{"uid", "7"}, {"page", "0"}, {"flts", R"({"sort":"0,0"})"}});
    // One entry shows that the second submit changed the task in place and did not add another.
    ASSERT_EQ(list["data"]["list"].size(), 1u);
}

}  // namespace
