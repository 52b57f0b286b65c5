// The checkpointer: a commit that leaves a long write-ahead log has the log
// copied into the file by the worker thread, a checkpoint a reader held up
// is finished after a later commit (so the log is reused instead of
// growing), and stopping it while it copies loses nothing. Within the
// DBProvider: every writable file opened gets one, a read-only file none,
// and closing hands the last checkpoint back to SQLite's own close.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <thread>

#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/wal_checkpointer.h"
#include "database/db_test_support.h"

namespace {

using namespace std::chrono_literals;

// Waits for `done` up to a generous deadline (a loaded machine), checking
// it often and turning the event loop (the writer's pause is a timer of
// it); whether it came true.
bool walTestEventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

qint64 walTestPragma(SqliteConnection& db, const char* pragma) {
    SqliteStatement statement(db, QStringLiteral("PRAGMA ") + QLatin1String(pragma));
    return statement.step() ? statement.columnInt64(0) : -1;
}

// One commit of about `pages` pages of the file's 4 KB pages.
void walTestWrite(SqliteConnection& db, int pages) {
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS blobs (b BLOB)"));
    db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                              "INSERT INTO blobs SELECT randomblob(3500) FROM n"),
               {pages});
}

// Whether every page the connection sees is in the main file itself: the
// file has grown to hold them all, which only a checkpoint does.
bool walTestFileHoldsEveryPage(SqliteConnection& db) {
    return QFileInfo(db.path()).size() >= walTestPragma(db, "page_count") * walTestPragma(db, "page_size");
}

// Whether a checkpoint after the first `before` ones has ended and copied
// the whole log.
bool walTestCopiedWhole(const WalCheckpointer& checkpointer, int before) {
    const WalCheckpointer::Progress p = checkpointer.progress();
    return p.checkpoints > before && !p.running && p.copiedFrames == p.logFrames;
}

class WalCheckpointerTest : public dbtest::DbFixture {
protected:
    std::unique_ptr<SqliteConnection> openWal(const QString& name = QStringLiteral("wal.db")) {
        auto db = SqliteConnection::open(_home.file(name));
        db->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        return db;
    }
};

TEST_F(WalCheckpointerTest, ALongLogIsCopiedIntoTheFileByTheWorkerAndAShortOneIsLeft) {
    auto db = openWal();
    WalCheckpointer checkpointer(*db);
    // Below the threshold the commit asks for nothing.
    for (int i = 0; i < 5; ++i) walTestWrite(*db, 20);
    EXPECT_EQ(checkpointer.progress().checkpoints, 0);
    EXPECT_FALSE(walTestFileHoldsEveryPage(*db));

    walTestWrite(*db, 1500);
    EXPECT_TRUE(walTestEventually([&] { return walTestCopiedWhole(checkpointer, 0); }));
    EXPECT_GT(checkpointer.progress().logFrames, 1000);
    EXPECT_TRUE(walTestFileHoldsEveryPage(*db));
}

TEST_F(WalCheckpointerTest, ACheckpointAReaderHeldUpIsFinishedAfterTheNextCommitAndTheLogIsReused) {
    auto db = openWal();
    walTestWrite(*db, 10);
    WalCheckpointer checkpointer(*db);
    // A reader's snapshot (a statement not yet reset) keeps the pages
    // written after it in the log.
    auto reader = SqliteConnection::open(db->path());
    SqliteStatement snapshot(*reader, QStringLiteral("SELECT count(*) FROM blobs"));
    ASSERT_TRUE(snapshot.step());

    walTestWrite(*db, 1500);
    ASSERT_TRUE(walTestEventually([&] { return checkpointer.progress().checkpoints >= 1 && !checkpointer.progress().running; }));
    EXPECT_LT(checkpointer.progress().copiedFrames, checkpointer.progress().logFrames);
    const qint64 logSize = QFileInfo(db->path() + QStringLiteral("-wal")).size();

    snapshot.reset();
    walTestWrite(*db, 1);
    ASSERT_TRUE(walTestEventually([&] { return walTestCopiedWhole(checkpointer, 1); }));
    EXPECT_GT(checkpointer.progress().logFrames, 1500);
    // The log was copied whole: each next write starts it from its beginning.
    for (int i = 0; i < 3; ++i) {
        const int before = checkpointer.progress().checkpoints;
        walTestWrite(*db, 1200);
        ASSERT_TRUE(walTestEventually([&] { return walTestCopiedWhole(checkpointer, before); }));
    }
    EXPECT_TRUE(walTestFileHoldsEveryPage(*db));
    // Written over from the start each time, the log stays about one
    // write long (a large write's spilled pages make it a little longer);
    // appended to, it would be three times as long.
    EXPECT_LT(QFileInfo(db->path() + QStringLiteral("-wal")).size(), logSize * 3 / 2);
}

