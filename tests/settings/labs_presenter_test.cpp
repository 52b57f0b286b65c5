/*
 * Checks the reset of synced bills and the frame rate and route settings against real storage. The
 * bills are written and read back through BillDao, so a removed bill can be told from one whose
 * status changed. The reset test needs its order: the account is registered first because its id
 * marks the bills to remove, then the reset is asked for and confirmed, and only then is the clock
 * moved through nowMs.
 */
#include <gtest/gtest.h>

#include "account/account_flow_fixture.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "settings/labs_presenter_impl.h"
#include "support/bill_fixtures.h"

namespace {

using accountflowtest::AccountFlowFixture;

class LabsPresenterTest : public AccountFlowFixture {
protected:
    void SetUp() override {
        AccountFlowFixture::SetUp();
        // The syncer is shared by the process, so it is reset on both sides of a test, and in
        // TearDown before the base fixture takes its state down.
        DataSyncerV2::resetForTests();
    }
    void TearDown() override {
        DataSyncerV2::resetForTests();
        AccountFlowFixture::TearDown();
    }
    static Bill billOf(qint64 id, const QString& user, int status) {
        Bill b = fixtures::bill(id, 0, 12.5);
        b.userid = user;
        b.status = status;
        b.bookId = -1;
        return b;
    }
    // Returns nullopt when the bill is gone, which no status value could express.
    static std::optional<int> statusOf(qint64 id) {
        const BillDao::Ptr found = BillDao().findById(id);
        return found ? std::optional<int>(found->status) : std::nullopt;
    }
};

TEST_F(LabsPresenterTest, ResetRemovesOnlyTheUsersSyncedBillsAndWaitsAMinute) {
    registerAccount(QStringLiteral("labs@example.com"), QStringLiteral("secret12"));
    const QString me = AccountManager::instance().getLoginUserId();
    const QString other = QStringLiteral("someone-else");
    // Covers both users with both statuses, so only bill 1 meets both conditions for removal.
    BillDao().saveAll({std::make_shared<Bill>(billOf(1, me, Bill::kStatusSynced)),
                       std::make_shared<Bill>(billOf(2, me, Bill::kStatusChanged)),
                       std::make_shared<Bill>(billOf(3, other, Bill::kStatusSynced)),
                       std::make_shared<Bill>(billOf(4, other, Bill::kStatusChanged))});

    ASSERT_EQ(LabsPresenterImpl::askReset(), LabsPresenterImpl::ResetAsk::Confirm);
    // Counts the removed bills. The wait also covers the sync, as bill 2 is already synced
    // afterwards.
    EXPECT_EQ(QCoro::waitFor(LabsPresenterImpl::confirmReset()), 1);
    EXPECT_EQ(statusOf(1), std::nullopt);
    EXPECT_EQ(statusOf(3), Bill::kStatusSynced);   // another user's bill stays
    EXPECT_EQ(statusOf(4), Bill::kStatusChanged);  // and is not pushed for them
    // The waiting bill was pushed by the sync the reset started.
    EXPECT_EQ(statusOf(2), Bill::kStatusSynced);

    // Within a minute of the confirmation: "Do not operate frequently",
    // even though the sync has ended.
    toasts.texts.clear();
    // 59999 ms is still within the minute; the 2 ms added later make 60001 and end it.
    nowMs += 59999;
    EXPECT_EQ(LabsPresenterImpl::askReset(), LabsPresenterImpl::ResetAsk::TooQuick);
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Do not operate frequently")});
    nowMs += 2;
    EXPECT_EQ(LabsPresenterImpl::askReset(), LabsPresenterImpl::ResetAsk::Confirm);
}

TEST_F(LabsPresenterTest, FrameRateSwitchAndRoutes) {
    {
        // The inner block ends this presenter, so the next one can know the choice only from
        // storage.
        LabsPresenterImpl labs;
        EXPECT_FALSE(labs.fpsEnabled());  // no preference: off
        EXPECT_TRUE(labs.toggleFPS());
        EXPECT_EQ(KV::getSysInt(QStringLiteral("enable_fps")), 1);
    }
    LabsPresenterImpl again;
    EXPECT_TRUE(again.fpsEnabled());
    EXPECT_FALSE(again.toggleFPS());
    EXPECT_EQ(KV::getSysInt(QStringLiteral("enable_fps")), 0);

    const QList<Host> routes = LabsPresenterImpl::routes();
    ASSERT_FALSE(routes.isEmpty());
    // Choosing the route already chosen still says so and saves it.
    for (const Host& host : {routes.last(), routes.last()}) {
        // Cleared on each pass, so the second choice of the same route has to show its own toast.
        toasts.texts.clear();
        LabsPresenterImpl::selectRoute(host.url);
        EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Network switchover completed")});
        EXPECT_EQ(LabsPresenterImpl::currentRouteName(), host.name);
    }
}

}  // namespace
