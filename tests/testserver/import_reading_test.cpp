// The program's own server (--data) reading uploaded import files: statement
// files in GBK/GB18030, files read by a child process whose crash or limit
// is a plain refusal, a server that answers others while a file is read, and
// files whose few bytes would unpack to gigabytes.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <set>
#include <csignal>
#include <sqlite3.h>

#include "support/import_fixtures.h"
#include "support/ping_probe.h"
#include "support/server_outbox.h"
#include "support/test_server.h"
#include "support/test_signing.h"

namespace {

using json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<QString, QString>>;

QByteArray readingForm(const Fields& fields) {
    QByteArray body;
    for (const auto& [key, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

using import_fixtures::statementText;

class ImportReadingTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void start(QStringList extra = {}) {
        _server.reset();
        // The reader's time bound has a case of its own; elsewhere a slow or
        // busy machine must not meet it before the bound a case is about.
        if (!extra.contains(QStringLiteral("--import-time-ms")))
            extra << QStringLiteral("--import-time-ms") << QStringLiteral("600000");
        _server = std::make_unique<TestServer>(QStringList{QStringLiteral("--data"), _dir.filePath(QStringLiteral("server.db"))} +
                                               extra);
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        login();
    }
    // Logs the account in (registering it the first time); its requests
    // follow.
    void login(const QString& account = QStringLiteral("reader@b.c")) {
        _token.clear();
        const QString pwd = QString::fromLatin1(test_signing::md5("pw"));
        json made = post(QStringLiteral("account/login"), {{"v", account}, {"pwd", pwd}});
        if (made["ec"] != 200) {
            ASSERT_EQ(post(QStringLiteral("account/getverifycode"), {{"v", account}, {"t", "1"}})["ec"], 200);
            const QString code = server_outbox::lastCodeInFile(_dir.filePath(QStringLiteral("server-outbox.txt")), account);
            const json registration = {{"name", "N"}, {"pwd", pwd.toStdString()}, {"code", code.toStdString()},
                                       {"account", account.toStdString()}};
            made = post(QStringLiteral("account/register"), {{"v", QString::fromStdString(registration.dump())}});
        }
        ASSERT_EQ(made["ec"], 200) << made.dump();
        _uid = QString::fromStdString(made["data"]["user"]["id"].get<std::string>());
        _token = QByteArray::fromStdString(made["data"]["token"].get<std::string>());
    }

    test_signing::Headers headersFor(const QString& path) const {
        const QStringList parts = path.split(QLatin1Char('/'));
        auto headers = test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8());
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
        headers.append(qMakePair(QByteArray("devid"), QByteArray("device-1")));
        headers.append(qMakePair(QByteArray("Clang"), QByteArray("zh_CN")));
        if (!_token.isEmpty()) headers.append(qMakePair(QByteArray("utoken"), _token));
        return headers;
    }
    json post(const QString& path, const Fields& fields, int timeoutMs = 60000) {
        const auto reply = _server->call("POST", path, readingForm(fields), headersFor(path), timeoutMs);
        return json::parse(reply.body.toStdString(), nullptr, false);
    }
    // Uploads the bytes as the user's import file; gives its key.
    QString upload(const QByteArray& bytes) {
        const json token = post(QStringLiteral("common/uploadtoken"), {{"uid", _uid}, {"dt", "3"}});
        const QString key = QStringLiteral("importfile/") + QUuid::createUuid().toString(QUuid::Id128);
        const QByteArray auth = "UpToken " + QByteArray::fromStdString(token["data"]["v"].get<std::string>());
        const auto stored = _server->call("POST", QStringLiteral("storage/upload?key=") + key, bytes,
                                          {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}}, 60000);
        EXPECT_EQ(stored.status, 200) << stored.body.toStdString();
        return key;
    }
    Fields submitFields(const QString& key, int platform) const {
        return {{"uid", _uid}, {"bookid", "-1"}, {"v", key}, {"pt", QString::number(platform)}, {"filename", "bills.csv"}};
    }
    json submit(const QByteArray& bytes, int platform) {
        return post(QStringLiteral("import/submitfile"), submitFields(upload(bytes), platform));
    }
    bool pingAnswers() { return post(QStringLiteral("common/ping"), {{"a", "1"}}, 5000)["ec"] == 200; }

    QTemporaryDir _dir;
    std::unique_ptr<TestServer> _server;
    QString _uid;
    QByteArray _token;
};

QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

TEST_F(ImportReadingTest, AStatementInGbkOrGb18030IsReadAsItsText) {
    // "支出" and "餐饮" as GBK writes them, so the fixture is known to be GBK
    // and not UTF-8 by mistake.
    ASSERT_EQ(gb18030(QStringLiteral("支出餐饮")).toHex(), QByteArray("d6a7b3f6b2cdd2fb"));
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* remark;
    };
    const Case cases[] = {
        {"GBK", gb18030(statementText(3, QStringLiteral("午饭"))), "面馆 牛肉面0 午饭"},
        // A character beyond GBK takes four bytes in GB18030.
        {"GB18030", gb18030(statementText(3, QStringLiteral("𠀀"))), "面馆 牛肉面0 𠀀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString asUtf8 = utf8.decode(c.bytes);
        ASSERT_TRUE(utf8.hasError()) << "the file must not read as UTF-8";
        const json reply = submit(c.bytes, 66);
        ASSERT_EQ(reply["ec"], 200) << reply.dump();
        const json& pack = reply["data"]["pack"];
        EXPECT_EQ(pack["count"], 3);
        EXPECT_EQ(pack["billlist"][0]["remark"], c.remark);
        EXPECT_EQ(pack["billlist"][0]["catename"], "餐饮美食");
        EXPECT_EQ(pack["billlist"][0]["money"], 10.5);
        EXPECT_EQ(pack["new_accounts"], json({"余额宝"}));
    }
    // Bytes that are neither are still refused as such.
    const json refused = submit(QByteArray("\x81\x20\xFF\xFE,1\r\n", 7), 66);
    EXPECT_EQ(refused["ec"], 400);
    EXPECT_EQ(refused["em"], "The file is neither UTF-8 nor GB18030 text");
}

// The reader the limits tests start instead of the server's own: the
// first word of the file says how it misbehaves ("answer" answers the
// rest of the file as it is); any other file waits for the test's word
// ("go" beside the script) before the real reader (zelto-import-reader)
// reads it.
QString writeReaderScript(const QString& dir) {
    const QString path = QDir(dir).filePath(QStringLiteral("reader.sh"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return QString();
    script.write(QByteArray("#!/bin/sh\n"
                            "dir=\"$(dirname \"$0\")\"\n"
                            "case \"$(head -c 16 \"$2\")\" in\n"
                            "  crash*) kill -SEGV $$ ;;\n"
                            "  killed*) kill -KILL $$ ;;\n"
                            "  quit*) exit 7 ;;\n"
                            "  hang*) exec sleep 600 ;;\n"
                            "  flood*) exec head -c 50000000 /dev/zero ;;\n"
                            "  nomemory*) exit 3 ;;\n"
                            "  garbage*) printf '{\"records\":[{\"type\":\"x\"}]}'; exit 0 ;;\n"
                            "  env*) printf '{\"error\":\"secrets: %s\"}' \"$(env | grep -c ZELTO_TS_)\"; exit 0 ;;\n"
                            "  answer*) tail -c +7 \"$2\"; exit 0 ;;\n"
                            "  *) touch \"$dir/started\"\n"
                            "     while [ ! -e \"$dir/go\" ]; do sleep 0.02; done\n"
                            "     exec '") +
                 QByteArray(ZELTO_IMPORT_READER_PATH) + QByteArray("' \"$@\" ;;\n"
                                                                 "esac\n"));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Temporary files of the server's own import readers left in the folder.
QStringList readerFilesIn(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("zelto-import-*")}, QDir::Files | QDir::Hidden);
}

TEST_F(ImportReadingTest, AReaderThatCrashesOrPassesALimitIsAPlainRefusal) {
    QTemporaryDir scripts;
    const QString reader = writeReaderScript(scripts.path());
    ASSERT_FALSE(reader.isEmpty());
    // The server's temporary files go to a folder of the test's own.
    QTemporaryDir temporary;
    // Only the case about the time bound reads under a bound of 1 s: a busy
    // machine can take that long to start any reader.
    const auto startReading = [&](bool timeBound) {
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
        qputenv("ZELTO_TS_CRASH_APP_SECRET", "server-only");
        QStringList args{QStringLiteral("--import-reader"), reader, QStringLiteral("--import-pack-kb"),
                         QStringLiteral("64")};
        if (timeBound) args << QStringLiteral("--import-time-ms") << QStringLiteral("1000");
        start(args);
        qputenv("TMPDIR", oldTemp);
        qunsetenv("ZELTO_TS_CRASH_APP_SECRET");
    };

    struct Case {
        const char* name;
        QByteArray file;
        const char* message;
        bool timeBound = false;
    };
    const Case cases[] = {
        {"a reader that never ends", "hang\n", "The file took too long to read (more than 1 s)", true},
        {"a crash", "crash\n", "The file could not be read: its reader crashed (signal 11, Segmentation fault)"},
        {"a reader killed from outside", "killed\n",
         "The file could not be read: its reader was killed from outside the server (signal 9)"},
        {"a reader that gives up", "quit\n", "The file could not be read: its reader stopped with exit code 7"},
        {"an answer without end", "flood\n", "The file's bills take more than the 64 KB the server keeps for one import"},
        {"a reader out of memory", "nomemory\n", "The file needs more memory to read than the server gives an import"},
        {"an answer that is no answer", "garbage\n", "The file could not be read: its reader gave no answer the server takes"},
        // The reader sees nothing of the server's secrets.
        {"the reader's environment", "env\n", "secrets: 0"},
    };
    std::optional<bool> running;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (running != c.timeBound) {
            startReading(c.timeBound);
            running = c.timeBound;
        }
        const json reply = submit(c.file, 66);
        EXPECT_EQ(reply["ec"], 400) << reply.dump();
        EXPECT_EQ(reply["em"], c.message);
        EXPECT_TRUE(pingAnswers());
    }
    EXPECT_TRUE(post(QStringLiteral("import/packs"), {{"uid", _uid}})["data"]["list"].empty());
    EXPECT_EQ(readerFilesIn(temporary.path()), QStringList());

    // The server's own reader stops at the same bound: 3,000 bills are more
    // than 64 KB.
    start({QStringLiteral("--import-pack-kb"), QStringLiteral("64")});
    const json large = submit(statementText(3000).toUtf8(), 66);
    EXPECT_EQ(large["ec"], 400) << large.dump().substr(0, 300);
    EXPECT_EQ(large["em"], "The file's bills take more than the 64 KB the server keeps for one import");
    EXPECT_EQ(submit(statementText(10).toUtf8(), 66)["ec"], 200);
}

// A server stopped while a reader read left the file in the temporary
// folder, in earlier versions: the next server takes away such files that
// are older than any reading, and keeps those of a server reading now.
TEST_F(ImportReadingTest, AServerClearsImportFilesLeftBehindAtStart) {
    QTemporaryDir temporary;
    const QString old = temporary.filePath(QStringLiteral("zelto-import-Ab12Cd"));
    const QString fresh = temporary.filePath(QStringLiteral("zelto-import-Ef34Gh"));
    const QString other = temporary.filePath(QStringLiteral("zelto-import-notes.txt"));
    for (const QString& path : {old, fresh, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a bill");
    }
    for (const QString& path : {old, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    start();
    qputenv("TMPDIR", oldTemp);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_TRUE(QFile::exists(other)) << "not a name the server gives";
    // Files go to the reader in memory now: a reading leaves none.
    EXPECT_EQ(submit(statementText(3).toUtf8(), 66)["ec"], 200);
    EXPECT_EQ(readerFilesIn(temporary.path()), (QStringList{QStringLiteral("zelto-import-Ef34Gh"), QStringLiteral("zelto-import-notes.txt")}));
}

// A reader taken over by its file can read nothing but that file: the
// stand-in confines itself as the server's reader does, then tries to read
// the outbox (another account's live verification code) and to write
// beside it.
TEST_F(ImportReadingTest, AReaderReadsOnlyTheFileItWasGiven) {
    const QString outbox = _dir.filePath(QStringLiteral("server-outbox.txt"));
    ASSERT_TRUE(QFile::exists(outbox));
    start({QStringLiteral("--import-reader"), QStringLiteral(ZELTO_CONFINED_STAND_IN_PATH)});
    const json reply = submit(outbox.toUtf8(), 66);
    ASSERT_EQ(reply["ec"], 400) << reply.dump();
    const std::string em = reply["em"].get<std::string>();
    if (em.rfind("unconfined:", 0) == 0) GTEST_SKIP() << "this kernel confines no process: " << em;
    EXPECT_EQ(em, "read: Permission denied; made: Permission denied");
    EXPECT_FALSE(QFile::exists(_dir.filePath(QStringLiteral("taken.txt"))));

    // The server's own reader reads every kind of file confined so.
    start();
    EXPECT_EQ(submit(statementText(3).toUtf8(), 66)["ec"], 200);
    EXPECT_EQ(submit(import_fixtures::xlsxOf({{"时间", "类型", "金额"}, {"2024-03-20 08:00:00", "支出", "1"}}), 2)["ec"], 200);
    EXPECT_EQ(submit(import_fixtures::xlsOf({{"时间", "类型", "金额"}, {"2024-03-20 08:00:00", "支出", "1"}}), 2)["ec"], 200);
}

// The pack of a reply, without what differs from one pack to the next.
json packContent(const json& reply) {
    if (reply.value("ec", 0) != 200) return {{"ec", reply.value("ec", 0)}, {"em", reply.value("em", json())}};
    json pack = reply["data"]["pack"];
    pack.erase("id");
    pack.erase("time");
    for (json& bill : pack["billlist"]) {
        bill.erase("createtime");
        bill.erase("updatetime");
    }
    return pack;
}

// The server reads the reader's answer in the form the reader writes it
// without a tree of it, and any other form as JSON: the same answer, once
// as written and once after a space (the same JSON, read the other way),
// makes the same pack, refusal and bills.
TEST_F(ImportReadingTest, AReadersAnswerMeansTheSameReadEitherWay) {
    QTemporaryDir scripts;
    const QString reader = writeReaderScript(scripts.path());
    ASSERT_FALSE(reader.isEmpty());
    start({QStringLiteral("--import-reader"), reader});

    const std::string full =
        R"({"type":0,"money":12.5,"time":1709289600,"cate":"餐饮","sub":"早餐","act":"现金","act2":"银行卡",)"
        R"("remark":"a \"quoted\" \\ line\nbreak\t\u0001 😀 \u00e9\u4e2d\/","tags":"a#b","fee":-1.25,"flag":3,"bx":1})";
    const struct Case {
        const char* name;
        std::string records;
        std::string skipped = "0";
    } cases[] = {
        {"every field", full},
        {"few fields, many records", R"({"type":1,"money":0.5,"time":1},{"type":5,"money":1e-5,"time":-7,"remark":"x"},)"
                                     R"({"type":2,"money":1E+2,"time":0,"act":"A","act2":"B"})",
         "12"},
        {"zeros and signs", R"({"type":-0,"money":-0.0,"time":-0,"fee":0.0,"flag":0},{"type":-5,"money":-3.25e-2,"time":-1})",
         "-0"},
        {"the longest numbers read directly", R"({"type":123456789,"money":123456789.125,"time":999999999999999999})"},
        {"longer numbers", R"({"type":1234567890,"money":5e-324,"time":9999999999999999999})", "99999999999999999999"},
        {"numbers of another kind", R"({"type":1.5,"money":3,"time":2.5e3,"flag":true,"bx":true})"},
        {"out of range", R"({"type":0,"money":1e400,"time":1})"},
        {"empty and absent texts", R"({"type":0,"money":1.0,"time":1,"cate":"","remark":""})"},
        {"texts of other kinds", R"({"type":0,"money":1.0,"time":1,"cate":null,"remark":5,"tags":["a"]})"},
        {"a surrogate pair", R"({"type":0,"money":1.0,"time":1,"remark":"\ud83d\ude00"})"},
        {"a lone surrogate", R"({"type":0,"money":1.0,"time":1,"remark":"\ud800"})"},
        {"an overlong byte sequence", "{\"type\":0,\"money\":1.0,\"time\":1,\"remark\":\"\xC0\x80\"}"},
        {"an encoded surrogate", "{\"type\":0,\"money\":1.0,\"time\":1,\"remark\":\"\xED\xA0\x80\"}"},
        {"a cut sequence", "{\"type\":0,\"money\":1.0,\"time\":1,\"remark\":\"\xE4\xB8\"}"},
        {"a control character", "{\"type\":0,\"money\":1.0,\"time\":1,\"remark\":\"a\tb\"}"},
        {"a leading zero", R"({"type":01,"money":1.0,"time":1})"},
        {"a key twice", R"({"type":0,"type":1,"money":1.0,"time":1,"cate":"a","cate":"b"})"},
        {"keys in another order", R"({"money":2.0,"type":1,"time":1,"sub":"s","cate":"c"})"},
        {"no records", ""},
        {"a record that is no object", R"({"type":0,"money":1.0,"time":1},[1])"},
        {"a reimbursement mark other than 1", R"({"type":0,"money":1.0,"time":1,"bx":10})"},
        {"a refund of another record", R"({"type":0,"money":5.0,"time":1,"no":"a"},{"type":20,"money":2.0,"time":2,"no":"b","rof":0})"},
        {"a refund of itself", R"({"type":20,"money":2.0,"time":2,"rof":0})"},
        {"a refund of no record", R"({"type":20,"money":2.0,"time":2,"rof":99999999})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = R"({"records":[)" + c.records + R"(],"skipped":)" + c.skipped + "}";
        const json direct = submit(QByteArray("answer") + QByteArray::fromStdString(answer), 66);
        const json parsed = submit(QByteArray("answer ") + QByteArray::fromStdString(answer), 66);
        EXPECT_EQ(packContent(direct), packContent(parsed)) << direct.dump().substr(0, 400);
    }
    // Trailing text is no answer either way.
    const std::string answer = R"({"records":[)" + full + R"(],"skipped":0})";
    EXPECT_EQ(submit(QByteArray("answer") + QByteArray::fromStdString(answer) + "x", 66)["em"],
              "The file could not be read: its reader gave no answer the server takes");

    // The bills kept are the same as well. The second pack holds the rows
    // of the first: it is kept once the first is gone.
    const json direct = submit(QByteArray("answer") + QByteArray::fromStdString(answer), 66);
    const json parsed = submit(QByteArray("answer ") + QByteArray::fromStdString(answer), 66);
    ASSERT_EQ(direct["ec"], 200) << direct.dump();
    ASSERT_EQ(parsed["ec"], 200) << parsed.dump();
    std::vector<json> kept;  // the bills of each pack
    for (const json* reply : {&direct, &parsed}) {
        const QString pack = QString::number((*reply)["data"]["pack"]["id"].get<qint64>());
        ASSERT_EQ(post(QStringLiteral("import/confirmresult"), {{"uid", _uid}, {"v", "1"}, {"did", pack}})["ec"], 200);
        const json pulled = post(QStringLiteral("syncv2/pull"),
                                 {{"uid", _uid}, {"bookid", "-1"}, {"lasttimes", "{}"}, {"pageoffset", "0"}});
        ASSERT_EQ(pulled["ec"], 200) << pulled.dump().substr(0, 300);
        json bills = json::array();
        for (json bill : pulled["data"]["changes"]) {
            if (bill.value("packid", qint64(0)) != pack.toLongLong()) continue;
            for (const char* varying : {"id", "packid", "createtime", "updatetime"}) bill.erase(varying);
            // The account and the tags are made anew after the first
            // pack took its own away: their names count, not their ids.
            bill.erase("assetid");
            json extra = json::parse(bill["extra"].get<std::string>());
            extra["tags"] = extra["tags"].size();
            bill["extra"] = extra;
            bills.push_back(bill);
        }
        kept.push_back(bills);
        ASSERT_EQ(post(QStringLiteral("import/deletepack"), {{"uid", _uid}, {"did", pack}})["ec"], 200);
    }
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].size(), 1u);
    EXPECT_EQ(kept[0], kept[1]);
}

// A reader program that is not there (a server copied without the one
// built beside it) is a refusal too, and leaves no file behind.
TEST_F(ImportReadingTest, AReaderThatCannotStartIsAPlainRefusal) {
    QTemporaryDir temporary;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    start({QStringLiteral("--import-reader"), temporary.filePath(QStringLiteral("no-such-reader"))});
    qputenv("TMPDIR", oldTemp);
    const json reply = submit(statementText(3).toUtf8(), 66);
    EXPECT_EQ(reply["ec"], 400) << reply.dump();
    EXPECT_EQ(reply["em"], "The server cannot read files now");
    EXPECT_TRUE(pingAnswers());
    EXPECT_EQ(readerFilesIn(temporary.path()), QStringList());
}

TEST_F(ImportReadingTest, OthersAreAnsweredWhileAFileIsRead) {
    QTemporaryDir scripts;
    const QString reader = writeReaderScript(scripts.path());
    ASSERT_FALSE(reader.isEmpty());
    start({QStringLiteral("--import-reader"), reader});

    // The submission waits in the reader until the test says go.
    const QString path = QStringLiteral("import/submitfile");
    const QString key = upload(statementText(20).toUtf8());
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request(QUrl(_server->baseUrl() + path));
    for (const auto& [name, value] : headersFor(path)) request.setRawHeader(name, value);
    request.setTransferTimeout(120000);
    std::unique_ptr<QNetworkReply> pending(client.post(request, readingForm(submitFields(key, 66))));
    const QString started = QDir(scripts.path()).filePath(QStringLiteral("started"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(started) || pending->isFinished(); }, 60000));
    ASSERT_FALSE(pending->isFinished()) << pending->readAll().toStdString();

