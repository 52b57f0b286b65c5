// Grouped bill lists: groups, rows, folding of reimbursement receipts,
// collapse states, sums, and single-bill changes against whole rebuilds.
#include "bean/billlist/range_bill_lists.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "bean/billlist/home_page_data_list.h"
#include "generated/l10n/s.h"
#include "support/bill_fixtures.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"
#include "utils/date_utils.h"

namespace {

using namespace fixtures;

// One line per row: "G key" for headers, "B id" for bills, "P packId money
// count" for folded receipts; "*" marks a row flagged last in its group.
QStringList rowsOf(const RangeBillListBase& list) {
    // The rows come out as plain text so that a failed comparison prints the whole layout. Bill
    // ids, pack sums and last-in-group marks are in it, so one EXPECT_EQ covers order, grouping
    // and folding together.
    QStringList rows;
    for (const BillListRow& r : list.items) {
        if (r.isGroup()) {
            rows.append(QStringLiteral("G ") + r.group->getCollapseKey());
        } else if (r.isPack()) {
            // A folded row shows packId and sum instead of a bill id, then how many receipts it
            // holds. A row without packBills counts as 0, so the helper can print it without a
            // null access.
            rows.append(QStringLiteral("P %1 %2 %3%4")
                            .arg(r.bill->packId)
                            .arg(r.bill->money)
                            .arg(r.bill->packBills ? r.bill->packBills->size() : 0)
                            .arg(QString::fromLatin1(r.bill->isLastInGroup ? "*" : "")));
        } else {
            rows.append(QStringLiteral("B %1%2").arg(r.bill->id).arg(QString::fromLatin1(r.bill->isLastInGroup ? "*" : "")));
        }
    }
    return rows;
}

// Collects the headers in display order, so index 0 is the topmost group. The pointers are
// borrowed from the rows in list.items, so fetch them again after any call that rebuilds the list.
QList<const AbsBillGroup*> groupsOf(const RangeBillListBase& list) {
    QList<const AbsBillGroup*> groups;
    for (const BillListRow& r : list.items) {
        if (r.isGroup()) groups.append(r.group.get());
    }
    return groups;
}

// Fixes the two things grouping and titles depend on: the local time zone and the current day. The
// zone is a member, so it is in place before SetUp runs and localTime() there already counts in
// Shanghai time.
class RangeBillListTest : public ::testing::Test {
protected:
    void SetUp() override { setToday(2024, 3, 20); }
    // The test clock is global, so it is removed here. Otherwise the next test in the same process
    // would still see 20 March 2024 as today.
    void TearDown() override { zelto::clock::setForTests(nullptr); }
    void setToday(int y, int m, int d) {
        // localTime() gives seconds while the clock hook returns milliseconds, hence the factor
        // 1000.
        const qint64 ms = localTime(y, m, d) * 1000;
        // The lambda captures ms by value because it is called long after setToday() has returned.
        zelto::clock::setForTests([ms] { return ms; });
    }
    // A card for the credit lists. The id 50 is the asset that the bills in the credit tests name.
    // The creditInfo must be emplaced before its fields are written, as it starts out empty.
    static Asset card(int statedate, int statein) {
        Asset a;
        a.assetId = 50;
        a.creditInfo.emplace();
        a.creditInfo->statedate = statedate;
        a.creditInfo->statein = statein;
        return a;
    }
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

// Refreshing with no list at all must leave the sums, stats and positions empty. Changing a bill
// that is not there reports false.
TEST_F(RangeBillListTest, EmptyList) {
    RangeBillListDay list(false, true);
    list.refresh(std::nullopt);
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_EQ(list.totalStat, StatSet());
    EXPECT_TRUE(list.cateStats.isEmpty());
    EXPECT_TRUE(list.tagStats.isEmpty());
    EXPECT_TRUE(list.groupPositions.isEmpty());
    EXPECT_FALSE(list.remove(bill(1, 0, 1)));
    EXPECT_FALSE(list.update(bill(1, 0, 1)));
}

// The bills are handed over unsorted, and bill 3 (21:00) must come above bill 2 (08:00) within the
// same day.
TEST_F(RangeBillListTest, DayGroupsRowsAndPositions) {
    RangeBillListDay list(false, false);
    list.refresh(QList<Bill>{bill(1, 0, 10, localTime(2024, 3, 18, 9)), bill(2, 1, 50, localTime(2024, 3, 20, 8)),
                             bill(3, 0, 5.5, localTime(2024, 3, 20, 21)), bill(4, 0, 1, localTime(2024, 3, 11))});
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "B 3", "B 2*", "G d2024_3_18", "B 1*", "G d2024_3_11", "B 4*"}));
    EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 20, 1)), 0);
    // Positions are row indexes into items, not group numbers. The header of 20 March and its two
    // bills take rows 0 to 2, so the 18 March header is at 3.
    EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 18, 23)), 3);
    // A day without bills has no header, so there is no position, not the nearest one.
    EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 19)), std::nullopt);

    const QList<const AbsBillGroup*> groups = groupsOf(list);
    EXPECT_EQ(groups[0]->getTitle(), QStringLiteral("03.20 Today"));
    EXPECT_EQ(groups[1]->getTitle(), QStringLiteral("03.18 -2Days"));
    EXPECT_EQ(groups[2]->getTitle(), QStringLiteral("03.11 Mon"));
    EXPECT_EQ(groups[0]->getTotalIncome(), 50);
    EXPECT_EQ(groups[0]->getTotalSpend(), 5.5);
    // Income is given first and spending second. A part with nothing to show is left out, but the
    // space before "Exp:" stays, as the 18 March header below shows with its leading blank.
    EXPECT_EQ(groups[0]->getTotal(), QStringLiteral("Inc:") + date_utils::formatMoney(50.0) + QStringLiteral(" Exp:") +
                                         date_utils::formatMoney(5.5));
    EXPECT_EQ(groups[1]->getTotal(), QStringLiteral(" Exp:") + date_utils::formatMoney(10.0));
    // Spending over the whole list is 10 + 5.5 + 1 = 16.5, and 50 of income less that leaves 33.5.
    EXPECT_EQ(list.totalStat.totalSpend(), 16.5);
    EXPECT_EQ(list.totalStat.jieYu(), 33.5);

    // The first constructor argument puts the year in front of the date in the titles.
    RangeBillListDay withYear(true, false);
    withYear.refresh(QList<Bill>{bill(1, 0, 1, localTime(2024, 3, 19))});
    EXPECT_EQ(groupsOf(withYear)[0]->getTitle(), QStringLiteral("2024.03.19 -1Day"));

    // Ascending order on request.
    list.refresh(list.bills(), false);
    EXPECT_EQ(rowsOf(list).first(), QStringLiteral("G d2024_3_11"));
}

