// Statistics records and the row positions of the statistics page.
#include "bean/stat/time_range_statistics.h"

#include <gtest/gtest.h>

namespace {

// Spending grows along the list while income shrinks: entry i spends 10 * (i + 1) and earns 5 * (n
// - i). A sort by size therefore has to reverse the spending list but leave the income list as it
// is, so one helper covers both cases.
QList<CategoryStat> categories(int n) {
    QList<CategoryStat> list;
    for (int i = 0; i < n; ++i) {
        CategoryStat c;
        c.statSet.addPureSpend(10 * (i + 1));
        c.statSet.addPureIncome(5 * (n - i));
        list.append(c);
    }
    return list;
}

QList<MemberStat> members(int n) { return QList<MemberStat>(n); }

// The average entry goes in last and is a row of its own, so months(12, true) holds 13 entries.
// Without it the list holds plain months only, none of them marked as average.
QList<std::shared_ptr<TimeGroupStat>> months(int n, bool withAverage) {
    QList<std::shared_ptr<TimeGroupStat>> list;
    for (int i = 1; i <= n; ++i) {
        auto m = std::make_shared<MonthStat>();
        m->month = i;
        list.append(m);
    }
    if (withAverage) {
        auto avg = std::make_shared<MonthStat>();
        avg->isAverage = true;
        avg->averageCount = n;
        list.append(avg);
    }
    return list;
}

TEST(BaseStat, ValueByBillType) {
    BaseStat s;
    s.statSet.addPureIncome(50);
    // Without a bill type the value is income only as long as nothing was spent. Once 10 is spent,
    // the 50 of income gives way to it. Type 0 asks for spending and type 1 for income.
    EXPECT_EQ(s.getValue(), 50);
    s.statSet.addPureSpend(10);
    EXPECT_EQ(s.getValue(), 10);
    EXPECT_EQ(s.getValue(0), 10);
    EXPECT_EQ(s.getValue(1), 50);
}

// A single member gets no row, and without periods there is no chart row, so the category header
// moves up to row 1. Three categories fill rows 2 to 4, which with row 0 makes a count of 5. Parts
// that are not shown report -1.
TEST(TimeRangeStatistics, RowsWithoutTimeGroups) {
    TimeRangeStatistics t;
    t.spendCateStats = categories(3);
    t.memberStats = members(1);
    EXPECT_EQ(t.getTimeChartPos(), -1);
    EXPECT_EQ(t.getMemberStatPos(), -1);
    EXPECT_EQ(t.getCateHeaderPos(0), 1);
    EXPECT_EQ(t.getCateStartPos(0), 2);
    EXPECT_EQ(t.getCateEndPos(0), 4);
    EXPECT_EQ(t.getTimeGroupHeaderPos(0), -1);
    EXPECT_EQ(t.getTimeGroupStartPos(0), -1);
    EXPECT_EQ(t.getTimeGroupEndPos(0), -1);
    EXPECT_EQ(t.getListCount(0), 5);
    // No income categories: no income rows.
    EXPECT_EQ(t.getCateHeaderPos(1), -1);
    EXPECT_EQ(t.getCateEndPos(1), -1);
    EXPECT_EQ(t.getListCount(1), 1);
}

TEST(TimeRangeStatistics, RowsOfAYear) {
    TimeRangeStatistics t;
    t.timeGroupStats = months(12, true);
    t.memberStats = members(2);
    t.incomeCateStats = categories(5);
    EXPECT_EQ(t.getTimeChartPos(), 1);
    EXPECT_EQ(t.getMemberStatPos(), 2);
    EXPECT_EQ(t.getCateHeaderPos(1), 3);
    EXPECT_EQ(t.getCateStartPos(1), 4);
    EXPECT_EQ(t.getCateEndPos(1), 8);
    EXPECT_EQ(t.getTimeGroupHeaderPos(1), 9);
    EXPECT_EQ(t.getTimeGroupStartPos(1), 10);
    // Twelve months and the average make 13 rows, 10 to 22.
    EXPECT_EQ(t.getTimeGroupEndPos(1), 22);
    EXPECT_EQ(t.getListCount(1), 22);
    // Spending without categories: the periods follow the chart rows.
    EXPECT_EQ(t.getTimeGroupHeaderPos(0), 2);
    EXPECT_EQ(t.getListCount(0), 16);
    EXPECT_TRUE(t.hasTimeGroupOfMonth());
    EXPECT_FALSE(t.hasTimeGroupOfYear());
    EXPECT_FALSE(t.hasTimeGroupOfDay());
}

TEST(TimeRangeStatistics, AverageEntryAndEmptiness) {
    TimeRangeStatistics t;
    // A null result covers two cases: no period list at all, and a list in which no entry is
    // marked as average.
    EXPECT_EQ(t.getAverageSpend(), nullptr);
    t.timeGroupStats = months(3, false);
    EXPECT_EQ(t.getAverageSpend(), nullptr);
    t.timeGroupStats = months(3, true);
    ASSERT_NE(t.getAverageSpend(), nullptr);
    EXPECT_EQ(t.getAverageSpend()->averageCount, 3);

    // Neither a transfer nor the period entries set above make the page non-empty. Category lists
    // decide it, and one that is set but has no entries counts as missing.
    t.statSet.addTransfer(100);
    EXPECT_TRUE(t.isEmpty());
    t.spendCateStats = QList<CategoryStat>{};
    EXPECT_TRUE(t.isEmpty());
    t.incomeCateStats = categories(1);
    EXPECT_FALSE(t.isEmpty());
}

TEST(TimeRangeStatistics, PrepareSortsLargestFirst) {
    TimeRangeStatistics t;
    t.spendCateStats = categories(3);   // spending 10, 20, 30
    t.incomeCateStats = categories(3);  // income 15, 10, 5
    QList<MemberStat> m = members(2);
    // Only the second member has spent anything, so prepare() has to move it to the front.
    m[1].statSet.addPureSpend(9);
    m[1].userid = QStringLiteral("b");
    t.memberStats = m;
    t.prepare();
    EXPECT_EQ(t.spendCateStats->at(0).statSet.totalSpend(), 30);
    EXPECT_EQ(t.spendCateStats->at(2).statSet.totalSpend(), 10);
    EXPECT_EQ(t.incomeCateStats->at(0).statSet.totalIncome(), 15);
    EXPECT_EQ(t.memberStats->at(0).userid, QStringLiteral("b"));
}

TEST(CategoryStat, TitleAndSubList) {
    CategoryStat none;
    EXPECT_EQ(none.title(), QString());
    EXPECT_FALSE(none.hasSubList());
    Category food(QStringLiteral("Food"), 0);
    CategoryStat c(food);
    // A sub-list that is set but empty counts as none; it takes at least one entry.
    c.subList = QList<CategoryStat>{};
    EXPECT_FALSE(c.hasSubList());
    c.subList->append(CategoryStat());
    EXPECT_TRUE(c.hasSubList());
    EXPECT_EQ(c.title(), QStringLiteral("Food"));
    c.addSelfValue(0.1);
    c.addSelfValue(0.2);
    // Plain doubles would give 0.30000000000000004 here. The exact comparison holds only because
    // addSelfValue rounds the sum.
    EXPECT_EQ(c.selfValue, 0.3);
}

}  // namespace
