// The detail presenter: merging made and scheduled deposits, levels, the
// level alert, cancelling deposits and deleting plans against zelto-server.
#include "savingplan/details/saving_detail_presenter_impl.h"

#include "core/kv/kv.h"
#include "utils/date_utils.h"
#include "database/bill_dao.h"
#include "savingplan/data/saving_plan_level.h"
#include "savingplan/deposit/saving_plan_deposit_presenter_impl.h"
#include "support/qt_printers.h"
#include "saving_plan_test_support.h"

namespace {

using namespace savingtest;

// Times are in seconds, as in the rest of these tests. Without a transid the deposit carries no
// record id, which is enough where a case needs just a date and an amount, as in the mergeKey
// check below.
SavingTransaction savingDetailDeposit(double amount, qint64 time, const char* transid = nullptr) {
    SavingTransaction t;
    if (transid) t.transid = QString::fromLatin1(transid);
    t.amount = amount;
    t.time = time;
    return t;
}

// Builds the plan in memory, without server or table: the merge cases differ in their rule and
// their made deposits, so the id and name are fixed.
SavingPlan savingDetailPlanOf(std::shared_ptr<const DepositRule> rule) {
    SavingPlan p;
    p.planid = QStringLiteral("p1");
    p.name = QStringLiteral("Trip");
    p.rule = std::move(rule);
    return p;
}

// Flattens deposits to text such as "2024-03-02 100 made", so that one list comparison covers day,
// amount, origin and order, and a failure prints readably. The hour is dropped. QString::number
// keeps six significant digits, just enough to tell 100.004 from 100.
QStringList savingDetailRows(const QList<SavingTransaction>& list) {
    QStringList out;
    for (const SavingTransaction& t : list)
        out << date_utils::time2Date(t.time) + QLatin1Char(' ') + QString::number(t.amount) +
                   (t.hasRecord() ? QStringLiteral(" made") : QString());
    return out;
}

class SavingDetailMergeTest : public ::testing::Test {
protected:
    // Merge keys are built from local calendar days, so the zone has to be fixed for the expected
    // dates to hold on any machine. Berlin also changes its clocks, which the second test needs.
    ScopedTimeZone _zone{"Europe/Berlin"};
};

// A made deposit replaces a scheduled one when both day and amount agree. What is left of the
// schedule is joined to the made deposits in order of time. When nothing of the schedule is left,
// the made deposits come back in the order they were given.
TEST_F(SavingDetailMergeTest, MadeDepositsCoverScheduledOnesOfTheSameDayAndAmount) {
    // Schedules 100 on 1, 2 and 3 March at 08:00. The made deposits below have other hours in most
    // cases and still match, because the hour plays no part in the match.
    const auto daily = std::make_shared<FixedAmountDepositRule>(100, savingAt(2024, 3, 1, 8), 3, QStringLiteral("day"));
    // This rule has a target of 1000 but no dated deposits, so the merge has nothing to add to the
    // made ones.
    const auto custom = std::make_shared<CustomDepositRule>(1000, 0, std::nullopt);
    struct Case {
        const char* name;
        std::shared_ptr<const DepositRule> rule;
        QList<SavingTransaction> made;
        QStringList expected;
    };
    // In the second case 100.004 rounds to the same key as 100, 20240302_100.00, yet the scheduled
    // 100 stays because the amounts themselves are compared too. Both fall at 08:00, and the made
    // one is expected first. In the last case the schedule is fully covered, so the days keep the
    // given order 3, 1, 2 instead of being sorted.
    const Case cases[] = {
        {"same day, same amount; another amount stays beside",
         daily,
         {savingDetailDeposit(100, savingAt(2024, 3, 2, 20), "a"), savingDetailDeposit(50, savingAt(2024, 3, 2, 21), "b")},
         {"2024-03-01 100", "2024-03-02 100 made", "2024-03-02 50 made", "2024-03-03 100"}},
        {"keys match but the amounts differ",
         daily,
         {savingDetailDeposit(100.004, savingAt(2024, 3, 2, 8), "a")},
         {"2024-03-01 100", "2024-03-02 100.004 made", "2024-03-02 100", "2024-03-03 100"}},
        {"no schedule: the made deposits as read",
         custom,
         {savingDetailDeposit(5, savingAt(2024, 3, 2), "a"), savingDetailDeposit(7, savingAt(2024, 3, 1), "b")},
         {"2024-03-02 5 made", "2024-03-01 7 made"}},
        {"nothing made: the whole schedule", daily, {}, {"2024-03-01 100", "2024-03-02 100", "2024-03-03 100"}},
        {"all covered: made ones only, unsorted",
         daily,
         {savingDetailDeposit(100, savingAt(2024, 3, 3), "c"), savingDetailDeposit(100, savingAt(2024, 3, 1), "a"),
          savingDetailDeposit(100, savingAt(2024, 3, 2), "b")},
         {"2024-03-03 100 made", "2024-03-01 100 made", "2024-03-02 100 made"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(savingDetailRows(SavingDetailPresenterImpl::getAllScheduledTransactions(savingDetailPlanOf(k.rule), k.made)),
                  k.expected);
    }
}

// The hours are chosen to expose a day taken in the wrong way. At 23:30, a week counted as a fixed
// number of seconds would slip past midnight when summer time starts. At 01:00 in summer, the UTC
// date is still the day before.
TEST_F(SavingDetailMergeTest, KeysStayOnTheirDayAcrossClockChanges) {
    // 52 weekly deposits at 23:30 from 1 January: both clock changes of the
    // year fall inside, and every scheduled day keeps its key.
    const auto weekly = std::make_shared<DepositRule52Week>(1, 1, savingAt(2024, 1, 1, 23, 30));
    // Each made deposit takes its amount and day from the schedule but lies at 01:00 instead of
    // 23:30, so the two agree in day and amount alone.
    QList<SavingTransaction> made;
    for (const SavingTransaction& s : weekly->calculateAllTransactions())
        made.append(savingDetailDeposit(s.amount, date_utils::getStartOfDay(s.time) + 3600, "x"));
    const QList<SavingTransaction> merged =
        SavingDetailPresenterImpl::getAllScheduledTransactions(savingDetailPlanOf(weekly), made);
    // A scheduled deposit whose key missed its made partner would stay in the list beside it and
    // push the size above 52.
    EXPECT_EQ(merged.size(), 52);
    // The key is the local date as yyyyMMdd, an underscore and the amount with two decimals. 31
    // March 2024 is the day on which Berlin moves to summer time.
    EXPECT_EQ(SavingDetailPresenterImpl::mergeKey(savingDetailDeposit(1234.5, savingAt(2024, 3, 31, 12))),
              QStringLiteral("20240331_1234.50"));  // grouping is off by default
}

TEST(SavingPlanLevelTest, LevelsByShare) {
    // The last check compares an English sentence, so the language is set here instead of being
    // inherited from an earlier test.
    zelto::intl::resetForTests();
    S::load(AppLocale(QStringLiteral("en")));
    // Each quarter starts a new level, with its lower bound included: 24.9 % is level 1 and 25 %
    // is level 2. Level 5 needs the full total and also takes anything above it. A negative saved
    // amount, or a total of zero or less, gives level 1. The last pair overflows to infinity when
    // divided and must still end at level 5.
    const struct {
        double saved, total;
        int level;
    } cases[] = {{0, 100, 1},    {24.9, 100, 1},  {25, 100, 2}, {49.99, 100, 2}, {50, 100, 3}, {74, 100, 3},
                 {75, 100, 4},   {99.99, 100, 4}, {100, 100, 5}, {150, 100, 5},  {-5, 100, 1}, {10, 0, 1},
                 {10, -3, 1},    {0, 0, 1},       {1e308, 1e-308, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.saved) + " of " + std::to_string(k.total));
        const auto [level, text] = SavingPlanLevel::getLevel(k.saved, k.total);
        EXPECT_EQ(level, k.level);
        // A level has a set of texts and getLevel returns one of them, so the test accepts any
        // member of the set instead of a fixed sentence.
        EXPECT_TRUE(SavingPlanLevel::textsOf(k.level).contains(text));
        // Each text holds two parts joined by ";;", so exactly one separator is expected.
        EXPECT_EQ(text.split(QStringLiteral(";;")).size(), 2);
    }
    EXPECT_EQ(SavingPlanLevel::textsOf(3).first(),
              QStringLiteral("Keep going!;;Halfway there, you're so close to the finish line!"));
}

// Stands in for the page and keeps what the presenter hands over, in order of arrival, so that a
// test can look at the latest load as well as count the calls.
class SavingDetailRecordingView final : public SavingDetailView {
public:
    void onGetData(const SavingPlan& plan, const QList<SavingTransaction>& list) override {
        plans.append(plan);
        lists.append(list);
    }
    void refreshDetailPage() override { ++refreshes; }
    void showLevelAlert(const QString& text) override { alerts.append(text); }

    // Both lists grow by one entry in each onGetData call, so the same index in plans and lists
    // belongs to the same load.
    QList<SavingPlan> plans;
    QList<QList<SavingTransaction>> lists;
    int refreshes = 0;
    QStringList alerts;
};

// Runs the presenters against the test server and the local tables. The alert delay is shortened
// for these tests, and deposits are made through the deposit presenter, so its requests, rows and
// events are covered as well.
class SavingDetailPresenterTest : public SavingServerTest {
protected:
    void SetUp() override {
        SavingServerTest::SetUp();
        // The waits of 100 and 150 ms further down prove that no alert comes. They only mean
        // something while they are clearly longer than this delay.
        SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds(30));
    }
    void TearDown() override {
        // The delay is static and outlives the fixture, so it has to be put back for tests that
        // run later in the same process.
        SavingDetailPresenterImpl::setAlertDelayForTests(std::chrono::milliseconds(500));
        SavingServerTest::TearDown();
    }

    // A deposit made through the deposit presenter, as the page makes it.
    bool deposit(const SavingPlan& plan, double amount, qint64 time,
                 std::optional<SavingPlanDepositBillInfo> bill = std::nullopt, const QString& remark = {}) {
        SavingPlanDepositPresenterImpl presenter(plan);
        // Waiting here keeps the local presenter alive until its coroutine has finished.
        return QCoro::waitFor(presenter.doSave(amount, remark, time, std::move(bill)));
    }
    // Describes a transfer from asset 11 to asset 12 in the given book. It holds no amount: the
    // bill takes its money from the deposit.
    static SavingPlanDepositBillInfo transferInto(qint64 bookId) {
        SavingPlanDepositBillInfo info;
        info.book = Book(bookId, kSavingTestUser);
        Asset out, in;
        out.assetId = 11;
        in.assetId = 12;
        info.outAsset = out;
        info.inAsset = in;
        return info;
    }
};

// Follows one plan through three deposits. An alert needs a load that comes after a deposit and a
// level whose flag is not yet set; the flag is stored per plan and level. The weekly amounts 1 to
// 52 add up to 52 * 53 / 2 = 1378.
TEST_F(SavingDetailPresenterTest, LoadsSavedAmountAndAlertsOncePerLevel) {
    const SavingPlan plan = weekly52Plan();  // total 1378
    SavingDetailRecordingView view;
    SavingDetailPresenterImpl presenter(&view);
    const QString level1 = SavingDetailPresenterImpl::alertKey(plan.planid, 1);
    const QString level3 = SavingDetailPresenterImpl::alertKey(plan.planid, 3);
    // The level digit follows the plan id directly, so each level of a plan has its own flag.
    EXPECT_EQ(level3, QStringLiteral("SavingPlanDepositAlert2_") + plan.planid + QStringLiteral("3"));

    // A load without a deposit shows no alert.
    QCoro::waitFor(presenter.loadData(plan, false, true));
    ASSERT_EQ(view.plans.size(), 1);
    EXPECT_EQ(view.plans[0].savedAmount, 0);
    EXPECT_EQ(view.lists[0].size(), 52);

    ASSERT_TRUE(deposit(plan, 1, savingAt(2024, 1, 1, 9)));
    QCoro::waitFor(presenter.loadData(plan, true, true));
    // The alert is shown after the delay, not by the time loadData finishes, so the event loop has
    // to run until it arrives.
    EXPECT_TRUE(runEventsUntil([&] { return view.alerts.size() == 1; }));
    EXPECT_TRUE(SavingPlanLevel::textsOf(1).contains(view.alerts.value(0)));
    EXPECT_TRUE(KV::getUserBool(level1));
    EXPECT_EQ(view.lists.last().size(), 52);  // the made deposit covers week one
    EXPECT_TRUE(view.lists.last().first().hasRecord());

    // Still level 1: nothing more.
    ASSERT_TRUE(deposit(plan, 2, savingAt(2024, 1, 8, 9)));
    QCoro::waitFor(presenter.loadData(plan, true, true));
    // The condition never holds, so this simply lets 100 ms of events pass, more than three times
    // the alert delay.
    runEventsUntil([] { return false; }, 100);
    EXPECT_EQ(view.alerts.size(), 1);
    // The saved amount is the sum of the stored deposits, 1 + 2 = 3, about 0.2 % of 1378.
    EXPECT_EQ(view.plans.last().savedAmount, 3);

    // To level 3 (700 of 1378 is 50 %).
    ASSERT_TRUE(deposit(plan, 697, savingAt(2024, 2, 1, 9)));
    QCoro::waitFor(presenter.loadData(plan, true, true));
    // The deposit jumps from level 1 straight to level 3. The second alert is already the one for
    // level 3, so the level 2 that was passed over brings none of its own.
    EXPECT_TRUE(runEventsUntil([&] { return view.alerts.size() == 2; }));
    EXPECT_TRUE(SavingPlanLevel::textsOf(3).contains(view.alerts.value(1)));
    EXPECT_TRUE(KV::getUserBool(level3));
}

TEST_F(SavingDetailPresenterTest, NoAlertOnceThePageHasGoneOrWithoutTotal) {
    const SavingPlan plan = weekly52Plan();
    ASSERT_TRUE(deposit(plan, 1, savingAt(2024, 1, 1, 9)));
    SavingDetailRecordingView view;
    {
        SavingDetailPresenterImpl presenter(&view);
        // The result is dropped on purpose, so the coroutine runs on its own. The check that
        // follows needs the data to reach the view before the first suspension.
        presenter.loadData(plan, true, true);  // as the page starts it, without waiting
        EXPECT_EQ(view.plans.size(), 1);
    }  // the page goes within the delay
    runEventsUntil([] { return false; }, 150);
    EXPECT_TRUE(view.alerts.isEmpty());
    // An alert that was not shown must not use up its level: the flag stays unset.
    EXPECT_FALSE(KV::getUserBool(SavingDetailPresenterImpl::alertKey(plan.planid, 1)));

    // A random plan has no total, so no share can be worked out. Progress stays 0 and no alert
    // comes, although the saved amount of 3 is still reported.
    const SavingPlan random = serverPlan(SavingsMode::random, std::make_shared<RandomDepositRule>(1, 5));
    ASSERT_TRUE(deposit(random, 3, savingAt(2024, 1, 1, 9)));
    SavingDetailPresenterImpl presenter(&view);
    QCoro::waitFor(presenter.loadData(random, true, true));
    runEventsUntil([] { return false; }, 150);
    EXPECT_TRUE(view.alerts.isEmpty());
    EXPECT_EQ(view.plans.last().savedAmount, 3);
    EXPECT_EQ(view.plans.last().getProgress(), 0);
}

// Checks what one deposit leaves behind: the request form, the local row, the transfer bill when
// there is one, and the order in which listeners are told.
TEST_F(SavingDetailPresenterTest, DepositStoresTheDepositAndItsTransferBill) {
    const SavingPlan plan = weekly52Plan();
    // Writes into the same list as the fixture's events, so the order between the home refresh and
    // this plan's deposit refresh can be checked.
    savingDepositProvider(plan.planid).addListener([this] { events.append(QStringLiteral("deposit")); });

    ASSERT_TRUE(deposit(plan, 1, savingAt(2024, 1, 1, 9), std::nullopt, QStringLiteral("  ")));
    EXPECT_EQ(events, (QStringList{"home", "deposit"}));
    QList<Json> sent = requestsOf("saving/deposit");
    ASSERT_EQ(sent.size(), 1);
    // Without a transfer the field is still sent, as an empty object.
    EXPECT_EQ(sent[0]["form"].value("billInfo", std::string()), "{}");
    EXPECT_FALSE(sent[0]["form"].contains("remark"));  // a blank remark is not sent
    const SavingTransactionDao::List rows = SavingTransactionDao().listByPlan(plan.planid);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]->billid);

    events.clear();
    ASSERT_TRUE(deposit(plan, 2, savingAt(2024, 1, 8, 9), transferInto(-1), QStringLiteral(" week 2 ")));
    // With a transfer the bill and asset events come first, then the same two as before.
    EXPECT_EQ(events, (QStringList{EventNames::billMainRefreshLocal, EventNames::assetRefreshForce, "home", "deposit"}));
    sent = requestsOf("saving/deposit");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1]["form"].value("remark", std::string()), "week 2");
    // Compares the dumped text, so the order of the keys counts as well as their values.
    EXPECT_EQ(Json::parse(sent[1]["form"].value("billInfo", std::string())).dump(),
              R"({"images":null,"outAssetId":11,"inAssetId":12,"bookId":-1})");
    const SavingTransactionDao::List after = SavingTransactionDao().listByPlan(plan.planid);
    ASSERT_EQ(after.size(), 2);
    ASSERT_TRUE(after[1]->billid);
    const BillDao::Ptr bill = BillDao().findById(*after[1]->billid);
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->type, Bill::kTypeTransfer);
    EXPECT_EQ(bill->money, 2);
    EXPECT_EQ(bill->fromid, 11);
    EXPECT_EQ(bill->targetid, 12);
    // The bill must have reached the server too: a pull of book -1 lists exactly this id as
    // changed.
    EXPECT_EQ(pulledBills(-1).first, QList<qint64>{*after[1]->billid});

    // A failed deposit stores nothing and tells nobody.
    events.clear();
    failPath("saving/deposit");
    EXPECT_FALSE(deposit(plan, 3, savingAt(2024, 1, 15, 9), transferInto(-1)));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(SavingTransactionDao().listByPlan(plan.planid).size(), 2);
}

