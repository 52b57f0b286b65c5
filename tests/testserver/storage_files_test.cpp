// zelto-server keeps uploaded objects, the parts of unfinished uploads and
// the records of waiting import packs as files beside its data file, the
// owner's only; each goes when its use ends, a state of an older server
// that held the bytes in its rows is moved into files at the start, and
// large uploads and workbooks keep the server answering others meanwhile.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "support/data_mode_server.h"
#include "support/import_fixtures.h"
#include "support/ping_probe.h"

namespace {

using Json = nlohmann::ordered_json;

// The server's clock at the start, in milliseconds. Tests that need time to pass do not wait: they
// start the server again with a later clock, such as kFilesStart + 31 * kMinute.
constexpr qint64 kFilesStart = 1700000000000;
constexpr qint64 kMinute = 60 * 1000;
// The bound of a large upload's or workbook's wait, under the sanitizers
// on a busy machine: it only ends a failing test.
constexpr int kLargeWaitMs = 10 * 60 * 1000;

// A payment statement as its platform (66) writes it.
QByteArray statement(int bills, const QString& remark = QString()) {
    // The tests rely on equal arguments giving equal bytes, and on another number of bills giving
    // a file the server has not seen yet.
    return import_fixtures::statementText(bills, remark).toUtf8();
}

// The permission bits of a path, with the file type masked off. lstat reports a symbolic link as
// itself and does not follow it. A path that cannot be read gives mode_t(-1), which equals neither
// 0600 nor 0700, so the comparison fails as it should.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

// Runs the server on a data file with one logged-in user. Calls of the API are signed with the
// login's `token`, while uploads carry `upToken`; both are fetched anew by at(), which is the
// first start as well as each restart within a test. The data file stays between them, so what a
// test stored before is there afterwards.
class StorageFilesTest : public DataModeServerTest {
protected:
    void SetUp() override { at(kFilesStart); }
    // The import time passed here is ten minutes, the same as kLargeWaitMs.
    void at(qint64 ms) {
        start({QStringLiteral("--clock-ms"), QString::number(ms), QStringLiteral("--import-time-ms"), QStringLiteral("600000")});
        login();
    }
    // On a fresh data file the first login fails, so the user is registered and logged in again.
    // After a restart the account is there already and the first login succeeds, which keeps the
    // uid the same.
    void login() {
        // The base class is named because this login() hides the one that takes an address.
        Json made = DataModeServerTest::login(QStringLiteral("files@b.c"));
        if (made["ec"] != 200) {
            const Login user = registerUser(QStringLiteral("files@b.c"));
            made = DataModeServerTest::login(QStringLiteral("files@b.c"));
            ASSERT_FALSE(user.uid.isEmpty());
        }
        ASSERT_EQ(made["ec"], 200) << made.dump();
        uid = QString::fromStdString(made["data"]["user"]["id"].get<std::string>());
        token = QByteArray::fromStdString(made["data"]["token"].get<std::string>());
        const Json issued = post(QStringLiteral("common/uploadtoken"), {{"uid", uid}, {"dt", "3"}}, token);
        ASSERT_EQ(issued["ec"], 200) << issued.dump();
        upToken = QByteArray::fromStdString(issued["data"]["v"].get<std::string>());
    }
    // The uid goes in front of the given fields. A body that is not JSON gives a discarded value
    // here instead of an exception from the parser.
    Json api(const QString& path, Fields fields) {
        fields.insert(fields.begin(), {QStringLiteral("uid"), uid});
        const auto reply = _server->call("POST", path, data_mode::form(fields), data_mode::signedFormHeaders(path, token),
                                         kLargeWaitMs);
        return Json::parse(reply.body.toStdString(), nullptr, false);
    }
    // Without a part number the bytes are a whole object. Parts count from 0, so part 1 of 2 is
    // the last one.
    TestServer::Reply send(const QString& key, const QByteArray& bytes, int part = -1, int parts = 0) {
        QString path = QStringLiteral("storage/upload?key=") + key;
        if (part >= 0) path += QStringLiteral("&part=%1&parts=%2").arg(part).arg(parts);
        return _server->call("POST", path, bytes,
                             {{"Authorization", "UpToken " + upToken}, {"Content-Type", "application/octet-stream"}},
                             kLargeWaitMs);
    }
    // Each call makes a new key, so uploading the same bytes twice gives two objects. Tests of a
    // repeated import depend on that.
    QString upload(const QByteArray& bytes) {
        const QString key = QStringLiteral("importfile/") + QUuid::createUuid().toString(QUuid::Id128);
        const auto stored = send(key, bytes);
        EXPECT_EQ(stored.status, 200) << stored.body.toStdString();
        return key;
    }
    // The default platform goes with statement(); the workbook tests pass 2.
    Json submit(const QString& key, int platform = 66) {
        return api(QStringLiteral("import/submitfile"),
                   {{"bookid", "-1"}, {"v", key}, {"pt", QString::number(platform)}, {"filename", "bills.csv"}});
    }
    // `keep` is "1" to keep the pack and "0" to discard it. The submit must have succeeded, since
    // the pack's id is read from its reply.
    Json answer(const Json& submitted, const char* keep) {
        return api(QStringLiteral("import/confirmresult"),
                   {{"v", keep}, {"did", QString::number(submitted["data"]["pack"]["id"].get<qint64>())}});
    }
    TestServer::Reply download(const QString& key) { return _server->call("GET", QStringLiteral("storage/") + key, {}, {}, kLargeWaitMs); }

