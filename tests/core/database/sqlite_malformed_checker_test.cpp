// Damage check and repair of the database file: only a file SQLite reports
// as corrupt or not a database counts as damaged; a locked file does not.
// The repair keeps the damaged file aside.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/database/db_provider.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sqlite_malformed_checker.h"
#include "core/database/sqlite_transaction.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "utils/clock.h"
#include "utils/logger.h"

namespace {

class SqliteMalformedCheckerTest : public dbtest::DbFixture {
protected:
    void SetUp() override {
        DbFixture::SetUp();
        // 2024-03-05 06:07:08 UTC
        zelto::clock::setForTests([] { return qint64(1709618828000); });
        SqliteMalformedChecker::setSyncHooks({[this] { _calls.append(QStringLiteral("reset")); },
                                              [this] {
                                                  _calls.append(QStringLiteral("startSync"));
                                                  _fileAtStart = QFileInfo::exists(dbPath());
                                              }});
        logger::captureForTests(true);
    }
    void TearDown() override {
        logger::captureForTests(false);
        SqliteMalformedChecker::setSyncHooks({});
        zelto::clock::setForTests({});
        DbFixture::TearDown();
    }

    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList _calls;
    bool _fileAtStart = true;
};

TEST_F(SqliteMalformedCheckerTest, SoundFileIsNotDamaged) {
    DBProvider::db().database().execute(QStringLiteral("INSERT INTO category (id, name) VALUES (?, ?)"), {1, "Food"});
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    DBProvider::db().close();
    // An empty new file as well.
    QFile::remove(dbPath());
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
}

TEST_F(SqliteMalformedCheckerTest, GarbageFileIsDamagedAndTheRepairKeepsItAside) {
    const QByteArray garbage = QByteArray("this is no database at all ").repeated(200);
    writeFile(dbPath(), garbage);
    EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
    // A journal left beside the damaged file goes aside with it, so the new
    // file never sees it.
    writeFile(dbPath() + QStringLiteral("-journal"), QByteArray("stale journal"));
    EXPECT_TRUE(SqliteMalformedChecker::repairDBMalformed());

    EXPECT_EQ(_calls, (QStringList{QStringLiteral("reset"), QStringLiteral("startSync")}));
    EXPECT_FALSE(_fileAtStart);  // the sync starts on a fresh file
    const QString aside = dbPath() + QStringLiteral(".damaged-20240305-060708");
    EXPECT_EQ(readFile(aside), garbage);
    EXPECT_EQ(readFile(aside + QStringLiteral("-journal")), QByteArray("stale journal"));
    EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral("-journal")));

    EXPECT_EQ(DBProvider::db().database().userVersion(), 939);
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
}

TEST_F(SqliteMalformedCheckerTest, SecondRepairInTheSameSecondKeepsBothDamagedFiles) {
    writeFile(dbPath(), QByteArray("first garbage file, long enough to be looked at ").repeated(20));
    ASSERT_TRUE(SqliteMalformedChecker::repairDBMalformed());
    writeFile(dbPath(), QByteArray("second garbage file, long enough to be looked at").repeated(20));
    ASSERT_TRUE(SqliteMalformedChecker::repairDBMalformed());
    const QString aside = dbPath() + QStringLiteral(".damaged-20240305-060708");
    EXPECT_TRUE(readFile(aside).startsWith("first"));
    EXPECT_TRUE(readFile(aside + QStringLiteral("-1")).startsWith("second"));
}

TEST_F(SqliteMalformedCheckerTest, DamagedPageIsFoundByTheQuickCheck) {
    SqliteConnection& db = DBProvider::db().database();
    db.execute(QStringLiteral("INSERT INTO category (id, name) VALUES (?, ?)"), {1, "Food"});
    {
        SqliteTransaction batch(db);
        SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO user_bill (id, money, descinfo) VALUES (?, ?, ?)"));
        for (int i = 1; i <= 400; ++i) {
            insert.reset();
            insert.bindAll({i, 1.5, QString(100, QLatin1Char('x'))});
            insert.execute();
        }
        batch.commit();
    }
    DBProvider::db().close();
    // Overwrite the last page (bill rows) with noise; the category table,
    // which the first read touches, stays readable.
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(size - 4096));
    f.write(QByteArray(4096, '\x5a'));
    f.close();

    EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
}

// The check reads every page of the file. Those pages may not stay in the
// connection's page cache afterwards (a large file would stay in memory for
// the whole run), and the cache keeps the size it had.
TEST_F(SqliteMalformedCheckerTest, TheCheckLeavesThePageCacheSmallAndItsSizeAsItWas) {
    SqliteConnection& db = DBProvider::db().database();
    {
        SqliteTransaction batch(db);
        SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO user_bill (id, money, remark) VALUES (?, ?, ?)"));
        for (int i = 1; i <= 1500; ++i) {
            insert.reset();
            insert.bindAll({i, 1.5, QString(3000, QLatin1Char('a' + i % 26))});
            insert.execute();
        }
        batch.commit();
    }
    // A new connection: nothing of the file in its cache yet.
    DBProvider::db().close();
    SqliteConnection& reopened = DBProvider::db().database();
    const auto cacheSize = [&reopened] {
        SqliteStatement size(reopened, QStringLiteral("PRAGMA cache_size"));
        return size.step() ? size.columnInt64(0) : 0;
    };
    const auto cacheUsed = [&reopened] {
        int used = 0;
        int highwater = 0;
        sqlite3_db_status(reopened.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
        return used;
    };
    const qint64 sizeBefore = cacheSize();
    ASSERT_LT(sizeBefore, -4096);  // the program's cache holds several MB

    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    EXPECT_LT(cacheUsed(), 2 * 1024 * 1024);
    EXPECT_EQ(cacheSize(), sizeBefore);
    // The cache still fills as lists read the file.
    {
        SqliteStatement all(reopened, QStringLiteral("SELECT remark FROM user_bill"));
        while (all.step()) {}
    }
    EXPECT_GT(cacheUsed(), 3 * 1024 * 1024);

    // A damaged file gives the same answer as before, and the size is put
    // back after the failed check too.
    DBProvider::db().close();
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(f.size() - 8192));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    EXPECT_TRUE(SqliteMalformedChecker::checkDBMalformed());
    SqliteConnection& third = DBProvider::db().database();
    SqliteStatement size(third, QStringLiteral("PRAGMA cache_size"));
    ASSERT_TRUE(size.step());
    EXPECT_EQ(size.columnInt64(0), sizeBefore);
}

TEST_F(SqliteMalformedCheckerTest, LockedFileIsNotDamage) {
    DBProvider::db().database();
    DBProvider::db().close();
    // Another process holds the file exclusively.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO key_value VALUES ('a', 'b');", nullptr, nullptr, nullptr),
              SQLITE_OK);

    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(dbtest::userVersion(dbPath()), 939);
    EXPECT_TRUE(QDir(_home.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
}

}  // namespace