// checkDeposit returns the text to show, or nothing when the deposit may go ahead. An empty input
// reads as 0 and so ends at the missing amount message.
TEST_F(SavingDetailPresenterTest, DepositChecks) {
    EXPECT_EQ(SavingPlanDepositPresenterImpl::checkDeposit(0, false), QStringLiteral("Please enter the deposit amount"));
    EXPECT_EQ(SavingPlanDepositPresenterImpl::checkDeposit(-1, false), QStringLiteral("Please enter the deposit amount"));
    EXPECT_EQ(SavingPlanDepositPresenterImpl::checkDeposit(5, true), QStringLiteral("Image is still uploading"));
    EXPECT_FALSE(SavingPlanDepositPresenterImpl::checkDeposit(5, false));
    EXPECT_EQ(SavingPlanDepositPresenterImpl::amountOf(QStringLiteral(" 12.5 ")), 12.5);
    EXPECT_EQ(SavingPlanDepositPresenterImpl::amountOf(QString()), 0);
}

TEST_F(SavingDetailPresenterTest, CancelRemovesTheDepositAndOnlyItsOwnBill) {
    const SavingPlan plan = weekly52Plan();
    ASSERT_TRUE(deposit(plan, 1, savingAt(2024, 1, 1, 9)));
    ASSERT_TRUE(deposit(plan, 2, savingAt(2024, 1, 8, 9), transferInto(-1)));
    const SavingTransactionDao::List rows = SavingTransactionDao().listByPlan(plan.planid);
    ASSERT_EQ(rows.size(), 2);
    const qint64 billId = rows[1]->billid.value_or(0);
    SavingDetailRecordingView view;
    SavingDetailPresenterImpl presenter(&view);

    // Without a bill: the deposit only, no bill events.
    events.clear();
    // The rows were read before anything was cancelled and stay usable as arguments after their
    // table rows have gone.
    EXPECT_TRUE(QCoro::waitFor(presenter.cancelDeposit(*rows[0])));
    EXPECT_EQ(events, QStringList{"home"});
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_EQ(SavingTransactionDao().listByPlan(plan.planid).size(), 1);
    EXPECT_TRUE(BillDao().findById(billId));

    // A failure changes nothing.
    failPath("saving/canceldeposit");
    events.clear();
    EXPECT_FALSE(QCoro::waitFor(presenter.cancelDeposit(*rows[1])));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(SavingTransactionDao().listByPlan(plan.planid).size(), 1);
    // The server still has the bill as well, so a failed cancellation leaves both sides in
    // agreement.
    EXPECT_EQ(pulledBills(-1).first, QList<qint64>{billId});

    // With a bill: its row goes too, then the bill events; the sync
    // delivers its deletion.
    events.clear();
    EXPECT_TRUE(QCoro::waitFor(presenter.cancelDeposit(*rows[1])));
    EXPECT_EQ(events, (QStringList{EventNames::billMainRefreshLocal, EventNames::assetRefreshForce, "home"}));
    EXPECT_FALSE(BillDao().findById(billId));
    EXPECT_TRUE(SavingTransactionDao().listByPlan(plan.planid).isEmpty());
    const auto [changed, deleted] = pulledBills(-1);
    EXPECT_FALSE(changed.contains(billId));
    EXPECT_TRUE(deleted.contains(billId));
}