    // rewriteAsOlderState() builds the same path on its own, so the two must change together.
    QString folder() const { return dataFile() + QStringLiteral(".files"); }
    // The stored files; a file goes after its request was answered, so
    // they are counted once the server has answered another.
    QStringList files() {
        EXPECT_TRUE(pingAnswers());
        // Hidden and System are included so that dot files, sockets and broken links would be
        // counted too, and not only plain files.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // The state's rows of the storage, as stored.
    std::vector<std::pair<std::string, std::string>> storageRows() {
        std::vector<std::pair<std::string, std::string>> out;
        sqlite3* db = nullptr;
        // A second, read-only connection sees what has been committed, without a request to the
        // server. If the file cannot be opened, the list is empty.
        if (sqlite3_open_v2(dataFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, "SELECT key, value FROM state WHERE module = 'storage'", -1, &select, nullptr);
            // SQLite's column pointers are valid only until the next step, so each row is copied
            // into strings first.
            while (select && sqlite3_step(select) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
            sqlite3_finalize(select);
        }
        // SQLite usually hands out a connection even when opening fails, so it is closed in both
        // cases; closing null does nothing.
        sqlite3_close(db);
        return out;
    }

    QString uid;
    QByteArray token;
    QByteArray upToken;
};

TEST_F(StorageFilesTest, ObjectsAreTheOwnersOnlyFilesAndTheStateHoldsNoneOfTheirBytes) {
    const QByteArray bytes = QByteArray(300 * 1024, 'q') + "end";
    const QString key = QStringLiteral("bill/") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".jpg");
    // The cut is uneven on purpose of the check: 1,000 bytes go first and the other 306,203 after
    // them, so a swap or a lost part changes the result.
    ASSERT_EQ(send(key, bytes.left(1000), 0, 2).status, 200);
    const auto whole = send(key, bytes.mid(1000), 1, 2);
    ASSERT_EQ(whole.status, 200) << whole.body.toStdString();
    // The last part's answer carries the hash of all the joined bytes, not of the part it came
    // with.
    EXPECT_EQ(Json::parse(whole.body.toStdString())["hash"],
              QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString());
    EXPECT_EQ(download(key).body, bytes);

    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    const QStringList stored = files();
    // One file for two parts sent: the parts' own files have gone with the joining.
    ASSERT_EQ(stored.size(), 1) << stored.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(modeOf(QDir(folder()).filePath(stored[0])), mode_t(0600));
    // The file's name is the server's, not the key's.
    EXPECT_FALSE(stored[0].contains(QStringLiteral("bill")));
    // Not even the small first part would fit under this bound: its 1,000 bytes are too many as
    // they are, and would be 1,336 characters as base64.
    for (const auto& [rowKey, value] : storageRows()) EXPECT_LT(value.size(), 1000u) << rowKey;

    // A folder others could enter is made private again at the start.
    _server.reset();
    // The folder is opened up while no server runs, so the next start is what has to repair it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    at(kFilesStart);
    EXPECT_EQ(modeOf(folder()), mode_t(0700));
    EXPECT_EQ(download(key).body, bytes);
}

TEST_F(StorageFilesTest, PartsSentAtOnceAreJoinedInTheirOrder) {
    constexpr int kParts = 4;
    const QString key = QStringLiteral("bill/together.jpg");
    QNetworkAccessManager client;
    // The server is on this machine, so a proxy set in the environment must not get between.
    client.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    QByteArray expected;
    for (int i = 0; i < kParts; ++i) {
        // Part i has 262,144 + i bytes of its own letter, so parts joined in any other order give
        // other bytes and another hash.
        const QByteArray bytes(256 * 1024 + i, char('a' + i));
        expected += bytes;
        QNetworkRequest request(QUrl(_server->baseUrl() + QStringLiteral("storage/upload?key=%1&part=%2&parts=%3").arg(key).arg(i).arg(kParts)));
        request.setRawHeader("Authorization", "UpToken " + upToken);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        // post() returns at once and the transfers run in the event loop, so all four are under
        // way together. The replies are declared after the client and are therefore destroyed
        // before it.
        replies.emplace_back(client.post(request, bytes));
    }
    // Waiting this way keeps the event loop running; without it none of the requests would move
    // on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(replies.begin(), replies.end(), [](const auto& r) { return r->isFinished(); }); }, kLargeWaitMs));
    int wholes = 0;
    for (const auto& reply : replies) {
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        // Which request completes the upload is not known beforehand, so the whole file's answer
        // is told by its "size", and exactly one reply may have it.
        if (answer.contains("size")) {
            ++wholes;
            EXPECT_EQ(answer["size"], expected.size());
            EXPECT_EQ(answer["hash"], QCryptographicHash::hash(expected, QCryptographicHash::Md5).toHex().toStdString());
        }
    }
    EXPECT_EQ(wholes, 1) << "the last part's answer is the whole file's";
    EXPECT_EQ(download(key).body, expected);
    EXPECT_EQ(files().size(), 1) << "the parts went once joined";
}

// The cases share one server and run in their order, so `left` counts all files stored so far, not
// just the case's own. The first seven leave none; then come one object, a second one, and a part
// that stays. A case added or moved shifts the numbers after it, and its statement needs a number
// of bills not yet used.
TEST_F(StorageFilesTest, EachEndOfAFilesUseRemovesIt) {
    struct Case {
        const char* name;
        std::function<void()> run;
        int left;  // the files that stay
    };
    const std::vector<Case> cases = {
        {"a pack kept", [&] {
             const Json made = submit(upload(statement(3)));
             ASSERT_EQ(made["ec"], 200) << made.dump();
             EXPECT_EQ(files().size(), 2) << "the upload and the pack's records";
             ASSERT_EQ(answer(made, "1")["ec"], 200);
         }, 0},
        {"a pack discarded", [&] {
             const Json made = submit(upload(statement(4)));
             ASSERT_EQ(made["ec"], 200) << made.dump();
             ASSERT_EQ(answer(made, "0")["ec"], 200);
         }, 0},
        {"a pack's answer refused", [&] {
             const Json made = submit(upload(statement(5)));
             ASSERT_EQ(made["ec"], 200) << made.dump();
             // The same rows kept meanwhile from another file of them.
             const Json other = submit(upload(statement(5) + "\r\n"));
             // The extra line end gives the second file other bytes with the same five bills.
             // Keeping that one first is what makes the answer to the first pack fail.
             ASSERT_EQ(answer(other, "1")["ec"], 200);
             EXPECT_NE(answer(made, "1")["ec"], 200);
             EXPECT_EQ(files().size(), 2) << "the refused pack waits on with its files";
             ASSERT_EQ(answer(made, "0")["ec"], 200);
         }, 0},
        {"a file imported before", [&] {
             // This relies on the first case, which kept the pack of the very same three bills.
             // The upload has to go even though no pack comes of it.
             EXPECT_EQ(submit(upload(statement(3)))["ec"], 8888);
         }, 0},
        {"a file that cannot be read", [&] {
             EXPECT_NE(submit(upload("no statement at all"))["ec"], 200);
         }, 0},
        {"a damaged workbook", [&] {
             // The text begins with the signature of a zip archive, so it looks like a workbook by
             // its first bytes and fails only when read further.
             EXPECT_NE(submit(upload("PK\x03\x04 not an archive"), 2)["ec"], 200);
         }, 0},
        {"the same file's newer preview", [&] {
             const QByteArray bytes = statement(6);
             ASSERT_EQ(submit(upload(bytes))["ec"], 200);
             const Json newer = submit(upload(bytes));
             ASSERT_EQ(newer["ec"], 200);
             // Two files and not four: the newer preview takes the place of the older one, whose
             // upload and records go. So only the newer pack is answered.
             EXPECT_EQ(files().size(), 2);
             ASSERT_EQ(answer(newer, "0")["ec"], 200);
         }, 0},
        {"an object sent again", [&] {
             ASSERT_EQ(send(QStringLiteral("bill/again.jpg"), "first").status, 200);
             ASSERT_EQ(send(QStringLiteral("bill/again.jpg"), "second").status, 200);
             EXPECT_EQ(download(QStringLiteral("bill/again.jpg")).body, "second");
         }, 1},
        {"a part sent again", [&] {
             ASSERT_EQ(send(QStringLiteral("bill/parts.jpg"), "one", 0, 2).status, 200);
             ASSERT_EQ(send(QStringLiteral("bill/parts.jpg"), "ONE", 0, 2).status, 200);
             // One is the object of the case before, the other the part: sending part 0 again
             // replaced its file instead of adding one.
             EXPECT_EQ(files().size(), 2);
             ASSERT_EQ(send(QStringLiteral("bill/parts.jpg"), "two", 1, 2).status, 200);
             EXPECT_EQ(download(QStringLiteral("bill/parts.jpg")).body, "ONEtwo");
         }, 2},
        {"parts refused past the bound", [&] {
             ASSERT_EQ(send(QStringLiteral("bill/big.jpg"), QByteArray(15 * 1024 * 1024, 'b'), 0, 2).status, 200);
             // 15 MB were taken and 6 MB more are refused, so the bound applies to the sum of the
             // parts. The first part is not removed by the refusal and makes the third file.
             EXPECT_EQ(send(QStringLiteral("bill/big.jpg"), QByteArray(6 * 1024 * 1024, 'b'), 1, 2).status, 413);
         }, 3},
        {"parts abandoned and an upload unclaimed", [&] {
             upload(statement(9));
             // The two objects, the part of the refused upload and the statement that is never
             // submitted.
             EXPECT_EQ(files().size(), 4);
             // Thirty-one minutes later the waiting part and the unclaimed statement have outlived
             // their time. With the new object the count is 4 - 2 + 1 = 3.
             at(kFilesStart + 31 * kMinute);
             ASSERT_EQ(send(QStringLiteral("bill/next.jpg"), "next").status, 200);
         }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT that fails inside a case leaves only its lambda, so the files are counted all
        // the same and the next cases still run.
        c.run();
        const QStringList left = files();
        EXPECT_EQ(left.size(), c.left) << left.join(QLatin1Char(' ')).toStdString();
        for (const QString& name : left) EXPECT_EQ(modeOf(QDir(folder()).filePath(name)), mode_t(0600));
    }
}

// Rewrites the data file's rows as a server before files wrote them: the
// bytes of objects and parts in their rows as base64, a waiting pack's
// records in its row, no folder of files.
void rewriteAsOlderState(const QString& dataFile) {
    // The server must be stopped before this is called, and its folder still be there: the bytes
    // are read from the files before the folder is removed at the end.
    const QDir folder(dataFile + QStringLiteral(".files"));
    // `name` is the field of the row that holds the file's name. A file that cannot be opened
    // gives no bytes.
    auto fileText = [&](const Json& row, const char* name) {
        QFile file(folder.filePath(QString::fromStdString(row.value(name, std::string()))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dataFile.toUtf8().constData(), &db), SQLITE_OK);
    // All rows are collected before the first is changed, so the table is not altered under a
    // running SELECT.
    std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT module, user, key, value FROM state WHERE module IN ('storage', 'import')", -1, &select,
                       nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        auto column = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, i))); };
        rows.emplace_back(column(0), column(1), column(2), column(3));
    }
    sqlite3_finalize(select);
    int moved = 0;
    for (const auto& [module, user, key, value] : rows) {
        const Json row = Json::parse(value);
        std::optional<Json> older;
        const bool bytesRow = module == "storage" && (key.rfind("object/", 0) == 0 || key.rfind("part/", 0) == 0);
        // The whole value becomes one base64 text in place of the object that named the file.
        if (bytesRow) older = Json(fileText(row, "file").toBase64().toStdString());
        if (module == "import" && key.rfind("pending/", 0) == 0) {
            Json pending = row;
            pending.erase("records_file");
            pending["records"] = fileText(row, "records_file").toStdString();
            older = pending;
        }
        // These rows have no counterpart in the older state, so they are deleted and not
        // rewritten. Rows that are neither rewritten nor dropped stay as they are.
        const bool drop = module == "storage" && (key.rfind("file/", 0) == 0 || key == "layout");
        if (!older && !drop) continue;
        sqlite3_stmt* change = nullptr;
        sqlite3_prepare_v2(db, drop ? "DELETE FROM state WHERE module = ?1 AND user = ?2 AND key = ?3"
                                    : "UPDATE state SET value = ?4 WHERE module = ?1 AND user = ?2 AND key = ?3",
                           -1, &change, nullptr);
        const std::string text = older ? older->dump() : std::string();
        sqlite3_bind_text(change, 1, module.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(change, 2, user.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(change, 3, key.c_str(), -1, SQLITE_TRANSIENT);
        // The DELETE has no fourth parameter, so a value is bound for the UPDATE alone.
        if (!drop) sqlite3_bind_text(change, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(change), SQLITE_DONE);
        sqlite3_finalize(change);
        moved += older ? 1 : 0;
    }
    sqlite3_close(db);
    // The count guards the key prefixes above: if the server named its rows otherwise, nothing
    // would be rewritten here and the test would not be about an older state at all.
    EXPECT_EQ(moved, 4) << "two objects, a part, a waiting pack";
    // With the folder gone, the bytes can only come from the rows at the next start.
    ASSERT_TRUE(QDir(folder).removeRecursively());
}

TEST_F(StorageFilesTest, AStateOfAnOlderServerIsMovedIntoFilesAtTheStart) {
    const QByteArray picture = QByteArray(40 * 1024, 'p');
    ASSERT_EQ(send(QStringLiteral("bill/old.jpg"), picture).status, 200);
    ASSERT_EQ(send(QStringLiteral("bill/half.jpg"), "first half,", 0, 2).status, 200);
    const Json waiting = submit(upload(statement(7)));
    ASSERT_EQ(waiting["ec"], 200) << waiting.dump();
    // The server is ended first, so that it neither holds nor writes the data file while its rows
    // are rewritten.
    _server.reset();
    rewriteAsOlderState(dataFile());

    at(kFilesStart + kMinute);
    EXPECT_EQ(download(QStringLiteral("bill/old.jpg")).body, picture);
    // The first half comes from the older state and the second arrives now, so the join shows that
    // the moved part is still usable.
    const auto joined = send(QStringLiteral("bill/half.jpg"), "second half", 1, 2);
    ASSERT_EQ(joined.status, 200) << joined.body.toStdString();
    EXPECT_EQ(download(QStringLiteral("bill/half.jpg")).body, "first half,second half");
    // The older pack keeps its records in its row, and is kept as it was.
    const Json kept = answer(waiting, "1");
    ASSERT_EQ(kept["ec"], 200) << kept.dump();
    EXPECT_EQ(api(QStringLiteral("import/packs"), {})["data"]["list"][0]["count"], 7);
    for (const auto& [rowKey, value] : storageRows()) EXPECT_LT(value.size(), 1000u) << rowKey;
    const QStringList left = files();
    // The files of old.jpg and half.jpg remain; the pack's upload went when the pack was kept.
    EXPECT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : left) EXPECT_EQ(modeOf(QDir(folder()).filePath(name)), mode_t(0600));

    // Moved once: a second start finds the same files.
    at(kFilesStart + 2 * kMinute);
    // The names are compared and not just their number, so a second move that wrote the files anew
    // under other names would be noticed.
    EXPECT_EQ(files(), left);
    EXPECT_EQ(download(QStringLiteral("bill/old.jpg")).body, picture);
}