    // Meanwhile the server answers, and reads no second file of the user.
    EXPECT_TRUE(pingAnswers());
    const json second = submit(statementText(5).toUtf8(), 66);
    EXPECT_EQ(second["ec"], 400);
    EXPECT_EQ(second["em"], "你的文件正在读取中，请等待结果");
    EXPECT_FALSE(pending->isFinished());

    QFile go(QDir(scripts.path()).filePath(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending->isFinished(); }, 60000));
    const json reply = json::parse(pending->readAll().toStdString(), nullptr, false);
    ASSERT_EQ(reply["ec"], 200) << reply.dump();
    EXPECT_EQ(reply["data"]["pack"]["count"], 20);
    EXPECT_EQ(post(QStringLiteral("import/confirmresult"),
                   {{"uid", _uid}, {"v", "1"}, {"did", QString::number(reply["data"]["pack"]["id"].get<qint64>())}})["ec"],
              200);
}

// A workbook of some 60 KB whose every row names one text of 4,096
// characters: its 99,000 rows would be 405 million characters.
QByteArray amplifyingWorkbook() {
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    QByteArray rows;
    rows.reserve(99000 * 64);
    rows += "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>交易时间</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>收/支</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>金额</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>备注</t></is></c></row>";
    // Rows and cells without references follow each other, so that every
    // row is the same bytes.
    for (int r = 2; r <= 99000; ++r)
        rows += "<row><c><v>45371.5</v></c><c t=\"inlineStr\"><is><t>支出</t></is></c><c><v>1</v></c><c t=\"s\"><v>0</v></c></row>";
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns.toUtf8() +
                             "\"><sheetData>" + rows + "</sheetData></worksheet>";
    const QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + ns.toUtf8() + "\"><si><t>" +
                               QByteArray(4096, 'x') + "</t></si></sst>";
    return import_fixtures::zipOf({{QStringLiteral("[Content_Types].xml"), QByteArray("<?xml version=\"1.0\"?><Types/>")},
                                   {QStringLiteral("xl/sharedStrings.xml"), strings},
                                   {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}},
                                  true);
}

