// The program's own server (--data) under hostile input: verification codes
// that never travel in a reply, values of the wrong kind refused without a
// trace, storage keys that belong to their first uploader, owner-only files
// and a data file that one server at a time may use.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "support/data_mode_server.h"
#include "support/server_outbox.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;
using Fields = data_mode::Fields;

// Runs the server on a data file and checks that refused requests change nothing, that codes and
// storage keys serve only their owners, and that the file has one server at a time. Most tests use
// a shared fixture, which registers users and posts with their login token; they read verification
// codes from the outbox file and restart the server to see what reached the disk. The two tests
// that set the clock or read the request log start a plain TestServer instead.
QString dataModeMd5(const QString& text) { return data_mode::md5(text); }
QByteArray dataModeForm(const Fields& fields) { return data_mode::form(fields); }

using DataModeTest = DataModeServerTest;

TEST_F(DataModeTest, TheResetCodeReachesOnlyTheOutboxSoNoOneElseCanTakeTheAccount) {
    const Login victim = registerUser(QStringLiteral("victim@b.c"), QStringLiteral("secret"));
    ASSERT_FALSE(victim.uid.isEmpty());

    // Another local process asks for a reset code of the victim's account.
    const json asked = post(QStringLiteral("account/getverifycode"), {{"v", "victim@b.c"}, {"t", "2"}});
    ASSERT_EQ(asked["ec"], 200) << asked.dump();
    // The code is read from the outbox file beside the data file, as the account's owner would do
    // it.
    const QString code = server_outbox::lastCodeInFile(outboxFile(), QStringLiteral("victim@b.c"));
    ASSERT_EQ(code.size(), 16);
    const std::string reply = asked.dump();
    EXPECT_EQ(reply.find(code.toStdString()), std::string::npos);
    // The reply holds only the digest the client compares a typed code with.
    EXPECT_EQ(asked["data"]["v"], dataModeMd5(QStringLiteral("victim@b.c") + QStringLiteral("vQ7") + code).toStdString());

    // Whatever the reply holds does not set the password.
    const QString digest = QString::fromStdString(asked["data"]["v"].get<std::string>());
    // These four guesses are the first four wrong tries, and the code "1" below is the fifth.
    // Adding or dropping a guess shifts the count and changes what the later steps prove.
    for (const QString& guess : {digest, QStringLiteral("000000"), digest.left(6), QStringLiteral("victim@b.c")}) {
        SCOPED_TRACE(guess.toStdString());
        EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "victim@b.c"}, {"code", guess}, {"pwd", dataModeMd5("mine")}})["ec"],
                  400);
    }
    // The fifth wrong try uses the code up: even the right one is refused then.
    EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "victim@b.c"}, {"code", "1"}, {"pwd", dataModeMd5("mine")}})["ec"],
              400);
    EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "victim@b.c"}, {"code", code}, {"pwd", dataModeMd5("mine")}})["ec"],
              400);
    // The two logins together show that the password is unchanged: the new one fails and the old
    // one still works.
    EXPECT_NE(post(QStringLiteral("account/login"), {{"v", "victim@b.c"}, {"pwd", dataModeMd5("mine")}})["ec"], 200);
    EXPECT_EQ(post(QStringLiteral("account/login"), {{"v", "victim@b.c"}, {"pwd", dataModeMd5("secret")}})["ec"], 200);

    // The owner, reading the outbox, resets the password with a fresh code, once.
    ASSERT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", "victim@b.c"}, {"t", "2"}})["ec"], 200);
    const QString fresh = server_outbox::lastCodeInFile(outboxFile(), QStringLiteral("victim@b.c"));
    EXPECT_NE(fresh, code);
    EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "victim@b.c"}, {"code", fresh}, {"pwd", dataModeMd5("new")}})["ec"], 200);
    // The code was spent by the reset just before, so a second reset with it is refused and the
    // password stays "new".
    EXPECT_EQ(post(QStringLiteral("account/setpwd"), {{"account", "victim@b.c"}, {"code", fresh}, {"pwd", dataModeMd5("x")}})["ec"], 400);
    EXPECT_EQ(post(QStringLiteral("account/login"), {{"v", "victim@b.c"}, {"pwd", dataModeMd5("new")}})["ec"], 200);

    // Codes are kept only as digests in the data file.
    QFile db(dataFile());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    // SQLite may hold recent writes in the -wal file until a checkpoint moves them into the main
    // file, so both are searched while the server still runs. If there is no -wal file, it adds
    // nothing.
    QFile wal(dataFile() + QStringLiteral("-wal"));
    const QByteArray bytes = db.readAll() + (wal.open(QIODevice::ReadOnly) ? wal.readAll() : QByteArray());
    EXPECT_FALSE(bytes.contains(code.toLatin1()));
    EXPECT_FALSE(bytes.contains(fresh.toLatin1()));
}

