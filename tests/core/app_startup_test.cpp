/*
 * Runs the application's start-up on a temporary profile and checks what it leaves behind. Each
 * test may first damage a file, then calls AppStartup::run(), whose result is an empty text or the
 * error to report. Preferences, account, book and database are state shared by the whole process,
 * so the fixture resets them before and after each test. A database that can't be opened takes a
 * second step, startNewDatabase(), which works on the state left by the failed run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/app_startup.h"
#include "core/database/db_provider.h"
#include "core/kv/kv.h"
#include "core/snyc/data_syncer_v2.h"
#include "support/test_home.h"
#include "utils/logger.h"

namespace {

class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // The hooks go first, so that resetting the managers can't call into something a former test
    // installed.
    static void reset() {
        AccountManager::setLogoutHooks({});
        BookManager::setSyncBookForgetter({});
        DataSyncerV2::resetForTests();
        BookManager::resetForTests();
        AccountManager::resetForTests();
        KV::resetForTests();
        DBProvider::db().close();
    }
    TestHome home;
};

TEST_F(AppStartupTest, FreshProfileStartsLoggedOutOnTheDefaultBook) {
    EXPECT_EQ(AppStartup::run(), QString());
    EXPECT_TRUE(KV::isOpen());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
}

// The order is read from the log, where each step writes a line with its name.
TEST_F(AppStartupTest, StepsRunInTheirOrder) {
    logger::captureForTests(true);
    AppStartup::run();
    QStringList steps;
    // "Start-up: " is ten characters long, so mid(at + 10) leaves just the name of the step; other
    // lines are skipped.
    for (const QString& line : logger::capturedLines())
        if (const qsizetype at = line.indexOf(QLatin1String("Start-up: ")); at >= 0) steps.append(line.mid(at + 10));
    logger::captureForTests(false);
    EXPECT_EQ(steps, (QStringList{"preferences", "account", "configuration", "money separators", "tablet flag",
                                  "sqlite engine", "proxy", "service wiring", "database", "current book"}));
}

// Unreadable preferences count as empty ones: the store opens and nobody is logged in.
TEST_F(AppStartupTest, DamagedPreferenceFileDoesNotStopStartUp) {
    QFile f(KV::storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    AppStartup::run();
    EXPECT_TRUE(KV::isOpen());
    EXPECT_FALSE(AccountManager::instance().isLogin());
}

TEST_F(AppStartupTest, ADatabaseThatCannotBeOpenedIsReportedAndANewOneStartsBesideIt) {
    const QString path = home.file(QStringLiteral("zeltoapp.db"));
    // 4096 bytes of 'x' have no valid database header, so the file can't be opened as a database.
    const QByteArray garbage(4096, 'x');
    {
        // The inner block closes the file, so its bytes are on disk before the start-up reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    const QString error = AppStartup::run();
    EXPECT_TRUE(error.contains(QLatin1String("database"))) << error.toStdString();
    EXPECT_EQ(AppStartup::databaseStatus().state, DbOpenStatus::State::Failed);
    EXPECT_EQ(AppStartup::databaseStatus().path, path);
    EXPECT_FALSE(AppStartup::databaseStatus().message.isEmpty());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage) << "the file is left as it was";
    // Closed before the file is moved aside, because Windows refuses to rename a file that is
    // still open.
    kept.close();

    // The new database is filled from the server again: the pull forgets
    // its times.
    KV::saveUserString(QStringLiteral("syncbook_times_v3"), QStringLiteral(R"({"-1":5})"));
    EXPECT_EQ(AppStartup::startNewDatabase().state, DbOpenStatus::State::Ready);
    EXPECT_FALSE(KV::getUserString(QStringLiteral("syncbook_times_v3")));
    const QStringList aside = QDir(home.path()).entryList({QStringLiteral("zeltoapp.db.unopenable-*")}, QDir::Files);
    // Must be fatal, since the next line takes the first entry of the list.
    ASSERT_EQ(aside.size(), 1);
    QFile old(home.file(aside[0]));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), garbage);
    EXPECT_TRUE(DBProvider::db().isOpen());
}

}  // namespace