// A day header older than the day before yesterday names its weekday in the
// shown language (the weekly card's names), Monday first.
TEST_F(RangeBillListTest, DayTitlesNameTheWeekdayInTheShownLanguage) {
    const struct {
        AppLocale locale;
        QStringList titles;  // 2024-03-11 (a Monday) to 03-17, oldest first
    } cases[] = {
        {AppLocale(QStringLiteral("en")),
         {"03.11 Mon", "03.12 Tue", "03.13 Wed", "03.14 Thu", "03.15 Fri", "03.16 Sat", "03.17 Sun"}},
        {AppLocale(QStringLiteral("zh"), QStringLiteral("CN")),
         {"03.11 周一", "03.12 周二", "03.13 周三", "03.14 周四", "03.15 周五", "03.16 周六", "03.17 周日"}},
    };
    QList<Bill> bills;
    // 17 March is the newest day that can show a weekday here. With today at 20 March, 18 March
    // already reads as -2Days.
    for (int day = 11; day <= 17; ++day) bills.append(bill(day, 0, 1, localTime(2024, 3, day, 12)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        // The language is loaded before the list is built, so the titles are made with it in
        // effect.
        S::load(c.locale);
        RangeBillListDay list(false, false);
        // Ascending order, so the titles line up with the oldest-first lists in the cases.
        list.refresh(bills, false);
        QStringList titles;
        for (const AbsBillGroup* g : groupsOf(list)) titles.append(g->getTitle());
        EXPECT_EQ(titles, c.titles);
    }
    // The loaded language is global. The other tests compare English texts such as "Today" and
    // "Exp:", so English is put back.
    S::load(AppLocale(QStringLiteral("en")));
}

// Reimbursable spending has its own part in the header: the 80 shows as "Reimb." alone, with no
// "Exp:" part beside it.
TEST_F(RangeBillListTest, ReimbursableSpendingInHeaderTotal) {
    RangeBillListDay list(false, false);
    list.refresh(QList<Bill>{bill(1, Bill::kTypeBaoxiao, 80, localTime(2024, 3, 20))});
    EXPECT_EQ(groupsOf(list)[0]->getTotal(), QStringLiteral(" Reimb.:") + date_utils::formatMoney(80.0));
}

// Receipts fold when they are neighbours with the same pack id and the same asset. Receipts 1 to 3
// share pack 7 and asset 1 and give 10 + 20.5 + 30 = 60.5, while receipt 4 is of pack 7 too but of
// asset 2, so it gets its own row.
TEST_F(RangeBillListTest, ReceiptsFoldIntoPacks) {
    const qint64 t = localTime(2024, 3, 20, 10);
    RangeBillListDay list(false, false);
    list.refresh(QList<Bill>{receipt(1, 10, t, 7, 1), receipt(2, 20.5, t, 7, 1), receipt(3, 30, t, 7, 1),
                             receipt(4, 5, t, 7, 2)});
    // Same time: the higher id first, so the receipt of the other asset leads.
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "P 7 5 1", "P 7 60.5 3*"}));
    // Row 0 is the header and row 1 the pack of asset 2, so row 2 is the pack of three. This is a
    // reference into the list, so the checks on it must come before the next refresh.
    const Bill& pack = *list.items[2].bill;
    EXPECT_EQ(pack.type, Bill::kTypeBaoxiaoPack);
    EXPECT_EQ(pack.status, Bill::kStatusSynced);
    EXPECT_EQ(pack.assetid, 1);
    // Folding changes only the rows. The total counts all four receipts: 60.5 + 5 = 65.5.
    EXPECT_EQ(list.totalStat.edBaoxiao, 65.5);

    // A plain bill between two receipts of one pack makes two rows.
    list.refresh(QList<Bill>{receipt(1, 10, t + 2, 7, 1), bill(5, 0, 3, t + 1), receipt(2, 20, t, 7, 1)});
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "P 7 10 1", "B 5", "P 7 20 1*"}));
}