TEST_F(StorageFilesTest, FilesNoRowNamesGoAtTheStart) {
    ASSERT_EQ(send(QStringLiteral("bill/kept.jpg"), "kept").status, 200);
    _server.reset();
    // What a server stopped between writing a file and storing its row
    // leaves behind.
    QFile left(QDir(folder()).filePath(QStringLiteral("0123456789abcdef0123456789abcdef")));
    // The file is put there while the server is stopped, and no row names it. The next start must
    // remove it and leave the object that has a row.
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("left behind");
    left.close();
    at(kFilesStart);
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(download(QStringLiteral("bill/kept.jpg")).body, "kept");
}

// The tests' in-memory server keeps its files in a private temporary
// folder; its reset removes them, and they go with the server.
TEST(StorageFilesResetTest, TheTestResetAndTheEndOfTheServerRemoveItsFiles) {
    QTemporaryDir temporary;
    const QByteArray before = qgetenv("TMPDIR");
    // The server's process takes over TMPDIR when it starts, so the variable is changed just
    // around the start and put back at once.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    auto server = std::make_unique<TestServer>();
    // qgetenv gives an empty value for an unset variable, so an empty one is restored by unsetting
    // it.
    if (before.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", before);
    ASSERT_TRUE(server->isRunning()) << server->error().toStdString();
    const QStringList folders = QDir(temporary.path()).entryList({QStringLiteral("zelto-server-files-*")}, QDir::Dirs);
    // The temporary folder was empty before, so the one match is this server's.
    ASSERT_EQ(folders.size(), 1);
    const QDir folder(QDir(temporary.path()).filePath(folders[0]));
    EXPECT_EQ(modeOf(folder.path()), mode_t(0700));

    auto post = [&](const QString& path, const QByteArray& body) {
        // The signature is made from the two halves of the path, here "common" and "uploadtoken".
        const QStringList parts = path.split(QLatin1Char('/'));
        return Json::parse(server->call("POST", path, body, test_signing::signedHeaders(parts[0].toUtf8(), parts[1].toUtf8())).body.toStdString(),
                           nullptr, false);
    };
    const Json issued = post(QStringLiteral("common/uploadtoken"), "uid=7&dt=1");
    const QByteArray auth = "UpToken " + QByteArray::fromStdString(issued["data"]["v"].get<std::string>());
    for (const char* key : {"bill/a.jpg", "bill/b.jpg"})
        ASSERT_EQ(server->call("POST", QStringLiteral("storage/upload?key=") + QLatin1String(key), "bytes",
                               {{"Authorization", auth}, {"Content-Type", "application/octet-stream"}})
                      .status,
                  200);
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 2);
    // This empties the running server, which answers the next request with 404. The server.reset()
    // further down is the smart pointer's and ends the server itself.
    ASSERT_TRUE(server->reset());
    EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty());
    EXPECT_EQ(server->call("GET", QStringLiteral("storage/bill/a.jpg")).status, 404);

    server.reset();
    EXPECT_FALSE(folder.exists());

    // The folder of a server that was killed goes at the next start, once
    // it is older than a moment; a running server's stays.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    auto running = std::make_unique<TestServer>();
    auto killed = std::make_unique<TestServer>();
    ASSERT_TRUE(running->isRunning() && killed->isRunning());
    ::kill(pid_t(killed->processId()), SIGKILL);
    // A process ended by SIGKILL cannot clean up, so its folder is left. The wait makes sure it is
    // really gone before the next server starts.
    killed->waitForExit(TestServer::kWaitMs);
    const QStringList both = QDir(temporary.path()).entryList({QStringLiteral("zelto-server-files-*")}, QDir::Dirs);
    ASSERT_EQ(both.size(), 2);
    // Both folders are made ten minutes old, so age alone cannot tell them apart: the running
    // server's must stay although it is just as old.
    for (const QString& name : both) {
        const QByteArray path = QFile::encodeName(QDir(temporary.path()).filePath(name));
        const struct timespec old[2] = {{::time(nullptr) - 600, 0}, {::time(nullptr) - 600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), old, 0), 0);
    }
    auto next = std::make_unique<TestServer>();
    if (before.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", before);
    ASSERT_TRUE(next->isRunning());
    const QStringList left = QDir(temporary.path()).entryList({QStringLiteral("zelto-server-files-*")}, QDir::Dirs);
    EXPECT_EQ(left.size(), 2) << "the running server's and the next one's";
    // The names do not say which folder belongs to which server, so != is used as an exclusive or:
    // exactly one of the two is gone.
    EXPECT_TRUE(left.contains(both[0]) != left.contains(both[1])) << "the killed server's went";
    EXPECT_EQ(running->call("GET", QStringLiteral("storage/bill/none.jpg")).status, 404) << "the running server answers";
}