TEST(VerificationCodeClockTest, ACodeEndsAfterTenMinutes) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The path needs a slash, since both halves go into the signature. A body that is not JSON
    // gives a discarded value instead of an exception.
    auto post = [&](const QString& path, const Fields& fields) {
        const QStringList parts = path.split(QLatin1Char('/'));
        auto headers = test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8());
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        return json::parse(server.call("POST", path, dataModeForm(fields), headers).body.toStdString(), nullptr, false);
    };
    constexpr qint64 kStart = 1700000000000;
    // The limit is 10 * 60 * 1000 = 600000 ms and is itself too late: one millisecond earlier the
    // code is accepted, at exactly ten minutes it is refused.
    for (const auto& [waitedMs, accepted] : {std::pair{qint64(599999), true}, std::pair{qint64(600000), false}}) {
        SCOPED_TRACE(waitedMs);
        ASSERT_TRUE(server.reset());
        // The clock is set before the code is requested, so that its age counts from kStart.
        ASSERT_TRUE(server_outbox::setClock(server, kStart));
        ASSERT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", "a@b.c"}, {"t", "1"}})["ec"], 200);
        const QString code = server_outbox::lastCodeFor(server, QStringLiteral("a@b.c"));
        ASSERT_FALSE(code.isEmpty());
        ASSERT_TRUE(server_outbox::setClock(server, kStart + waitedMs));
        // Registration carries the code inside the JSON record, unlike setpwd, which takes it as a
        // form field.
        const json registration = {{"pwd", dataModeMd5("pw").toStdString()}, {"code", code.toStdString()}, {"account", "a@b.c"}};
        const json made = post(QStringLiteral("account/register"), {{"v", QString::fromStdString(registration.dump())}});
        EXPECT_EQ(made["ec"] == 200, accepted) << made.dump();
    }
}

TEST(RequestLogTest, TheInMemoryServerRecordsUploadsWithoutTheirBytes) {
    TestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    const QByteArray bytes(4096, 'j');
    // The status is not looked at: the upload must be recorded whatever the server answers to this
    // token.
    server.call("POST", QStringLiteral("storage/upload?key=bill/x.jpg"), bytes,
                {{"Authorization", "UpToken none"}, {"Content-Type", "image/jpeg"}});
    server.call("POST", QStringLiteral("common/ping"), "a=1", test_signing::signedHeaders("common", "ping"));
    const json requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The path is logged without its query, and the size stands in for the bytes. The ping below
    // shows that an ordinary form body is logged in full.
    EXPECT_EQ(requests[0]["path"], "storage/upload");
    EXPECT_EQ(requests[0]["body"], "");
    EXPECT_EQ(requests[0]["body_size"], 4096);
    EXPECT_EQ(requests[1]["body"], "a=1");
}