// Two receipts of one pack and asset, two hours apart but on either side of midnight, must not
// fold into one row. If they did, one day's header would stand over money received on another.
TEST_F(RangeBillListTest, PackEndsWithItsDay) {
    RangeBillListDay list(false, false);
    list.refresh(QList<Bill>{receipt(1, 10, localTime(2024, 3, 20, 1), 7, 1),
                             receipt(2, 20, localTime(2024, 3, 19, 23), 7, 1)});
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "P 7 10 1*", "G d2024_3_19", "P 7 20 1*"}));
    // A pack takes one row however many receipts it holds, and positions count shown rows: a
    // header and a pack come first, so this header is at 2.
    EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 19)), 2);
}

TEST_F(RangeBillListTest, CollapseStates) {
    RangeBillListDay list(false, false);
    // With the default parameters the first group starts expanded and the later ones collapsed. It
    // is called before refresh so that the groups are built with these states.
    list.setCollapseParam();
    list.refresh(QList<Bill>{bill(1, 0, 10, localTime(2024, 3, 20)), bill(2, 0, 20, localTime(2024, 3, 19)),
                             bill(3, 0, 30, localTime(2024, 3, 18))});
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "B 1*", "G d2024_3_19", "G d2024_3_18"}));
    EXPECT_EQ(list.collapseStates.value("d2024_3_20"), false);
    EXPECT_EQ(list.collapseStates.value("d2024_3_19"), true);
    // Collapsed groups still count.
    EXPECT_EQ(list.totalStat.pureSpend, 60);
    // A collapsed group keeps its header and its own sum. Only its bill rows are left out.
    EXPECT_EQ(groupsOf(list)[2]->statSet.pureSpend, 30);
    // The rows are header, bill 1, header, header, so this one is at 3. Expanding 19 March below
    // inserts bill 2 above it and moves it to 4, so a toggle must recompute the positions.
    EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 18)), 3);

    list.toggleGroupCollapse(*groupsOf(list)[1]);
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "B 1*", "G d2024_3_19", "B 2*", "G d2024_3_18"}));
    EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 18)), 4);

    // A key without a state is taken as expanded and becomes collapsed.
    list.resetGroupCollapsed();
    list.toggleGroupCollapse(*groupsOf(list)[0]);
    EXPECT_EQ(list.collapseStates.value("d2024_3_20"), true);
    // Two headers in direct succession show that the bill of 20 March is now hidden.
    EXPECT_EQ(rowsOf(list).mid(0, 2), (QStringList{"G d2024_3_20", "G d2024_3_19"}));

    // Without collapse a toggle does nothing.
    RangeBillListDay plain(false, false);
    plain.refresh(QList<Bill>{bill(1, 0, 10, localTime(2024, 3, 20))});
    plain.toggleGroupCollapse(*groupsOf(plain)[0]);
    EXPECT_TRUE(plain.collapseStates.isEmpty());
    EXPECT_EQ(plain.items.size(), 2);
}

// Bills handed over out of display order are sorted and grouped as if
// they had come in order, wherever the first bill out of place is: also
// after a group was already made, whose collapse state goes with it.
TEST_F(RangeBillListTest, BillsOutOfOrderAreGroupedAsInOrder) {
    // Bill 4 is one minute later than bill 3 on the same day, so the order of the two is fixed by
    // time and not by id.
    const QList<Bill> sorted{bill(1, 0, 10, localTime(2024, 3, 20)), bill(2, 0, 20, localTime(2024, 3, 19)),
                             bill(4, 0, 40, localTime(2024, 3, 18) + 60), bill(3, 0, 30, localTime(2024, 3, 18))};
    RangeBillListDay expected(false, false);
    expected.setCollapseParam();
    expected.refresh(sorted);
    ASSERT_EQ(rowsOf(expected), (QStringList{"G d2024_3_20", "B 1*", "G d2024_3_19", "G d2024_3_18"}));
    // Indexes into sorted. With {1, 2, 3, 0} the 19 March bill comes first, so taken as it stands
    // its day would be the first group and start expanded. Once bill 1 turns up and the order is
    // put right, that state must be gone and 19 March collapsed.
    const QList<QList<int>> orders{{1, 2, 3, 0}, {3, 2, 1, 0}, {0, 2, 3, 1}, {0, 1, 3, 2}};
    for (const QList<int>& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        QList<Bill> shuffled;
        for (const int i : order) shuffled.append(sorted[i]);
        RangeBillListDay list(false, false);
        list.setCollapseParam();
        list.refresh(shuffled);
        EXPECT_EQ(rowsOf(list), rowsOf(expected));
        // The states are compared as well as the rows, so a leftover entry from a group made too
        // early would show up here.
        EXPECT_EQ(list.collapseStates, expected.collapseStates);
        EXPECT_EQ(list.totalStat.pureSpend, 100);
        // Both bills of 18 March are in one group: 40 + 30 = 70.
        EXPECT_EQ(groupsOf(list)[2]->statSet.pureSpend, 70);
        EXPECT_EQ(list.getGroupIndex(localTime(2024, 3, 18)), 3);
    }
}