qint64 fileSize(const QString& path) { return QFileInfo(path).exists() ? QFileInfo(path).size() : 0; }

TEST_F(ImportReadingTest, AFileWhoseFewBytesNameGigabytesOfTextIsRefusedAndKeepsNothing) {
    const QByteArray workbook = amplifyingWorkbook();
    ASSERT_LT(workbook.size(), 100 * 1024);
    const json reply = submit(workbook, 2);
    EXPECT_EQ(reply["ec"], 400) << reply.dump().substr(0, 300);
    EXPECT_EQ(reply["em"], "The file holds more than 20 million characters of text");
    EXPECT_TRUE(pingAnswers());
    EXPECT_TRUE(post(QStringLiteral("import/packs"), {{"uid", _uid}})["data"]["list"].empty());
    // The data file holds the upload and the accounts, no expanded text.
    const QString data = _dir.filePath(QStringLiteral("server.db"));
    EXPECT_LT(fileSize(data) + fileSize(data + QStringLiteral("-wal")), 8 * 1024 * 1024);
}

TEST_F(ImportReadingTest, WaitingPacksAreHeldToWhatAUserAndAllUsersMayKeep) {
    // A pack of 20 bills with long remarks takes a little under 48 KB; a user
    // keeps two of them, all users eight to eleven.
    start({QStringLiteral("--import-pack-kb"), QStringLiteral("48")});
    const QString remark = QString(300, QChar(u'账'));
    auto file = [&](int n) { return statementText(20, remark + QString::number(n)).toUtf8(); };
    const json tooLarge = submit(statementText(150, remark).toUtf8(), 66);
    EXPECT_EQ(tooLarge["ec"], 400);
    EXPECT_EQ(tooLarge["em"], "The file's bills take more than the 48 KB the server keeps for one import");

    struct Waiting {
        QString account;
        qint64 pack;
    };
    std::vector<Waiting> waiting;
    for (int user = 0; user < 7; ++user) {
        const QString account = QStringLiteral("user%1@b.c").arg(user);
        login(account);
        for (int n = 0; n < 3; ++n) {
            const json reply = submit(file(user * 10 + n), 66);
            ASSERT_EQ(reply["ec"], 200) << reply.dump().substr(0, 300);
            waiting.push_back({account, reply["data"]["pack"]["id"].get<qint64>()});
        }
    }
    auto answered = [&](const Waiting& w) {
        login(w.account);
        return post(QStringLiteral("import/confirmresult"), {{"uid", _uid}, {"v", "0"}, {"did", QString::number(w.pack)}})["ec"] ==
               200;
    };
    // Oldest first: each user's first pack went for the third; the oldest
    // users' went for everyone's bound; the newest stay.
    std::vector<bool> kept;
    for (const Waiting& w : waiting) kept.push_back(answered(w));
    int keptCount = 0;
    for (size_t i = 0; i < waiting.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t user = i / 3, n = i % 3;
        if (n == 0) {
            EXPECT_FALSE(kept[i]) << "a user's third pack takes the place of the first";
        }
        keptCount += kept[i] ? 1 : 0;
        if (user == 0) {
            EXPECT_FALSE(kept[i]) << "the oldest user's packs go for the bound of all";
        }
        if (user == 6 && n > 0) {
            EXPECT_TRUE(kept[i]) << "the newest packs stay";
        }
    }
    EXPECT_GE(keptCount, 8);
    EXPECT_LE(keptCount, 11);
}