TEST_F(DataModeTest, AValueOfTheWrongKindIsRefusedAndNothingOfItIsStored) {
    const Login user = registerUser(QStringLiteral("u@b.c"));
    ASSERT_FALSE(user.uid.isEmpty());
    const QString uid = user.uid;
    struct Case {
        const char* path;
        Fields fields;
    };
    // The bad value is the last field of each case, which the trace below relies on. In the
    // category list the first entry is good and the second bad, so the list has to be refused as a
    // whole. A number sent as text, "1", is not converted. The 300 brackets are balanced and thus
    // valid JSON, refused for their depth, while the 100000 braces are never closed.
    const std::vector<Case> cases = {
        {"account/register", {{"v", R"({"name":1,"pwd":"0123456789abcdef0123456789abcdef","code":"1","account":"x@b.c"})"}}},
        {"account/register", {{"v", R"({"name":"n","pwd":5,"account":"x@b.c"})"}}},
        {"book/submit", {{"uid", uid}, {"v", R"({"name":7})"}}},
        {"book/submit", {{"uid", uid}, {"v", R"({"name":"Trip","cover":["c"]})"}}},
        {"category/submitmultiple", {{"uid", uid}, {"t", "0"}, {"v", R"([{"name":"Ok","icon":"i"},{"name":3,"icon":"i"}])"}}},
        {"asset/submit", {{"uid", uid}, {"v", R"({"name":"Cash","type":1,"stype":11,"status":"on"})"}}},
        {"asset/submit", {{"uid", uid}, {"v", R"({"name":"Cash","type":"1","stype":11})"}}},
        {"tag/submittag", {{"uid", uid}, {"v", R"({"name":"Bus","color":{"r":1}})"}}},
        {"budget/submitv2", {{"uid", uid}, {"bookid", "-1"}, {"flts", "{}"}, {"changelist", R"([{"money":"ten"}])"}}},
        // A record that is not an object where one is expected.
        {"usercard/submit", {{"uid", uid}, {"v", R"([1,2])"}}},
        // JSON nested deeper than the client accepts, in a form field.
        {"book/submit", {{"uid", uid}, {"v", QString(300, QLatin1Char('[')) + QString(300, QLatin1Char(']'))}}},
        {"client/log", {{"uid", uid}, {"did", "d"}, {"json", QString(100000, QLatin1Char('{'))}}},
    };
    for (const Case& c : cases) {
        // Cutting to 80 characters keeps the long nested values out of the failure message.
        SCOPED_TRACE(std::string(c.path) + " " + c.fields.back().second.left(80).toStdString());
        const json reply = post(QString::fromLatin1(c.path), c.fields, user.token);
        EXPECT_EQ(reply["ec"], 400) << reply.dump();
        // Deep nesting can exhaust the stack of a recursive parser, so a refusal counts only if
        // the process still answers afterwards.
        EXPECT_TRUE(pingAnswers());
    }
    // Nothing of the refused requests was kept, not even the part of a list
    // that came before the bad entry, nor across a restart.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const json assets = post(QStringLiteral("asset/list"), {{"uid", uid}, {"status", "0"}}, user.token);
        ASSERT_EQ(assets["ec"], 200) << assets.dump();
        EXPECT_TRUE(assets["data"]["list"].empty());
        const json books = post(QStringLiteral("book/list"), {{"uid", uid}, {"t", "-1"}}, user.token)["data"]["list"];
        ASSERT_EQ(books.size(), 1u);  // only the user's default book
        EXPECT_EQ(books[0]["bookid"], -1);
        const json categories = post(QStringLiteral("category/listv2"), {{"uid", uid}, {"bookid", "-1"}}, user.token);
        // The whole reply is searched, so the good entry of the refused list would be found at any
        // level.
        EXPECT_EQ(categories.dump().find("\"Ok\""), std::string::npos);
        // The password is the one from the first register case, so a 200 here would mean that the
        // account had been created after all.
        EXPECT_EQ(post(QStringLiteral("account/login"), {{"v", "x@b.c"}, {"pwd", "0123456789abcdef0123456789abcdef"}})["ec"], 400);
        start();
    }
}

TEST_F(DataModeTest, ADeeplyNestedCrashLogIsRefused) {
    // The object around the array adds one more level, so 257 brackets make a depth of 258. Both
    // bodies are well-formed JSON.
    for (const int depth : {257, 100000}) {
        SCOPED_TRACE(depth);
        const QByteArray body = "{\"logs\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
        const auto reply = _server->call("POST", QStringLiteral("logs?Api-Version=1.0.0"), body,
                                         {{"app-secret", "8f3c2a71-5d4e-4b9a-a6c0-2e7f19d3b845"},
                                          {"install-id", "i"},
                                          {"Content-Type", "application/json"}});
        // This endpoint takes a raw JSON body and refuses through the HTTP status, not through an
        // "ec" field in the reply.
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_TRUE(pingAnswers());
    }
}

TEST_F(DataModeTest, AStorageKeyBelongsToItsFirstUploader) {
    const Login alice = registerUser(QStringLiteral("alice@b.c"));
    const Login mallory = registerUser(QStringLiteral("mallory@b.c"));
    // The upload token belongs to the user whose uid and login token ask for it, and so tells the
    // server who is uploading.
    auto tokenOf = [&](const Login& user) {
        const json reply = post(QStringLiteral("common/uploadtoken"), {{"uid", user.uid}, {"dt", "1"}}, user.token);
        return QByteArray::fromStdString(reply["data"]["v"].get<std::string>());
    };
    const QByteArray aliceToken = tokenOf(alice);
    const QByteArray malloryToken = tokenOf(mallory);
    auto upload = [&](const QByteArray& token, const QByteArray& bytes, const QString& query) {
        return _server->call("POST", QStringLiteral("storage/upload?") + query, bytes,
                             {{"Authorization", "UpToken " + token}, {"Content-Type", "application/octet-stream"}});
    };
    const QString key = QStringLiteral("key=bill/0123456789abcdef0123456789abcdef.jpg");
    ASSERT_EQ(upload(aliceToken, "alice's", key).status, 200);
    struct Case {
        const char* name;
        QByteArray token;
        QString query;
        int status;
    };
    // The owner's row has to stay last, because the download below expects the bytes it leaves
    // behind. A single part of a larger upload is refused just as a whole file is, before the
    // remaining part is sent.
    const std::vector<Case> cases = {
        {"another user's whole upload", malloryToken, key, 403},
        {"another user's part", malloryToken, key + QStringLiteral("&part=0&parts=2"), 403},
        {"the owner again", aliceToken, key, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upload(c.token, "overwritten by " + QByteArray(c.name), c.query).status, c.status);
    }
    // Downloads go by address.
    const auto download = _server->call("GET", QStringLiteral("storage/bill/0123456789abcdef0123456789abcdef.jpg"));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, "overwritten by the owner again");
    // A key of its own is Mallory's from the first upload.
    EXPECT_EQ(upload(malloryToken, "m", QStringLiteral("key=bill/m.jpg")).status, 200);
    // The rule holds in the other direction too: Alice owns the first key but is refused on
    // Mallory's.
    EXPECT_EQ(upload(aliceToken, "a", QStringLiteral("key=bill/m.jpg")).status, 403);
}

