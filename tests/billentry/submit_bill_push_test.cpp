/*
 * Runs the bill entry presenters against the sync fixture and checks both the local database and
 * the requests that were sent. One test saves a bill and follows it into the push; the other loads
 * the category chooser under the local user id. Both wait in a nested event loop that a callback
 * or a ten-second timer ends, so the assertions after the wait decide the result.
 */
#include <QEventLoop>
#include <QTimer>

#include "billentry/bill_entry_state.h"
#include "billentry/choose_category_presenter_impl.h"
#include "billentry/submit_bill_presenter_impl.h"
#include "category/base_presenter.h"
#include "database/category_dao.h"
#include "core/snyc/sync_test_support.h"
#include "database/asset_dao.h"

namespace {

using synctest::json;

class SubmitBillPushTest : public synctest::SyncFixture {};

// A saved bill goes out with the push that the save starts.
TEST_F(SubmitBillPushTest, ASavedBillReachesTheServer) {
    login(QStringLiteral("u1"));
    Asset wallet(QStringLiteral("u1"));
    wallet.assetId = 5;
    wallet.name = QStringLiteral("Wallet");
    wallet.money = 100;
    // The wallet has to be stored before the save, because the last check reads its balance back
    // from the database.
    AssetDao().insertOrReplace(wallet);
    SubmitBillPresenterImpl presenter(nullptr, {});
    presenter.initState();
    presenter.delayedFill();
    Category food(QStringLiteral("Food"), 0);
    food.id = 11;
    food.bookId = -1;
    presenter.state().chooseCategory.select(food);
    presenter.onAssetPicked(wallet);
    presenter.state().money.setValue(QStringLiteral("12.5"));
    ASSERT_TRUE(presenter._onSave(false));

    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    eventBus().addListener(EventNames::billOnSyncSuccess, EventBus::makeListener([&loop](const QVariant&) { loop.quit(); }));
    // A quit() issued before exec() is lost, so the loop is entered only while no sync event has
    // been recorded.
    if (_syncEvents.isEmpty()) loop.exec();
    ASSERT_FALSE(_syncEvents.isEmpty());
    EXPECT_EQ(BillDao().getUnSyncCount(QStringLiteral("u1")), 0);
    const auto pushes = requestsOf("bill/syncall");
    ASSERT_FALSE(pushes.empty());
    // The form field v is JSON text whose changelist is itself a JSON string, hence two parses.
    const json sent = json::parse(
        json::parse(pushes.back()["form"]["v"].get<std::string>())["bills"]["changelist"].get<std::string>());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["money"], 12.5);
    EXPECT_EQ(sent[0]["cateid"], 11);
    EXPECT_EQ(sent[0]["assetid"], 5);
    // The 12.5 bill is taken from the starting 100, leaving 87.5.
    EXPECT_EQ(AssetDao().findById(5)->money, 87.5);
}

// Without an account the chooser still gets the server's default tree and
// keeps it for the local book under the logged-out id, so a first bill can
// be recorded at once.
TEST_F(SubmitBillPushTest, LoggedOutTheChooserGetsTheDefaultCategories) {
    const QString local = BasePresenter::localUserId();
    // Starting with no rows shows that those found later came from this load.
    ASSERT_TRUE(CategoryDao().getListByType(local, -1, 0).isEmpty());
    ChooseCategoryNotifier choice;
    ChooseCategoryPresenterImpl::Inputs inputs;
    inputs.bookId = [] { return qint64(-1); };
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    inputs.redraw = [&loop] { loop.quit(); };
    ChooseCategoryPresenterImpl presenter(choice, inputs, ChooseCategoryPresenterImpl::serverRefresher());
    presenter._initCategoryList();
    if (presenter.tree().isEmpty()) loop.exec();
    ASSERT_FALSE(presenter.tree().isEmpty());
    EXPECT_TRUE(presenter.choice().has_value());
    const auto stored = CategoryDao().getListByType(local, -1, 0);
    EXPECT_EQ(stored.size(), presenter.tree().size());
    const auto asked = requestsOf("category/listv2");
    ASSERT_FALSE(asked.empty());
    // The default makes an absent uid pass just like an empty one.
    EXPECT_EQ(asked.back()["form"].value("uid", std::string()), "");
}

}  // namespace