// Both rounds try a refused deletion first, to show that plan and bill survive it, and then a
// successful one. The plan and its deposits go in either case; the transfer bill goes only when
// asked for.
TEST_F(SavingDetailPresenterTest, DeleteWithAndWithoutBills) {
    for (const bool deleteBills : {false, true}) {
        SCOPED_TRACE(deleteBills ? "with bills" : "keeping bills");
        ASSERT_TRUE(_server->reset());
        const SavingPlan plan = weekly52Plan();
        ASSERT_TRUE(deposit(plan, 1, savingAt(2024, 1, 1, 9)));
        ASSERT_TRUE(deposit(plan, 2, savingAt(2024, 1, 8, 9), transferInto(-1)));
        const qint64 billId = SavingTransactionDao().listByPlan(plan.planid)[1]->billid.value_or(0);
        SavingDetailRecordingView view;
        SavingDetailPresenterImpl presenter(&view);

        failPath("saving/delete");
        EXPECT_FALSE(QCoro::waitFor(presenter.deletePlan(plan.planid, deleteBills)));
        EXPECT_TRUE(SavingPlanDao().findById(SqlValue(plan.planid)));
        EXPECT_TRUE(BillDao().findById(billId));

        events.clear();
        EXPECT_TRUE(QCoro::waitFor(presenter.deletePlan(plan.planid, deleteBills)));
        EXPECT_FALSE(SavingPlanDao().findById(SqlValue(plan.planid)));
        EXPECT_TRUE(SavingTransactionDao().listByPlan(plan.planid).isEmpty());
        EXPECT_EQ(bool(BillDao().findById(billId)), !deleteBills);
        const QStringList billEvents{EventNames::billMainRefreshLocal, EventNames::assetRefreshForce};
        // Deleting sends no home event here. With the bills kept, no listener is told anything.
        EXPECT_EQ(events, deleteBills ? billEvents : QStringList());
        EXPECT_EQ(pulledBills(-1).second.contains(billId), deleteBills);
        // The refused attempt is recorded as well, so the last request is the one that succeeded.
        EXPECT_EQ(requestsOf("saving/delete").last()["form"].value("deleteBills", std::string()),
                  deleteBills ? "1" : "0");
    }
}

}  // namespace