// A workbook of a few kilobytes whose 1,600 rows each name one text of
// 4,096 characters: a pack of some 7 MB.
QByteArray expandingWorkbook() {
    // The first row holds the headings and the loop adds rows 2 to 1600, which makes 1,599 bills.
    // Each points to entry 0 of the shared strings, so the 4,096 characters are stored once and
    // grow to about 6.5 MB when read.
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    QByteArray rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>交易时间</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>收/支</t></is></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>金额</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>备注</t></is></c></row>";
    for (int r = 2; r <= 1600; ++r)
        rows += "<row><c><v>45371.5</v></c><c t=\"inlineStr\"><is><t>支出</t></is></c><c><v>1</v></c><c t=\"s\"><v>0</v></c></row>";
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns + "\"><sheetData>" + rows +
                             "</sheetData></worksheet>";
    const QByteArray strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + ns + "\"><si><t>" +
                               QByteArray(4096, 'x') + "</t></si></sst>";
    return import_fixtures::zipOf({{QStringLiteral("[Content_Types].xml"), QByteArray("<?xml version=\"1.0\"?><Types/>")},
                                   {QStringLiteral("xl/sharedStrings.xml"), strings},
                                   {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}},
                                  true);
}

// The longest any request may wait behind another's work.
constexpr double kMaxWaitMs = PingProbe::kLongestWaitMs;