// Back-to-back commits outrun a passive checkpoint, whose log then never
// starts again: the writer finishes the log once it is a few thresholds
// long, so its file stays bounded under the write loop, and once the writer
// pauses the log is emptied. The file keeps its log and synchronous=FULL
// throughout.
TEST_F(WalCheckpointerTest, TheLogStaysBoundedUnderAWriteLoopAndIsEmptiedWhenTheWriterPauses) {
    auto db = openWal();
    db->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    constexpr int kPages = 100;
    WalCheckpointer checkpointer(*db, kPages, 100);
    const QString log = db->path() + QStringLiteral("-wal");
    constexpr int kCommits = 150;
    constexpr int kPagesPerCommit = 40;
    qint64 largest = 0;
    for (int i = 0; i < kCommits; ++i) {
        walTestWrite(*db, kPagesPerCommit);
        largest = std::max(largest, QFileInfo(log).size());
    }
    const qint64 pageBytes = walTestPragma(*db, "page_size") + 24;
    // Appended to all along, the log would hold every one of the 6,000
    // pages written.
    EXPECT_LT(largest, kCommits * kPagesPerCommit * pageBytes / 4);
    EXPECT_GT(checkpointer.progress().finished, 0);

    EXPECT_TRUE(walTestEventually([&] { return QFileInfo(log).size() == 0; }));
    EXPECT_TRUE(walTestFileHoldsEveryPage(*db));
    SqliteStatement mode(*db, QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.columnText(0), QStringLiteral("wal"));
    EXPECT_EQ(walTestPragma(*db, "synchronous"), 2);
    SqliteStatement rows(*db, QStringLiteral("SELECT count(*) FROM blobs"));
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.columnInt64(0), kCommits * kPagesPerCommit);
}

TEST_F(WalCheckpointerTest, StoppingWhileACheckpointRunsWaitsForItAndLosesNothing) {
    const QString path = _home.file(QStringLiteral("wal.db"));
    {
        auto db = openWal();
        auto checkpointer = std::make_unique<WalCheckpointer>(*db);
        walTestWrite(*db, 6000);
        walTestWrite(*db, 10);
        // Most likely in the middle of copying the 6,000 pages.
        checkpointer.reset();
        const int rows = int(db->execute(QStringLiteral("INSERT INTO blobs VALUES (x'01')")));
        EXPECT_EQ(rows, 1);
    }
    // The connection's own close was the last: it copied the rest and
    // removed the log.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(dbtest::query(path, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    EXPECT_EQ(dbtest::query(path, QStringLiteral("SELECT count(*) FROM blobs")), QStringList{"6011"});
}

// Tests open one folder after another: each open file gets its own
// checkpointer, which stops with the close, before the file's last close.
TEST_F(WalCheckpointerTest, EachWritableFileTheProviderOpensHasOneUntilItIsClosed) {
    TestHome second;
    for (const TestHome* home : {&_home, &second}) {
        qputenv("ZELTO_HOME", home->path().toLocal8Bit());
        const QString path = home->file(QStringLiteral("zeltoapp.db"));
        SqliteConnection& db = DBProvider::db().database();
        ASSERT_EQ(db.path(), path);
        ASSERT_NE(DBProvider::db().checkpointer(), nullptr);
        walTestWrite(db, 1500);
        EXPECT_TRUE(walTestEventually([&] { return walTestCopiedWhole(*DBProvider::db().checkpointer(), 0); }));
        EXPECT_TRUE(walTestFileHoldsEveryPage(db));
        DBProvider::db().close();
        EXPECT_EQ(DBProvider::db().checkpointer(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_EQ(dbtest::query(path, QStringLiteral("SELECT count(*) FROM blobs")), QStringList{"1500"});
    }

    // A read-only file has no log of its own and gets none.
    const QString path = second.file(QStringLiteral("zeltoapp.db"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    ASSERT_EQ(DBProvider::db().tryOpen().state, DbOpenStatus::State::ReadOnly);
    EXPECT_EQ(DBProvider::db().checkpointer(), nullptr);
    DBProvider::db().close();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    qputenv("ZELTO_HOME", _home.path().toLocal8Bit());
}

// The rollback journal needs the only connection to the file, and the
// checkpointer keeps one open once it has copied: the provider stops it for
// the switch and starts it again when the file goes back to the log.
TEST_F(WalCheckpointerTest, TheProviderLeavesTheLogAndComesBackWithACheckpointerOnlyInTheLog) {
    qputenv("ZELTO_HOME", _home.path().toLocal8Bit());
    SqliteConnection& db = DBProvider::db().database();
    walTestWrite(db, 1500);
    ASSERT_TRUE(walTestEventually([&] { return walTestCopiedWhole(*DBProvider::db().checkpointer(), 0); }));

    ASSERT_TRUE(DBProvider::db().setWriteAheadLog(false));
    EXPECT_EQ(DBProvider::db().checkpointer(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(db.path() + QStringLiteral("-wal")));
    walTestWrite(db, 10);
    EXPECT_EQ(walTestPragma(db, "synchronous"), 2);

    ASSERT_TRUE(DBProvider::db().setWriteAheadLog(true));
    ASSERT_NE(DBProvider::db().checkpointer(), nullptr);
    walTestWrite(db, 1200);
    EXPECT_TRUE(walTestEventually([&] { return walTestCopiedWhole(*DBProvider::db().checkpointer(), 0); }));
    // Asked again, it changes nothing and keeps working.
    ASSERT_TRUE(DBProvider::db().setWriteAheadLog(false));
    ASSERT_TRUE(DBProvider::db().setWriteAheadLog(false));
    const QString path = db.path();
    DBProvider::db().close();
    EXPECT_EQ(dbtest::query(path, QStringLiteral("SELECT count(*) FROM blobs")), QStringList{"2710"});
}

}  // namespace
