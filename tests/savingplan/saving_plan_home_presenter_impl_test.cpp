// The saving plan list: local first, the server when the table is empty or
// the last server load is over an hour old.
#include "savingplan/home/saving_plan_home_presenter_impl.h"

#include "core/kv/kv.h"
#include "saving_plan_test_support.h"

namespace {

using namespace savingtest;

class SavingHomeRecordingView final : public SavingPlanHomeView {
public:
    void onGetData(const QList<SavingPlan>& plans, bool finished) override {
        QStringList names;
        for (const SavingPlan& p : plans) names << p.name + QLatin1Char('/') + QString::number(p.savedAmount);
        calls << names.join(QLatin1Char(',')) + (finished ? QStringLiteral(" finished") : QString());
    }
    void onLoadFailed() override { calls << QStringLiteral("failed"); }
    QStringList calls;
};

class SavingPlanHomeTest : public SavingServerTest {
protected:
    void setNow(qint64 ms) {
        _now = ms;
        zelto::clock::setForTests([this] { return _now; });
    }
    qint64 _now = kSavingTestNow;
};

TEST_F(SavingPlanHomeTest, RefreshRules) {
    setNow(kSavingTestNow);
    SavingHomeRecordingView view;
    SavingPlanHomePresenterImpl presenter(&view);

    // Nothing stored and nothing on the server: one server load, empty list.
    QCoro::waitFor(presenter.autoLoad());
    EXPECT_EQ(view.calls, QStringList{" finished"});
    EXPECT_EQ(requestsOf("saving/list").size(), 1);

    // A plan made elsewhere, with a deposit: an empty table asks the server.
    SavingPlan plan = serverPlan(SavingsMode::custom, std::make_shared<CustomDepositRule>(100, 0, std::nullopt));
    SavingPlanDao().deleteAll();
    ASSERT_TRUE(QCoro::waitFor(SavingPlanAPI().deposit(kSavingTestUser, plan.planid, 30, QString(), 1717243200,
                                                       Json::object()))
                    .isSuccess());
    view.calls.clear();
    QCoro::waitFor(presenter.autoLoad());
    EXPECT_EQ(view.calls, QStringList{"Trip/30 finished"});
    EXPECT_EQ(requestsOf("saving/list").size(), 2);
    EXPECT_EQ(SavingTransactionDao().listByPlan(plan.planid).size(), 1);

    // Stored and loaded within the hour: local only, finished at once.
    setNow(kSavingTestNow + SavingPlanHomePresenterImpl::kRefreshLifetimeMs - 1000);
    SavingPlanHomePresenterImpl reopened(&view);
    view.calls.clear();
    QCoro::waitFor(reopened.autoLoad());
    EXPECT_EQ(view.calls, QStringList{"Trip/30 finished"});
    EXPECT_EQ(requestsOf("saving/list").size(), 2);
    EXPECT_TRUE(reopened.loaded());
    // ... and a refresh then goes straight to the server.
    QCoro::waitFor(reopened.onRefresh());
    EXPECT_EQ(requestsOf("saving/list").size(), 3);

    // Over an hour later: the stored list at once, then one server load.
    setNow(kSavingTestNow + 3 * SavingPlanHomePresenterImpl::kRefreshLifetimeMs);
    SavingPlanHomePresenterImpl late(&view);
    view.calls.clear();
    QCoro::waitFor(late.autoLoad());
    EXPECT_EQ(view.calls, (QStringList{"Trip/30", "Trip/30 finished"}));
    EXPECT_EQ(requestsOf("saving/list").size(), 4);

    // A failed server load keeps the list and the expiry record.
    setNow(kSavingTestNow + 6 * SavingPlanHomePresenterImpl::kRefreshLifetimeMs);
    failPath("saving/list");
    SavingPlanHomePresenterImpl failing(&view);
    view.calls.clear();
    QCoro::waitFor(failing.autoLoad());
    EXPECT_EQ(view.calls, (QStringList{"Trip/30", "failed"}));
    EXPECT_FALSE(failing.loaded());
    EXPECT_EQ(failing.plans().size(), 1);
    view.calls.clear();
    QCoro::waitFor(failing.autoLoad());  // still stale: the server again
    EXPECT_EQ(view.calls, (QStringList{"Trip/30", "Trip/30 finished"}));
}

TEST_F(SavingPlanHomeTest, AReplyWithoutItsListKeepsThePlansAndTheirDeposits) {
    setNow(kSavingTestNow);
    SavingPlan plan = serverPlan(SavingsMode::custom, std::make_shared<CustomDepositRule>(100, 0, std::nullopt));
    ASSERT_TRUE(QCoro::waitFor(SavingPlanAPI().deposit(kSavingTestUser, plan.planid, 30, QString(), 1717243200,
                                                       Json::object()))
                    .isSuccess());
    SavingHomeRecordingView view;
    SavingPlanHomePresenterImpl presenter(&view);
    QCoro::waitFor(presenter.autoLoad());
    ASSERT_EQ(SavingTransactionDao().listByPlan(plan.planid).size(), 1);
    ASSERT_TRUE(_server->script({{"path", "saving/list"}, {"times", 1}, {"ec", 200}, {"data", Json::object()}}));
    view.calls.clear();
    toasts.texts.clear();
    QCoro::waitFor(presenter.onRefresh());
    EXPECT_EQ(view.calls, QStringList{"failed"});
    EXPECT_FALSE(toasts.texts.isEmpty());
    EXPECT_EQ(SavingPlanDao().listAllPlans(kSavingTestUser).size(), 1);
    EXPECT_EQ(SavingTransactionDao().listByPlan(plan.planid).size(), 1);
}

TEST_F(SavingPlanHomeTest, FeedbackOpensOnlyAWebAddress) {
    const QString key = QString::fromLatin1(SavingPlanHomePresenterImpl::kFeedbackUrlKey);
    ASSERT_TRUE(SavingPlanHomePresenterImpl::feedbackUrl());  // our own page by default
    EXPECT_TRUE(SavingPlanHomePresenterImpl::feedbackUrl()->startsWith(QStringLiteral("http")));
    const struct {
        const char* stored;
        const char* opened;
    } cases[] = {
        {"https://help.example.org/saving", "https://help.example.org/saving"},
        {" http://help.example.org/a?b=1 ", "http://help.example.org/a?b=1"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ztgoto://open_txc", nullptr},
        {"https://", nullptr},
        {"not an address", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(KV::saveSysString(key, QString::fromUtf8(c.stored)));
        EXPECT_EQ(SavingPlanHomePresenterImpl::feedbackUrl(),
                  c.opened ? std::optional<QString>(QString::fromUtf8(c.opened)) : std::nullopt);
    }
}

}  // namespace