// A kept pack's bills as the sync pull brings them while the pack is kept:
// the confirmation goes out without waiting, and pull runs follow, each
// going on from the times the one before it kept, as a device does.
class KeptPackTest : public ImportReadingTest {
protected:
    // Large enough that the pack's work, done at once, would hold the
    // loop for far longer than a ping may wait.
    static constexpr int kBills = 500;

    // Each case starts the server it needs.
    void SetUp() override {}
    // The tests' server, in memory: how long its loop is held is the
    // module's work alone, not the disk's flushes.
    void startInMemory() {
        _server = std::make_unique<TestServer>(pageSize());
        ASSERT_TRUE(_server->isRunning()) << _server->error().toStdString();
        _uid = QStringLiteral("7");
    }

    // Uploads and submits a statement of kBills bills; its pack.
    qint64 submitStatement() {
        const json reply = submit(statementText(kBills).toUtf8(), 66);
        EXPECT_EQ(reply["ec"], 200) << reply.dump().substr(0, 300);
        return reply["data"]["pack"].value("id", qint64(0));
    }
    // Sends the pack's confirmation; its answer comes later.
    QNetworkReply* startConfirm(qint64 pack) {
        _client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        const QString path = QStringLiteral("import/confirmresult");
        QNetworkRequest request(QUrl(_server->baseUrl() + path));
        for (const auto& [name, value] : headersFor(path)) request.setRawHeader(name, value);
        return _client.post(request, readingForm({{"uid", _uid}, {"v", "1"}, {"did", QString::number(pack)}}));
    }
    // One pull run after the kept times; counts every bill it brings.
    void pullRun() {
        qint64 book = -1, offset = 0;
        std::optional<std::string> sign;
        for (int page = 0; page < 200; ++page) {
            Fields fields{{"uid", _uid}, {"bookid", QString::number(book)},
                          {"lasttimes", QString::fromStdString(_times.dump())}, {"pageoffset", QString::number(offset)}};
            if (sign) fields.emplace_back("pagesign", QString::fromStdString(*sign));
            const json reply = post(QStringLiteral("syncv2/pull"), fields);
            ASSERT_EQ(reply["ec"], 200) << reply.dump().substr(0, 300);
            const json& data = reply["data"];
            for (const json& change : data["changes"]) ++_seen[change["id"].get<qint64>()];
            for (const auto& [key, time] : data["lasttimes"].items()) _times[key] = time;
            if (data["hasmore"] != 1) return;
            book = data["bookid"].get<qint64>();
            offset = data["pageoffset"].get<qint64>();
            sign = data["pagesign"].get<std::string>();
        }
        ADD_FAILURE() << "the pull did not end";
    }
    // Bills brought more than once.
    std::vector<qint64> repeated() const {
        std::vector<qint64> out;
        for (const auto& [id, times] : _seen)
            if (times > 1) out.push_back(id);
        return out;
    }
    QStringList pageSize() const { return {QStringLiteral("--sync-page-size"), QStringLiteral("20")}; }

