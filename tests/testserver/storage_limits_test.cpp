// zelto-server's object storage, as the program runs it: a key's object is
// at most 20 MB over all its parts, and a file whose parts do not all come
// within five minutes is dropped; an import file that no pack was made of
// goes half an hour after its upload. Time moves by restarting the server
// on its data file with a later clock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/data_mode_server.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kStorageStart = 1700000000000;
constexpr qint64 kMb = 1024 * 1024;
// A 10 MB part goes through the server's state file in the sanitizer build:
// on a busy machine that takes minutes, so the bound only catches a server
// that no longer answers.
constexpr int kBigBodyWaitMs = 10 * 60 * 1000;

class StorageLimitsTest : public DataModeServerTest {
protected:
    void SetUp() override {
        at(kStorageStart);
        const Login user = registerUser(QStringLiteral("up@b.c"));
        ASSERT_FALSE(user.uid.isEmpty());
        const Json reply = post(QStringLiteral("common/uploadtoken"), {{"uid", user.uid}, {"dt", "1"}}, user.token);
        ASSERT_EQ(reply["ec"], 200) << reply.dump();
        token = QByteArray::fromStdString(reply["data"]["v"].get<std::string>());
    }
    void at(qint64 ms) { start({QStringLiteral("--clock-ms"), QString::number(ms)}); }

    TestServer::Reply sendPart(const QString& key, int part, int parts, const QByteArray& bytes) {
        return _server->call("POST", QStringLiteral("storage/upload?key=%1&part=%2&parts=%3").arg(key).arg(part).arg(parts),
                             bytes, {{"Authorization", "UpToken " + token}, {"Content-Type", "application/octet-stream"}},
                             kBigBodyWaitMs);
    }
    TestServer::Reply download(const QString& key) {
        return _server->call("GET", QStringLiteral("storage/") + key, {}, {}, kBigBodyWaitMs);
    }

    QByteArray token;
};

TEST_F(StorageLimitsTest, AKeysObjectIsAtMostTwentyMegabytesOverAllItsParts) {
    struct Send {
        int part;
        int parts;
        qint64 bytes;
        int status;
    };
    struct Case {
        const char* name;
        std::vector<Send> sends;
        qint64 stored;  // 0: nothing
    };
    const std::vector<Case> cases = {
        {"three parts past the limit", {{0, 3, 8 * kMb, 200}, {1, 3, 8 * kMb, 200}, {2, 3, 5 * kMb, 413}}, 0},
        // Exactly the limit, with a part sent again that counts once.
        {"a part sent again", {{0, 2, 10 * kMb, 200}, {0, 2, 10 * kMb, 200}, {1, 2, 10 * kMb, 200}}, 20 * kMb},
        {"parts naming another count", {{0, 2, 1000, 200}, {1, 3, 1000, 400}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QStringLiteral("import/limit%1.csv").arg(n++);
        for (const Send& send : c.sends) {
            const auto reply = sendPart(key, send.part, send.parts, QByteArray(send.bytes, char('a' + send.part)));
            EXPECT_EQ(reply.status, send.status) << send.part << " " << reply.body.left(200).toStdString();
            if (send.status == 413) {
                EXPECT_EQ(reply.body, R"({"error":"the file is larger than 20 MB"})");
            }
        }
        const auto stored = download(key);
        if (c.stored == 0) {
            EXPECT_EQ(stored.status, 404);
        } else {
            EXPECT_EQ(stored.status, 200);
            EXPECT_EQ(stored.body.size(), c.stored);
        }
    }
}

TEST_F(StorageLimitsTest, PartsNotAllThereWithinFiveMinutesAreDropped) {
    for (const auto& [waitedMs, joined] : {std::pair{qint64(299999), true}, std::pair{qint64(300000), false}}) {
        SCOPED_TRACE(waitedMs);
        const QString key = QStringLiteral("bill/late%1.jpg").arg(waitedMs);
        at(kStorageStart);
        ASSERT_EQ(sendPart(key, 0, 2, "first half,").status, 200);
        at(kStorageStart + waitedMs);
        const auto second = sendPart(key, 1, 2, "second half");
        ASSERT_EQ(second.status, 200);
        const Json answer = Json::parse(second.body.toStdString(), nullptr, false);
        if (joined) {
            EXPECT_EQ(answer["size"], 22) << answer.dump();
            EXPECT_EQ(download(key).body, "first half,second half");
        } else {
            // The first part is gone: the second waits for a new first.
            EXPECT_EQ(answer, Json({{"part", 1}}));
            EXPECT_EQ(download(key).status, 404);
            const auto again = sendPart(key, 0, 2, "FIRST HALF,");
            EXPECT_EQ(Json::parse(again.body.toStdString(), nullptr, false)["size"], 22);
            EXPECT_EQ(download(key).body, "FIRST HALF,second half");
        }
    }
}

TEST_F(StorageLimitsTest, AnImportFileOfAStateThatDidNotTimeItGoesHalfAnHourAfterTheStart) {
    constexpr qint64 kLifetimeMs = 30 * 60 * 1000;
    const QString old = QStringLiteral("importfile/0123456789abcdef0123456789abcdef");
    const QString picture = QStringLiteral("bill/0123456789abcdef0123456789abcdef.jpg");
    for (const QString& key : {old, picture}) ASSERT_EQ(sendPart(key, 0, 1, "stored before").status, 200);
    // A state stored before uploads were timed: without their times.
    _server.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dataFile().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM state WHERE module = 'storage' AND user = 'unclaimed'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    const qint64 started = kStorageStart + 24 * 60 * 60 * 1000;
    at(started);
    for (const auto& [waitedMs, gone] : {std::pair{kLifetimeMs - 1, false}, std::pair{kLifetimeMs, true}}) {
        SCOPED_TRACE(waitedMs);
        at(started + waitedMs);
        ASSERT_EQ(sendPart(QStringLiteral("bill/next%1.jpg").arg(waitedMs), 0, 1, "next").status, 200);
        EXPECT_EQ(download(old).status, gone ? 404 : 200);
        EXPECT_EQ(download(picture).status, 200);
    }
}

}  // namespace
