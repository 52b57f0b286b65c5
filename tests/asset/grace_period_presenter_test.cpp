// Interest-free days of credit cards: the worked examples, cards without a
// usable statement day, the switched-off cards and the feature switch that
// only goes off when the server agrees.
#include <gtest/gtest.h>

#include "asset/grace_period_presenter_impl.h"
#include "core/config/user_api_configs.h"
#include "core/eventbus/event_names.h"
#include "currency/currency_test_support.h"
#include "database/asset_dao.h"
#include "database/grace_period_disable_dao.h"
#include "home/home_switch_providers.h"
#include "settings/settings_presenter_impl.h"

namespace {

// Pins the credit-card grace-period logic against fixed dates, a stored set of cards and a
// scripted server. The two builders supply card data: the day-count cases pass it straight to the
// calculation, while the list case stores whole cards and reads them back through load().
// Visibility changes then travel from edited rows through saveConfigs() into the next load(), so
// each bestCard() check on a reloaded list depends on the save before it. The last case runs a
// refused switch-off before an accepted one, because its counters must still be zero when the
// second attempt starts.
CreditInfo graceCredit(int statedate, const char* payDate, int statein = 0) {
    CreditInfo credit;
    credit.statedate = statedate;
    credit.payDate = QString::fromLatin1(payDate);
    credit.statein = statein;
    return credit;
}

Asset graceCard(qint64 id, int statedate, const char* payDate) {
    Asset a(currencytest::kCurrencyTestUser);
    a.assetId = id;
    a.name = QStringLiteral("Card %1").arg(id);
    a.type = Asset::kTypeCredit;
    a.stype = Asset::kSTypeCreditBank;
    a.creditInfo = graceCredit(statedate, payDate);
    // Sort follows the id, which gives cards with equal day counts a known order.
    a.sort = int(id);
    return a;
}

class GracePeriodPresenterTest : public currencytest::CurrencyServerTest {};

TEST_F(GracePeriodPresenterTest, WorkedExamples) {
    struct Case {
        QDate today;
        int statedate;
        const char* payDate;
        // 0 puts spending on the statement day into the next bill, 1 into the one closing that
        // day. On 5 March with pay day 25, 0 runs to 25 April (52 days) and 1 to 25 March (21
        // days).
        int statein;
        int current;
        int longest;  // -1: not checked
    };
    // Both end days count: 3 to 25 March is 23, not 22. A "d" suffix means days after the
    // statement instead of a day of the month, so "20d" after 5 March is also the 25th. A
    // statement day past the month's end rolls over: day 30 in February 2024 becomes 1 March, "5d"
    // then gives 6 March, and 10 February to 6 March is 26 days.
    const Case cases[] = {
        {{2024, 3, 3}, 5, "25", 0, 23, 52},  {{2024, 3, 5}, 5, "25", 0, 52, -1}, {{2024, 3, 5}, 5, "25", 1, 21, 51},
        {{2024, 3, 10}, 5, "25", 0, 47, -1}, {{2024, 12, 28}, 5, "25", 0, 29, -1}, {{2024, 3, 15}, 20, "10", 0, 27, 52},
        {{2024, 3, 25}, 20, "10", 0, 47, -1}, {{2024, 3, 3}, 5, "20d", 0, 23, -1}, {{2024, 3, 10}, 5, "20d", 0, 47, -1},
        {{2024, 4, 10}, 31, "20", 0, 41, 51}, {{2024, 2, 10}, 30, "5d", 0, 26, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + c.payDate);
        const CreditInfo credit = graceCredit(c.statedate, c.payDate, c.statein);
        EXPECT_EQ(GracePeriod::currentGracePeriodOn(credit, c.today), c.current);
        if (c.longest >= 0) {
            EXPECT_EQ(GracePeriod::maxGracePeriodOn(credit, c.today), c.longest);
        }
    }
    EXPECT_EQ(GracePeriodPresenterImpl::getStateDate(graceCredit(5, "25"), {2024, 3, 3}),
              S::current().account_state_date_short() + " 05 " + S::current().account_pay_date_short() + " 25");
    // The label keeps the configured statement day, 30, but shows the pay day worked out for this
    // month, padded to two digits.
    EXPECT_EQ(GracePeriodPresenterImpl::getStateDate(graceCredit(30, "5d"), {2024, 2, 10}),
              S::current().account_state_date_short() + " 30 " + S::current().account_pay_date_short() + " 06");
}

TEST_F(GracePeriodPresenterTest, ListLeavesOutUnusableDaysAndKeepsAssetOrderOnTies) {
    // Fixes today for load(), which takes no date; cards 1 and 2 then tie at 23 days.
    setNow(QDateTime(QDate(2024, 3, 3), QTime(12, 0)).toMSecsSinceEpoch());
    for (const Asset& card : {graceCard(1, 5, "25"), graceCard(2, 5, "25"), graceCard(3, -1, "25"), graceCard(4, 32, "25"),
                              graceCard(5, 5, "x")})
        AssetDao().update(card);
    std::optional<QList<GracePeriod>> list = GracePeriodPresenterImpl::load();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ((*list)[0].asset.assetId, 1);
    EXPECT_EQ((*list)[1].asset.assetId, 2);
    EXPECT_EQ(GracePeriodPresenterImpl::bestCard(*list)->asset.assetId, 1);

    // Hiding the best card names the next one; hiding all names none.
    (*list)[0].show = false;
    ASSERT_TRUE(GracePeriodPresenterImpl::saveConfigs(*list));
    list = GracePeriodPresenterImpl::load();
    // Hidden cards stay in the loaded list at their old position, so index 1 below is still card
    // 2.
    EXPECT_EQ(GracePeriodPresenterImpl::bestCard(*list)->asset.assetId, 2);
    (*list)[1].show = false;
    GracePeriodPresenterImpl::saveConfigs(*list);
    EXPECT_EQ(GracePeriodPresenterImpl::bestCard(*GracePeriodPresenterImpl::load()), nullptr);
    // Every box ticked empties the table.
    list = GracePeriodPresenterImpl::load();
    for (GracePeriod& row : *list) row.show = true;
    GracePeriodPresenterImpl::saveConfigs(*list);
    EXPECT_TRUE(GracePeriodDisableDao().listAll().isEmpty());
}

TEST_F(GracePeriodPresenterTest, SwitchOffOnlyWhenTheServerAgrees) {
    int refreshed = 0;
    auto listener = EventBus::makeListener([&](const QVariant&) { ++refreshed; });
    eventBus().addListener(EventNames::gracePeriodRefresh, listener);
    // The state the settings page and the asset list watch.
    gracePeriodSwitchProvider().resetForTests();
    int told = 0;
    const int watching = gracePeriodSwitchProvider().addListener([&told] { ++told; });
    EXPECT_TRUE(gracePeriodSwitchProvider().value());
    // Makes the config upload fail, so the stored setting, the watched state and both counters
    // must stay untouched.
    failPath("user/updateconfig");
    EXPECT_FALSE(QCoro::waitFor(GracePeriodPresenterImpl::switchOff()));
    EXPECT_TRUE(UserApiConfigs::isGracePeriodEnabled());
    EXPECT_TRUE(gracePeriodSwitchProvider().value());
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(told, 0);
    // Clears the forced failure; without it the second attempt would be refused too.
    ASSERT_TRUE(_server->reset());
    EXPECT_TRUE(QCoro::waitFor(GracePeriodPresenterImpl::switchOff()));
    EXPECT_FALSE(UserApiConfigs::isGracePeriodEnabled());
    EXPECT_FALSE(gracePeriodSwitchProvider().value());
    EXPECT_EQ(told, 1);
    // The callback holds a reference to the local counter, so it is detached before the provider
    // is reset and before the test returns.
    gracePeriodSwitchProvider().removeListener(watching);
    gracePeriodSwitchProvider().resetForTests();
    EXPECT_EQ(refreshed, 1);
    // Switched off yields no list at all, as distinct from an empty one.
    EXPECT_FALSE(GracePeriodPresenterImpl::load());
    const auto sent = _server->requests().back();
    EXPECT_EQ(sent["form"]["v"], R"({"graceperiod":false})");
}

}  // namespace