    QNetworkAccessManager _client;
    json _times = json::object();
    std::map<qint64, int> _seen;
};

TEST_F(KeptPackTest, OthersAreAnsweredWhileAPackIsKeptAndPullsMeanwhileBringEachBillOnce) {
    startInMemory();
    const qint64 pack = submitStatement();
    ASSERT_GT(pack, 0);
    PingProbe probe(_server->port());
    ASSERT_TRUE(probe.waitForPings(3));
    QElapsedTimer confirming;
    confirming.start();
    QNetworkReply* reply = startConfirm(pack);
    int runs = 0;
    while (!reply->isFinished() && runs < 1000) {
        pullRun();
        ++runs;
        QTest::qWait(20);
    }
    const qint64 confirmMs = confirming.elapsed();
    probe.stop();
    ASSERT_TRUE(reply->isFinished());
    const json answer = json::parse(reply->readAll().toStdString(), nullptr, false);
    delete reply;
    EXPECT_EQ(answer["ec"], 200) << answer.dump().substr(0, 300);
    EXPECT_FALSE(answer["data"]["cates"].empty());
    pullRun();
    EXPECT_EQ(_seen.size(), size_t(kBills));
    EXPECT_EQ(repeated(), std::vector<qint64>());
    EXPECT_GT(probe.count(), 0);
    EXPECT_EQ(probe.failures(), 0);
    EXPECT_LT(probe.longestMs(), PingProbe::kLongestWaitMs) << "the pack took " << confirmMs << " ms, " << runs << " pull runs meanwhile";
    const json packs = post(QStringLiteral("import/packs"), {{"uid", _uid}});
    ASSERT_EQ(packs["data"]["list"].size(), 1u);
    EXPECT_EQ(packs["data"]["list"][0]["count"], kBills);
}