mode_t dataModeFileMode(const QString& path) {
    struct stat info {};
    // lstat looks at the name itself and does not follow a symbolic link. A missing file gives 0,
    // which differs from 0600, so the checks also fail when a file was not made.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

TEST_F(DataModeTest, EveryFileTheServerMakesIsItsOwnersAlone) {
    // Registering first gives the server something to write, so the files are there to look at.
    ASSERT_FALSE(registerUser(QStringLiteral("f@b.c")).uid.isEmpty());
    for (const QString& name : {QStringLiteral("server.db"), QStringLiteral("server.db-wal"),
                                QStringLiteral("server.db-shm"), QStringLiteral("server-outbox.txt")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(dataModeFileMode(_dir.filePath(name)), mode_t(0600));
    }
    // Files an earlier server left readable to others are narrowed.
    _server.reset();
    // The modes are widened while no server runs, so the next start has to narrow them. SQLite
    // removes the -wal and -shm files at a clean close, so only these two can be counted on here.
    for (const QString& name : {QStringLiteral("server.db"), QStringLiteral("server-outbox.txt")})
        ASSERT_EQ(::chmod(QFile::encodeName(_dir.filePath(name)).constData(), 0644), 0);
    start();
    // New writes after the restart bring back a -wal file, whose mode is then checked as well.
    ASSERT_FALSE(registerUser(QStringLiteral("g@b.c")).uid.isEmpty());
    for (const QString& name : {QStringLiteral("server.db"), QStringLiteral("server.db-wal"),
                                QStringLiteral("server-outbox.txt")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(dataModeFileMode(_dir.filePath(name)), mode_t(0600));
    }
}

TEST_F(DataModeTest, NoOtherNameOfTheDataFileLetsASecondServerIn) {
    ASSERT_FALSE(registerUser(QStringLiteral("h@b.c")).uid.isEmpty());
    // The directory must exist, or the spelling sub/../server.db would not resolve.
    ASSERT_TRUE(QDir(_dir.path()).mkdir(QStringLiteral("sub")));
    const QString symlink = _dir.filePath(QStringLiteral("link.db"));
    const QString hardlink = _dir.filePath(QStringLiteral("hard.db"));
    ASSERT_EQ(::symlink(QFile::encodeName(dataFile()).constData(), QFile::encodeName(symlink).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(dataFile()).constData(), QFile::encodeName(hardlink).constData()), 0);
    // With the lock file gone, its mere presence cannot be what keeps a second server out. The
    // result is ignored, as there may be no such file.
    QFile::remove(dataFile() + QStringLiteral(".lock"));
    struct Case {
        const char* name;
        QString path;
    };
    // Resolving the path is enough for the symbolic link and the two spellings, but a hard link is
    // an equal name with nothing to resolve. Only the identity of the file itself shows that it is
    // the same one.
    const std::vector<Case> cases = {
        {"the same path", dataFile()},
        {"a symbolic link", symlink},
        {"a hard link", hardlink},
        {"another spelling", _dir.path() + QStringLiteral("/sub/../server.db")},
        {"a dot", _dir.path() + QStringLiteral("/./server.db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer second({QStringLiteral("--data"), c.path});
        EXPECT_FALSE(second.isRunning());
        // The second server has to end by itself with status 1 within five seconds, not merely
        // fail to answer.
        EXPECT_EQ(second.waitForExit(5000), 1);
    }
    EXPECT_TRUE(pingAnswers());
    // Once the first has ended, the file opens through its other names.
    _server.reset();
    // The hard link was refused above and opens now, so the refusal came from the running server
    // and not from the name.
    TestServer later({QStringLiteral("--data"), hardlink});
    EXPECT_TRUE(later.isRunning()) << later.error().toStdString();
}

}  // namespace
