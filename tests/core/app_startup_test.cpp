#include <gtest/gtest.h>

#include <QFile>

#include "account/account_manager.h"
#include "book/book_manager.h"
#include "core/app_startup.h"
#include "core/kv/kv.h"
#include "core/snyc/data_syncer_v2.h"
#include "support/test_home.h"

namespace {

class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        AccountManager::setLogoutHooks({});
        BookManager::setSyncBookForgetter({});
        DataSyncerV2::resetForTests();
        BookManager::resetForTests();
        AccountManager::resetForTests();
        KV::resetForTests();
    }
    TestHome home;
};

TEST_F(AppStartupTest, FreshProfileStartsLoggedOutOnTheDefaultBook) {
    EXPECT_EQ(AppStartup::run(), QString());
    EXPECT_TRUE(KV::isOpen());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
}

TEST_F(AppStartupTest, DamagedPreferenceFileDoesNotStopStartUp) {
    QFile f(KV::storePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    AppStartup::run();
    EXPECT_TRUE(KV::isOpen());
    EXPECT_FALSE(AccountManager::instance().isLogin());
}

}  // namespace