// The month key holds the date of the group's first shown bill, here m202435 for 5 March 2024. A
// newer bill in the same month therefore changes the key of an existing group.
TEST_F(RangeBillListTest, MonthKeyFollowsItsFirstBill) {
    RangeBillListMonth list(std::nullopt);
    list.setCollapseParam();
    list.refresh(QList<Bill>{bill(1, 0, 10, localTime(2024, 3, 5)), bill(2, 0, 10, localTime(2024, 2, 5))});
    EXPECT_EQ(rowsOf(list), (QStringList{"G m202435", "B 1*", "G m202425"}));
    list.append({bill(3, 0, 10, localTime(2024, 3, 9))});
    EXPECT_EQ(rowsOf(list), (QStringList{"G m202439", "B 3", "B 1*", "G m202425"}));
    // The group was expanded under its old key, and it must stay expanded under the new one. If
    // the state did not follow the key, adding a bill could fold up the month the user is looking
    // at.
    EXPECT_EQ(list.collapseStates.value("m202439"), false);
    EXPECT_EQ(groupsOf(list)[0]->getTitle(), DateTimeExtension::formattedMonth(date_utils::toDate(localTime(2024, 3, 9))));
}

TEST(RangeBillListZoneTest, DaysAndMonthsFollowLocalMidnightAcrossClockChanges) {
    // This test does not use the fixture, so it sets its own zone and clock. The zone must come
    // first because localTime() depends on it.
    ScopedTimeZone zone("Europe/Berlin");
    zelto::clock::setForTests([] { return localTime(2024, 11, 1) * 1000; });
    // 31 March 2024 has 23 hours and 27 October 25; the bills sit on each
    // side of both days' midnights and inside the repeated hour.
    const QList<Bill> bills{bill(1, 0, 1, localTime(2024, 3, 30, 23, 59)), bill(2, 0, 1, localTime(2024, 3, 31, 0, 0)),
                            bill(3, 0, 1, localTime(2024, 3, 31, 23, 59)), bill(4, 0, 1, localTime(2024, 4, 1, 0, 0)),
                            bill(5, 0, 1, localTime(2024, 10, 27, 2, 30)), bill(6, 0, 1, localTime(2024, 10, 27, 23, 59)),
                            bill(7, 0, 1, localTime(2024, 10, 28, 0, 0))};
    RangeBillListDay days(false, false);
    days.refresh(bills);
    // Adding a fixed 86400 seconds to midnight would fail here. From 31 March it reaches 01:00 on
    // 1 April and would take in bill 4, and from 27 October it reaches only 23:00 and would leave
    // out bill 6 at 23:59.
    EXPECT_EQ(rowsOf(days), (QStringList{"G d2024_10_28", "B 7*", "G d2024_10_27", "B 6", "B 5*", "G d2024_4_1", "B 4*",
                                         "G d2024_3_31", "B 3", "B 2*", "G d2024_3_30", "B 1*"}));
    // A single bill joins the day it falls in, at either end of it.
    days.append({bill(8, 0, 1, localTime(2024, 10, 27, 0, 0))});
    days.append({bill(9, 0, 1, localTime(2024, 3, 31, 12, 0))});
    // Both added bills fall in days that already have a header, so the count stays at five.
    EXPECT_EQ(groupsOf(days).size(), 5);
    RangeBillListMonth months(std::nullopt);
    months.refresh(bills);
    // The seven bills lie in March, April and October.
    EXPECT_EQ(groupsOf(months).size(), 3);
    // There is no TearDown in a plain TEST, so the clock is given back by hand.
    zelto::clock::setForTests(nullptr);
}