// The server is killed while it publishes a kept pack: the next start
// publishes the rest, so that the pack is whole and nothing comes twice. Of
// an import stopped before its publishing began nothing is kept.
TEST_F(KeptPackTest, AServerKilledWhileKeepingAPackFinishesItOnItsNextStart) {
    start(pageSize());
    const qint64 pack = submitStatement();
    ASSERT_GT(pack, 0);
    QNetworkReply* reply = startConfirm(pack);
    // Killed once the pull brings some of the pack: its publishing began.
    for (int runs = 0; _seen.empty() && !reply->isFinished() && runs < 10000; ++runs) pullRun();
    ASSERT_FALSE(_seen.empty());
    ::kill(pid_t(_server->processId()), SIGKILL);
    EXPECT_EQ(_server->waitForExit(10000), -1);
    reply->abort();
    delete reply;
    const size_t beforeKill = _seen.size();

    // Two imports the killed server might have left as well: one staged
    // and publishing, one staged only.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(_dir.filePath(QStringLiteral("server.db")).toUtf8().constData(), &db), SQLITE_OK);
        const auto exec = [db](const std::string& sql) {
            char* message = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
            sqlite3_free(message);
        };
        const auto bill = [this](qint64 id) {
            return json{{"id", id}, {"userid", _uid.toStdString()}, {"bookid", -1}, {"money", 1.5}, {"type", 0},
                        {"time", 1711839600}, {"packid", 424242}}.dump();
        };
        const std::string uid = _uid.toStdString();
        exec("INSERT INTO sync_publishing (job, user) VALUES (90001, '" + uid + "')");
        exec("INSERT INTO sync_staged (job, place, user, bill) VALUES (90001, 0, '" + uid + "', '" + bill(990001) + "')");
        exec("INSERT INTO sync_staged (job, place, user, bill) VALUES (90002, 0, '" + uid + "', '" + bill(990002) + "')");
        sqlite3_close(db);
    }
    start(pageSize());
    pullRun();
    EXPECT_EQ(_seen.size(), size_t(kBills) + 1) << beforeKill << " bills came before the kill";
    EXPECT_EQ(_seen.count(990001), 1u);
    EXPECT_EQ(_seen.count(990002), 0u);
    EXPECT_EQ(repeated(), std::vector<qint64>());
    const json packs = post(QStringLiteral("import/packs"), {{"uid", _uid}});
    ASSERT_EQ(packs["data"]["list"].size(), 1u);
    EXPECT_EQ(packs["data"]["list"][0]["count"], kBills);
    // Nothing is left staged.
    _server.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(_dir.filePath(QStringLiteral("server.db")).toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM sync_staged) + (SELECT count(*) FROM sync_publishing)",
                                 -1, &count, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

}  // namespace
