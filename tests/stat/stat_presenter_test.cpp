// The statistics presenter and its pure parts: loads that a newer one
// replaces, the page's rows, the kind switch and the summary cells.
#include "stat/stat_presenter_impl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "account/account_manager.h"
#include "bean/book.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "database/db_test_support.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "utils/clock.h"

namespace {

// Keeps every delivery in order, so the length of the list shows how often the presenter called
// the view and not just what came last.
class StatPresenterRecorder : public StatView {
public:
    void onGetData(const TimeRangeStatistics& statistics) override { results.append(statistics); }
    QList<TimeRangeStatistics> results;
};

class StatPresenterTest : public dbtest::DbFixture {
protected:
    // English is loaded because the summary test compares labels and whole tip sentences. The
    // shared stores and the account are reset, so no login is carried over from another test.
    void SetUp() override {
        DbFixture::SetUp();
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        KV::init();
    }
    void TearDown() override {
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }
    // Results arrive through the event loop, so waiting has to keep it running instead of
    // sleeping. It gives up quietly after five seconds; the caller must still assert that the
    // condition was met.
    static void waitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

// A synced spending bill in book -1, the same id as in the book filter of the load test; with
// another id the filter wouldn't find it.
Bill statPresenterBill(qint64 id, double money, qint64 time) {
    Bill b;
    b.id = id;
    b.type = Bill::kTypeSpend;
    b.money = money;
    b.time = time;
    b.bookId = -1;
    b.cateid = 0;
    b.status = Bill::kStatusSynced;
    return b;
}

TEST_F(StatPresenterTest, OnlyTheNewestLoadReachesTheView) {
    BillDao::List bills;
    // March holds 10 and April 20, so the amount alone tells which of the two loads came through.
    bills.append(std::make_shared<Bill>(statPresenterBill(1, 10, QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toSecsSinceEpoch())));
    bills.append(std::make_shared<Bill>(statPresenterBill(2, 20, QDateTime(QDate(2024, 4, 5), QTime(12, 0)).toSecsSinceEpoch())));
    BillDao().saveAll(bills);
    // The view is declared before the presenter and so is destroyed after it; the presenter keeps
    // a plain pointer to it.
    StatPresenterRecorder view;
    StatPresenterImpl presenter(&view);
    const BookFilter books(Book(-1, QString()));
    const BookMemberFilter members;
    presenter.refresh(DateFilter::create(2024, 3), books, members, std::nullopt);
    // No events run between the two calls, so the load for March is still open when the one for
    // April replaces it.
    presenter.refresh(DateFilter::create(2024, 4), books, members, std::nullopt);
    waitFor([&] { return !view.results.isEmpty(); });
    // One more pass gives a late result for March the chance to show up before the deliveries are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(view.results.size(), 1);
    EXPECT_EQ(view.results.at(0).statSet.totalSpend(), 20);
    // Both calls are counted as requested but one as delivered; the replaced load is dropped, not
    // queued.
    EXPECT_EQ(presenter.requested(), 2);
    EXPECT_EQ(presenter.delivered(), 1);

    // A detached view gets nothing.
    presenter.refresh(DateFilter::create(2024, 3), books, members, std::nullopt);
    // The view is detached while the load is still under way, and the passes below give its result
    // time to arrive. The list must stay at one entry.
    presenter.detachView();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(view.results.size(), 1);
}

// Builds statistics in which just the number of entries matters. The category and member lists are
// present even when empty, but with no time groups that list stays unset, which the row code must
// cope with as well.
TimeRangeStatistics statPresenterStats(int spendCates, int incomeCates, int members, int timeGroups) {
    TimeRangeStatistics s;
    s.spendCateStats.emplace();
    for (int i = 0; i < spendCates; ++i) s.spendCateStats->append(CategoryStat());
    s.incomeCateStats.emplace();
    for (int i = 0; i < incomeCates; ++i) s.incomeCateStats->append(CategoryStat());
    s.memberStats.emplace();
    for (int i = 0; i < members; ++i) s.memberStats->append(MemberStat());
    if (timeGroups > 0) {
        s.timeGroupStats.emplace();
        for (int i = 0; i < timeGroups; ++i) s.timeGroupStats->append(std::make_shared<DayStat>());
    }
    return s;
}

TEST_F(StatPresenterTest, RowsFollowThePageOrder) {
    using K = StatListRow::Kind;
    // The notice, summary and footer are in every case. The member pie needs two members, the time
    // chart and time rows need time groups, and the category header goes away when the shown kind
    // has no categories. Rows of one kind count from 0: with kind 1, the single income category
    // gives one row although there are two spending categories.
    const struct {
        const char* name;
        TimeRangeStatistics stats;
        int kind;
        QList<StatListRow> rows;
    } cases[] = {
        {"empty", TimeRangeStatistics(), 0, {{K::notice}, {K::summary}, {K::footer}}},
        {"two members and both kinds", statPresenterStats(2, 1, 2, 2), 0,
         {{K::notice}, {K::summary}, {K::timeChart}, {K::memberPie}, {K::categoryHeader}, {K::category, 0},
          {K::category, 1}, {K::timeHeader}, {K::timeRow, 0}, {K::timeRow, 1}, {K::footer}}},
        {"the income kind", statPresenterStats(2, 1, 1, 0), 1,
         {{K::notice}, {K::summary}, {K::categoryHeader}, {K::category, 0}, {K::footer}}},
        {"transfers only with two members", statPresenterStats(0, 0, 2, 1), 0,
         {{K::notice}, {K::summary}, {K::timeChart}, {K::memberPie}, {K::timeHeader}, {K::timeRow, 0}, {K::footer}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statListRows(c.stats, c.kind), c.rows);
    }
}

TEST_F(StatPresenterTest, KindSwitchesWhenTheShownKindHasNoCategories) {
    // Spending is shown but has no categories, while income has two, so the kind moves from 0 to
    // 1. The next line is the reverse, and with both filled the choice stays.
    EXPECT_EQ(statKindAfterLoad(statPresenterStats(0, 2, 1, 0), 0), 1);
    EXPECT_EQ(statKindAfterLoad(statPresenterStats(2, 0, 1, 0), 1), 0);
    EXPECT_EQ(statKindAfterLoad(statPresenterStats(2, 2, 1, 0), 1), 1);
    EXPECT_EQ(statKindAfterLoad(statPresenterStats(0, 0, 1, 0), 0), 1);  // even when both are empty
}

TEST_F(StatPresenterTest, SummaryCellsAndTips) {
    using A = StatTopCell::Action;
    // The tips take the number format from the caller, so a fixed two-decimal one keeps the
    // expected texts simple.
    const auto format = [](double v) { return QString::number(v, 'f', 2); };

    // Spending alone gives the three basic cells. Without a fee, total and net expense are the
    // same, so the expense cell has no tip to offer.
    TimeRangeStatistics plain;
    plain.statSet.addPureSpend(30);
    QList<StatTopCell> cells = statTopCells(plain);
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.at(0).label, QStringLiteral("Expense"));
    EXPECT_EQ(cells.at(0).action, A::none);
    EXPECT_EQ(cells.at(2).action, A::balanceTip);

    TimeRangeStatistics rich = plain;
    // Each amount added here brings one more cell, while zero amounts would leave theirs out.
    rich.statSet.addTransferFee(2);
    rich.statSet.addTransfer(100);
    rich.statSet.addCreditHuanKuan(50);
    rich.statSet.addRefund(5);
    rich.statSet.addImageCount(3);
    // The average is an entry of the time groups marked by a flag. It supplies both the average
    // cell and the 30 days in its tip.
    auto average = std::make_shared<DayStat>();
    average->isAverage = true;
    average->averageCount = 30;
    average->statSet.addPureSpend(1);
    rich.timeGroupStats = QList<std::shared_ptr<TimeGroupStat>>{std::make_shared<DayStat>(), average};
    cells = statTopCells(rich);
    QStringList labels;
    for (const StatTopCell& c : cells) labels << c.label;
    EXPECT_EQ(labels, (QStringList{"Expense", "Income", "Balance", "Average Expense", "Transfer", "Repayment", "Fee",
                                   "Refund", "Images"}));
    EXPECT_EQ(cells.at(0).action, A::spendTip);
    // Counting from 0, this is the repayment cell; it carries its own argument and title along
    // with its action.
    EXPECT_EQ(cells.at(5).argument, 3);
    EXPECT_EQ(cells.at(5).title, QStringLiteral("Repayment"));
    // The images are a number of pictures, not money, so the flag keeps them from being formatted
    // as an amount.
    EXPECT_TRUE(cells.last().isCount);
    EXPECT_EQ(cells.last().action, A::none);

    EXPECT_EQ(statSpendTip(rich.statSet, format),
              (QStringList{"Total Expenses: 32.00", "Net Expenses: 30.00", "Fee: 2.00"}));
    // The fee counts as an expense: 30 + 2 = 32, and 0 - 32 = -32. Transfer, repayment and refund
    // don't enter this sum.
    EXPECT_EQ(statBalanceTip(rich.statSet, format).last(), QStringLiteral("Balance: 0.00 - 32.00 = -32.00"));
    EXPECT_EQ(statAverageTip(rich, format).first(), QStringLiteral("Days: 30"));
    // Without time groups there is no average to explain, and the tip is an empty list rather than
    // one with zeros.
    EXPECT_TRUE(statAverageTip(plain, format).isEmpty());
}

}  // namespace