// The title is the month of the statement that closes the period. With statement day 15 and
// statein 1, 15 March still belongs to "03" and 16 March opens "04". With statein 0 the 15th
// itself already opens "04".
TEST_F(RangeBillListTest, CreditStatementPeriods) {
    struct Case {
        const char* name;
        int statedate;
        int statein;
        QList<qint64> times;
        QStringList rows;
        QStringList titles;
    };
    // The keys carry the date of the group's first bill, as with months. The case a year apart has
    // two groups both titled "01", so the title alone cannot tell whether two bills belong
    // together.
    const Case cases[] = {
        {"statein 1: the statement day closes its period", 15, 1,
         {localTime(2024, 3, 16), localTime(2024, 3, 15), localTime(2024, 3, 10)},
         {"G cr2024316", "B 1*", "G cr2024315", "B 2", "B 3*"}, {"04", "03"}},
        {"statein 0: the statement day opens the next", 15, 0, {localTime(2024, 3, 15), localTime(2024, 3, 14)},
         {"G cr2024315", "B 1*", "G cr2024314", "B 2*"}, {"04", "03"}},
        {"December rolls into January", 15, 1, {localTime(2024, 12, 20), localTime(2024, 12, 10)},
         {"G cr20241220", "B 1*", "G cr20241210", "B 2*"}, {"01", "12"}},
        {"a year apart never shares a group", 15, 1, {localTime(2024, 1, 5), localTime(2023, 1, 5)},
         {"G cr202415", "B 1*", "G cr202315", "B 2*"}, {"01", "01"}},
        {"no statement day is day 1", -1, 0, {localTime(2024, 3, 2), localTime(2024, 3, 1)},
         {"G cr202432", "B 1", "B 2*"}, {"04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeBillListCredit list(card(c.statedate, c.statein));
        QList<Bill> bills;
        // Ids follow the order of times, newest first, so "B 1" is the first time in the case. The
        // bills name asset 50, the card's id.
        for (qsizetype i = 0; i < c.times.size(); ++i) bills.append(bill(i + 1, 0, 10, c.times[i], 50));
        list.refresh(bills);
        EXPECT_EQ(rowsOf(list), c.rows);
        QStringList titles;
        for (const AbsBillGroup* g : groupsOf(list)) titles.append(g->getTitle());
        EXPECT_EQ(titles, c.titles);
    }
    // Time 0 stands for no date and gives -1 instead of a month.
    EXPECT_EQ(RangeBillListCredit::getStartCreditMonth(0, 15, true), -1);
    EXPECT_EQ(RangeBillListCredit::getStartCreditMonth(localTime(2024, 12, 20), 15, true), 1);
}

TEST_F(RangeBillListTest, CreditDateRangesAndTotals) {
    struct Case {
        int statedate;
        int statein;
        qint64 time;
        const char* range;
    };
    // Where a month is too short for the statement day, its last day is used. Day 30 with statein
    // 1 ends February's period on the 29th, so March's opens on 03/01. Statement day 1 with
    // statein 1 gives an empty text instead of a range.
    const Case cases[] = {
        {15, 1, localTime(2024, 3, 10), "02/16 - 03/15"},
        {15, 0, localTime(2024, 3, 10), "02/15 - 03/14"},
        {30, 1, localTime(2024, 3, 10), "03/01 - 03/30"},
        {31, 0, localTime(2024, 1, 31), "01/31 - 02/29"},  // never a 30 February
        {25, 1, localTime(2024, 12, 28), "12/26 - 01/25"},
        {1, 1, localTime(2024, 3, 10), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // The group is built straight from a bill's time, without a list, so only the range
        // computation is under test.
        const BillGroupCredit group(c.time, c.statedate, c.statein == 1, std::nullopt);
        EXPECT_EQ(group.getDateRange(), QString::fromLatin1(c.range));
    }

    RangeBillListCredit list(card(15, 1));
    // The factory takes no time, so it is set afterwards, to a day in the same period as the
    // spending. The repayment to the card shows as inflow and the spending as outflow.
    Bill repay = transfer(2, 100, 9, 50, 0, Bill::kTypeCreditRepay);
    repay.time = localTime(2024, 3, 11);
    list.refresh(QList<Bill>{bill(1, 0, 30, localTime(2024, 3, 10), 50), repay});
    EXPECT_EQ(groupsOf(list)[0]->getTotal(), QStringLiteral("Inflow:") + date_utils::formatMoney(100.0) +
                                                 QStringLiteral(" Outflow:") + date_utils::formatMoney(30.0));
}

// A card's bills every 37 minutes over some weeks around a statement day
// that meets a month end or a clock change fall into the periods their own
// local dates give, bill by bill: at either end of each period, in a
// repeated hour, after a skipped midnight or a skipped day.
TEST(RangeBillListZoneTest, StatementPeriodsFollowEveryBillsLocalDate) {
    struct Case {
        const char* name;
        const char* zone;
        int statedate;
        int statein;
        int year, month, day;  // the middle of the bills' weeks (noon)
    };
    const Case cases[] = {
        {"a statement day beyond February's end", "Asia/Shanghai", 31, 1, 2024, 2, 29},
        {"the 30th opening March's period", "Asia/Shanghai", 30, 0, 2023, 2, 28},
        {"a 23-hour day opening the period", "Europe/Berlin", 31, 0, 2024, 3, 31},
        {"a 25-hour day closing the period", "Europe/Berlin", 27, 1, 2024, 10, 27},
        {"the repeated hour on the first day", "America/New_York", 3, 0, 2024, 11, 3},
        {"no midnight on the first day", "America/Sao_Paulo", 15, 0, 2017, 10, 15},
        {"a 25-hour last day", "America/Sao_Paulo", 17, 1, 2018, 2, 17},
        {"a half-hour change", "Australia/Lord_Howe", 7, 0, 2024, 4, 7},
        {"a skipped statement day", "Pacific/Apia", 30, 0, 2011, 12, 29},
        {"a skipped day before the statement day", "Pacific/Apia", 31, 0, 2011, 12, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTimeZone zone(c.zone);
        // Built by hand because card() is a protected member of the fixture, which a plain TEST
        // cannot reach.
        Asset card;
        card.assetId = 50;
        card.type = Asset::kTypeCredit;
        card.creditInfo.emplace();
        card.creditInfo->statedate = c.statedate;
        card.creditInfo->statein = c.statein;
        const qint64 middle = localTime(c.year, c.month, c.day);
        QList<Bill> bills;
        QStringList expected;
        std::optional<std::pair<int, int>> period;
        qint64 id = 0;
        // The loop walks back 40 days of seconds from the newest bill. As 37 minutes does not
        // divide a day, the bills drift: 39 steps are 1443 minutes, so from one day to the next
        // they sit about 3 minutes off and land at many distances from midnight.
        for (qint64 t = middle + 20 * 86400; t > middle - 20 * 86400; t -= 37 * 60) {
            bills.append(bill(++id, 0, 1, t, 50));
            // The period is worked out for this bill alone. The list's grouping must agree with
            // it, so any shortcut the list takes across neighbouring bills is checked against the
            // plain answer.
            const auto own = BillGroupCredit::getCreditPeriod(t, c.statedate, c.statein == 1);
            // The period starts empty, so the first bill opens a group as well.
            if (own != period) expected.append(QStringLiteral("G"));
            period = own;
            expected.append(QStringLiteral("B %1").arg(id));
        }
        RangeBillListCredit list(card);
        list.refresh(bills);
        QStringList shown;
        for (const BillListRow& r : list.items) {
            // The bills are all plain spending, so nothing folds and a row is either a header or a
            // bill.
            shown.append(r.isGroup() ? QStringLiteral("G") : QStringLiteral("B %1").arg(r.bill->id));
        }
        EXPECT_EQ(shown, expected);
        // One bill added at a time joins the same period.
        RangeBillListCredit added(card);
        added.refresh(bills.mid(0, 1));
        // Every seventh bill is enough here and keeps the run short. They go in oldest first, so
        // bills join below, between and next to groups that already exist. Index 0 is left out
        // because the list already holds it.
        for (qsizetype i = bills.size() - 1; i > 0; i -= 7) added.append({bills[i]});
        QList<Bill> some = bills.mid(0, 1);
        // The same bills in the same order, but handed over at once. They are not in display
        // order, so refresh has to sort them.
        for (qsizetype i = bills.size() - 1; i > 0; i -= 7) some.append(bills[i]);
        RangeBillListCredit rebuilt(card);
        rebuilt.refresh(some);
        EXPECT_EQ(rowsOf(added), rowsOf(rebuilt));
    }
}

TEST_F(RangeBillListTest, DebtAndSingleGroupLists) {
    Asset debt;
    debt.assetId = 60;
    RangeBillListDebt debts(debt);
    // The bills are months apart and in different years, yet a debt list keeps them under one
    // header.
    debts.refresh(QList<Bill>{bill(1, Bill::kTypeDebtBorrow, 100, localTime(2024, 1, 1), 60),
                              bill(2, Bill::kTypeDebtRepay, 40, localTime(2023, 5, 1), 60)});
    EXPECT_EQ(rowsOf(debts), (QStringList{"G debt_group", "B 1", "B 2*"}));
    EXPECT_EQ(groupsOf(debts)[0]->getTitle(), QStringLiteral("Bill List"));
    EXPECT_EQ(debts.totalStat.zhaiwuDebtIn, 100);
    EXPECT_EQ(debts.totalStat.zhaiwuHuanKuanOut, 40);

    RangeBillListSingleGroup single;
    // The second pass refreshes the same object with the same bills. The rows must come out
    // unchanged, with no second header and no doubled bills.
    for (int pass = 0; pass < 2; ++pass) {
        single.refresh(QList<Bill>{bill(1, 0, 1, localTime(2024, 1, 1)), bill(2, 0, 1, localTime(2022, 1, 1)),
                                   bill(3, 0, 1, localTime(2021, 1, 1))});
        EXPECT_EQ(rowsOf(single), (QStringList{"G single_group", "B 1", "B 2", "B 3*"}));
    }
    EXPECT_EQ(groupsOf(single)[0]->getTitle(), QStringLiteral("bills"));
    // The newest bill goes directly below the one header and leaves the last mark on bill 3.
    single.append({bill(4, 0, 1, localTime(2025, 1, 1))});
    EXPECT_EQ(rowsOf(single), (QStringList{"G single_group", "B 4", "B 1", "B 2", "B 3*"}));
}

TEST_F(RangeBillListTest, ChangesOfOneBill) {
    RangeBillListDay list(false, false);
    list.refresh(QList<Bill>{bill(1, 0, 10, localTime(2024, 3, 20)), bill(2, 0, 20, localTime(2024, 3, 19))});
    EXPECT_FALSE(list.update(std::nullopt));
    // No bill has id 9, so nothing changes and the call reports false. An update does not add the
    // bill.
    EXPECT_FALSE(list.update(bill(9, 0, 1)));
    EXPECT_FALSE(list.remove(bill(9, 0, 1)));
    EXPECT_EQ(list.billCount(), 2);

    EXPECT_TRUE(list.update(bill(2, 0, 25, localTime(2024, 3, 19))));
    // The old amount must be taken out before the new one counts: 10 + 25 = 35, not 55.
    EXPECT_EQ(list.totalStat.pureSpend, 35);
    EXPECT_TRUE(list.update(bill(2, 0, 25, localTime(2024, 3, 20, 18))));  // moves to another day
    // The move leaves 19 March empty, so its header disappears too. Bill 2 at 18:00 comes above
    // bill 1.
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "B 2", "B 1*"}));
    // The bill to remove is found by its id. The money of 0 and the missing time do not match the
    // stored bill and need not.
    EXPECT_TRUE(list.remove(bill(1, 0, 0)));
    EXPECT_EQ(rowsOf(list), (QStringList{"G d2024_3_20", "B 2*"}));
    EXPECT_TRUE(list.remove(bill(2, 0, 0)));
    EXPECT_TRUE(list.items.isEmpty());
    EXPECT_EQ(list.totalStat, StatSet());
}

TEST_F(RangeBillListTest, CategoryAndTagStats) {
    RangeBillListDay list(false, true);
    Bill lunch = withCategory(bill(1, 0, 30, localTime(2024, 3, 20)), 100);
    Tag work;
    work.id = QStringLiteral("t1");
    lunch.tagList = QList<Tag>{work};
    // Refunds of 25 on a spending of 20 leave no spending, and the surplus of 5 counts as refund
    // income.
    Bill dinner = withCategory(withRefunds(bill(2, 0, 20, localTime(2024, 3, 19)), {25}), 100);  // refunded beyond
    Bill salary = withCategory(bill(3, 1, 500, localTime(2024, 3, 19)), 200);
    salary.tagList = QList<Tag>{work};
    Bill reimbursed = withCategory(withReimbursements(bill(4, Bill::kTypeBaoxiao, 100, localTime(2024, 3, 18)), {60}), 100);
    list.refresh(QList<Bill>{lunch, dinner, salary, reimbursed, bill(5, 0, 7, localTime(2024, 3, 18))});

    // Checked with contains first, because operator[] on a non-const Qt map adds a missing key
    // instead of failing.
    ASSERT_TRUE(list.cateStats.contains(0));
    // Stats are keyed by bill type, then by category id. Bill 5 has no category and leaves no
    // entry, so 100 is the only one under type 0.
    EXPECT_EQ(list.cateStats[0].size(), 1);
    EXPECT_EQ(list.cateStats[0][100].statSet.pureSpend, 30);
    // Dinner is refunded in full, so it adds neither money nor a count to category 100, and only
    // lunch is left there.
    EXPECT_EQ(list.cateStats[0][100].statSet.spendCount, 1);
    EXPECT_EQ(list.cateStats[1][200].statSet.pureIncome, 500);
    // Of the 100 to be reimbursed 60 came back, which leaves 40. It is kept apart from plain
    // spending of the same category.
    EXPECT_EQ(list.cateStats[5][100].statSet.pureSpend, 40);
    EXPECT_EQ(list.tagStats[0][QStringLiteral("t1")].statSet.pureSpend, 30);
    EXPECT_EQ(list.tagStats[1][QStringLiteral("t1")].statSet.pureIncome, 500);
    EXPECT_EQ(list.totalStat.refundIncome, 5);
}

// The filter picks the way of grouping: a whole year gives months, one month gives days without
// the year, and a range or an empty filter gives days with the year. It does not drop bills here,
// since the February bill stays even under the March filter.
TEST_F(RangeBillListTest, HomePageListByPeriod) {
    const QList<Bill> bills{bill(1, 0, 10, localTime(2024, 3, 20)), bill(2, 1, 30, localTime(2024, 2, 20))};
    struct Case {
        DateFilter filter;
        const char* firstKey;
        QString firstTitle;
    };
    DateFilter range;
    range.setTimeRangeFilter(date_utils::toDate(localTime(2024, 1, 1)), date_utils::toDate(localTime(2024, 3, 31)));
    const Case cases[] = {
        {DateFilter::newYearFilter(2024), "m2024320",
         DateTimeExtension::formattedMonth(date_utils::toDate(localTime(2024, 3, 20)))},
        {DateFilter::create(2024, 3), "d2024_3_20", "03.20 Today"},
        {range, "d2024_3_20", "2024.03.20 Today"},
        {DateFilter(), "d2024_3_20", "2024.03.20 Today"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstKey);
        HomePageDataList home(c.filter);
        EXPECT_TRUE(home.isEmpty());
        home.refresh(bills, c.filter);
        // Two headers and two bills. This is an ASSERT because item(0) is read next.
        ASSERT_EQ(home.size(), 4);
        EXPECT_EQ(home.item(0).group->getCollapseKey(), QString::fromLatin1(c.firstKey));
        EXPECT_EQ(home.item(0).group->getTitle(), c.firstTitle);
        EXPECT_EQ(home.totalIncome(), 30);
        EXPECT_EQ(home.totalSpend(), 10);
        EXPECT_EQ(home.getYuE(), 20);
        EXPECT_TRUE(home.append(bill(3, 0, 0.1, localTime(2024, 3, 20, 1))));
        // Compared exactly, without a tolerance, so the running sum must be the very double that
        // 10.1 gives.
        EXPECT_EQ(home.totalSpend(), 10.1);
        EXPECT_TRUE(home.remove(bill(3, 0, 0)));
        EXPECT_FALSE(home.update(std::nullopt));
    }
}

// Every single-bill change must leave the list exactly as a whole rebuild
// from the same bills does.
void expectSameAsRebuild(const RangeBillListBase& changed, RangeBillListBase& rebuilt) {
    // The collapse settings are copied before the refresh, since they decide which rows are shown.
    // Without them the rebuilt list would use its own defaults and differ for no fault of the
    // single change.
    rebuilt.collapseStates = changed.collapseStates;
    rebuilt.collapseEnabled = changed.collapseEnabled;
    rebuilt.defaultCollapsed = changed.defaultCollapsed;
    rebuilt.refresh(changed.bills());
    // An ASSERT, because the loop over the groups below relies on both lists having the same
    // number of headers.
    ASSERT_EQ(rowsOf(changed), rowsOf(rebuilt));
    EXPECT_EQ(changed.totalStat, rebuilt.totalStat);
    // Positions are compared on their own, as rowsOf() does not show a stale index.
    EXPECT_EQ(changed.groupPositions, rebuilt.groupPositions);
    EXPECT_EQ(changed.collapseStates, rebuilt.collapseStates);
    const QList<const AbsBillGroup*> a = groupsOf(changed);
    const QList<const AbsBillGroup*> b = groupsOf(rebuilt);
    for (qsizetype i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->statSet, b[i]->statSet) << "group " << i;
    ASSERT_EQ(changed.cateStats.keys(), rebuilt.cateStats.keys());
    for (int type : changed.cateStats.keys()) {
        ASSERT_EQ(changed.cateStats[type].keys(), rebuilt.cateStats[type].keys());
        for (qint64 id : changed.cateStats[type].keys()) {
            EXPECT_EQ(changed.cateStats[type][id].statSet, rebuilt.cateStats[type][id].statSet);
        }
    }
    ASSERT_EQ(changed.tagStats.keys(), rebuilt.tagStats.keys());
    for (int type : changed.tagStats.keys()) {
        for (const QString& id : changed.tagStats[type].keys()) {
            EXPECT_EQ(changed.tagStats[type][id].statSet, rebuilt.tagStats[type][id].statSet);
        }
    }
}

TEST_F(RangeBillListTest, SingleBillChangesMatchARebuild) {
    // The fixed seed makes a run repeat, so a failure can be found again by the variant and step
    // in the trace.
    std::mt19937 random(12345);
    // Gives 0 to n - 1. n must be above 0, as the remainder by zero is undefined, so callers check
    // for an empty list first.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    Tag tag;
    tag.id = QStringLiteral("t");
    const auto randomBill = [&](qint64 id) {
        // Repeated entries weight the draw: types 0 and 21 come up three times in nine each, the
        // others once.
        const int kinds[] = {0, 0, 0, 1, 5, 21, 21, 21, 2};
        // Money runs from 0.01 to 100.00 and is never zero. Twenty days of a single month and
        // three assets keep the bills close together, so groups are shared, emptied and split
        // often.
        Bill b = bill(id, kinds[pick(9)], (pick(10000) + 1) / 100.0, localTime(2024, 3, 1 + pick(20), pick(24)), pick(3));
        // Only two pack ids, so receipts often meet a neighbour they can fold with, and a change
        // between them has to split or join packs.
        if (b.type == Bill::kTypeBaoxiaoed) b.packId = 1 + pick(2);
        if (pick(3) == 0) b = withCategory(b, 100 + pick(3));
        if (pick(4) == 0) b.tagList = QList<Tag>{tag};
        // A refund of 0 to 49.99 can exceed the bill's money, which brings in the refunded-beyond
        // case too.
        if (b.type == Bill::kTypeSpend && pick(4) == 0) b = withRefunds(b, {pick(5000) / 100.0});
        return b;
    };
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE(variant);
        std::unique_ptr<RangeBillListBase> changed;
        std::unique_ptr<RangeBillListBase> rebuilt;
        // Statement day 10 splits the random days 1 to 20 March, so the credit list has bills in
        // two periods.
        const Asset creditCard = card(10, variant % 2);
        switch (variant) {
        case 0:
            // Both lists must be of the same class with the same arguments. The collapse setting
            // is made on changed alone, as expectSameAsRebuild() copies it over.
            changed = std::make_unique<RangeBillListDay>(false, true);
            rebuilt = std::make_unique<RangeBillListDay>(false, true);
            changed->setCollapseParam();
            break;
        case 1:
            // All random bills lie in March 2024, so this list has one group, whose key changes
            // whenever its first bill does.
            changed = std::make_unique<RangeBillListMonth>(std::nullopt, true);
            rebuilt = std::make_unique<RangeBillListMonth>(std::nullopt, true);
            break;
        case 2:
            changed = std::make_unique<RangeBillListCredit>(creditCard);
            rebuilt = std::make_unique<RangeBillListCredit>(creditCard);
            changed->setCollapseParam();
            break;
        default:
            changed = std::make_unique<RangeBillListSingleGroup>();
            rebuilt = std::make_unique<RangeBillListSingleGroup>();
            break;
        }
        QList<Bill> start;
        for (int i = 1; i <= 30; ++i) start.append(randomBill(i));
        changed->refresh(start);
        // Starts above the ids 1 to 30 of the first bills, so an added bill never repeats an id.
        qint64 nextId = 100;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE(step);
            const int op = pick(4);
            // An empty list takes a new bill whatever was drawn, which also keeps pick() from
            // being called with 0 below.
            if (op == 0 || changed->billCount() == 0) {
                changed->append({randomBill(nextId++)});
            } else if (op == 1) {
                changed->remove(changed->billAt(pick(int(changed->billCount()))));
            } else if (op == 2) {
                Bill b = changed->billAt(pick(int(changed->billCount())));
                // Only the money changes, so the bill stays in its place while the sums of its
                // group, category, tags and pack must follow.
                b.money = (pick(10000) + 1) / 100.0;
                changed->update(b);
            } else {
                const QList<const AbsBillGroup*> groups = groupsOf(*changed);
                if (!groups.isEmpty()) changed->toggleGroupCollapse(*groups[pick(int(groups.size()))]);
            }
            // Compared after each step and not once at the end, so the trace names the change that
            // first went wrong.
            expectSameAsRebuild(*changed, *rebuilt);
            // A failed ASSERT leaves only the helper it is in. Without this check the loop would
            // go on and report the same difference at the steps that follow.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