// The same server with its data in memory (/dev/shm) where there is such a
// folder: what is measured is the work the server's loop does, not how long
// a shared disk takes to flush the state's commits.
class StorageLoopTest : public StorageFilesTest {
protected:
    static void SetUpTestSuite() {
        // This runs before the first test's fixture is built, so temporary folders the fixture
        // makes already follow the changed TMPDIR.
        _before = qgetenv("TMPDIR");
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) qputenv("TMPDIR", "/dev/shm");
    }
    static void TearDownTestSuite() {
        // Put back for the suites that run later in the same process.
        if (_before.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", _before);
    }
    static inline QByteArray _before;
};

TEST_F(StorageLoopTest, OthersAreAnsweredWhileALargeUploadIsStoredJoinedAndTakenForItsReader) {
    // Two parts of 10 MB, joined into an import file that its reader
    // refuses at once: no workbook.
    const QByteArray part = "PK\x03\x04" + QByteArray(10 * 1024 * 1024 - 4, 'z');
    const QString key = QStringLiteral("importfile/") + QUuid::createUuid().toString(QUuid::Id128);
    // The probe pings the server while the requests below run. Three pings are awaited first, so
    // it is known to work before the load begins.
    PingProbe probe(_server->port());
    ASSERT_TRUE(probe.waitForPings(3));
    ASSERT_EQ(send(key, part, 0, 2).status, 200);
    const auto whole = send(key, part, 1, 2);
    ASSERT_EQ(whole.status, 200) << whole.body.toStdString();
    const Json refused = submit(key, 2);
    // Three more pings are awaited after the last request, so that one held back during the submit
    // still counts in the longest wait before the probe is stopped.
    ASSERT_TRUE(probe.waitForPings(probe.count() + probe.failures() + 3));
    probe.stop();
    EXPECT_EQ(Json::parse(whole.body.toStdString())["size"], 2 * part.size());
    EXPECT_EQ(refused["ec"], 400) << refused.dump();
    EXPECT_EQ(probe.failures(), 0);
    EXPECT_LT(probe.longestMs(), kMaxWaitMs) << probe.count() << " pings";
    // The two parts went when they were joined, and the joined file went when its import was
    // refused.
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(StorageLoopTest, OthersAreAnsweredWhileAWorkbookExpandsIntoALargePack) {
    const QByteArray workbook = expandingWorkbook();
    // The workbook must be small as it is sent, so that the load comes from expanding it and not
    // from the upload.
    ASSERT_LT(workbook.size(), 8 * 1024);
    const QString key = upload(workbook);
    PingProbe probe(_server->port());
    ASSERT_TRUE(probe.waitForPings(3));
    const Json made = submit(key, 2);
    ASSERT_TRUE(probe.waitForPings(probe.count() + probe.failures() + 3));
    probe.stop();
    // The reply can be very long, so only its beginning goes into the message.
    ASSERT_EQ(made["ec"], 200) << made.dump().substr(0, 300);
    EXPECT_EQ(made["data"]["pack"]["count"], 1599);
    EXPECT_EQ(probe.failures(), 0);
    EXPECT_LT(probe.longestMs(), kMaxWaitMs) << probe.count() << " pings";
    // The pack's records wait in a file of their own, not in the data file.
    QFileInfo data(dataFile());
    // SQLite may keep committed pages in the -wal file until they are written back, so both sizes
    // are added. The pack's text of about 6.5 MB could not hide below this bound.
    EXPECT_LT(data.size() + QFileInfo(dataFile() + QStringLiteral("-wal")).size(), 2 * 1024 * 1024);
    EXPECT_EQ(answer(made, "0")["ec"], 200);
    EXPECT_TRUE(files().isEmpty());
}

}  // namespace
