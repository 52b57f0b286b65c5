/*
 * Checks the arithmetic and the calendar of installment plans: splitting a total into period
 * amounts, turning a plan into dated bills, cutting that list at an early payoff, finding the next
 * due day and counting the periods already past. Most tests run over tables of cases, with instAt
 * making the dates and instPlanOf the plans. Time zone, interface language and number separators
 * are shared by the process, so tests that turn dates into seconds hold a zone for their whole
 * run.
 */
#include "utils/installment_utils.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/money_test_support.h"

namespace {

using namespace installment_utils;

struct SplitCase {
    double total;
    int count;
    const char* rule;  // nullptr: no rule
    // The first period's amount. Under "first", "rndf" and "intf" it is the odd one and the other
    // periods take b, so a + (count - 1) * b gives the total.
    double a;
    // The last period's amount. Under "last", "rnd" and "intl" it is the odd one and the periods
    // before it take a.
    double b;
};

class InstallmentSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(InstallmentSplitTest, SplitsInWholeCents) {
    const SplitCase& c = GetParam();
    // No rule at all and an unknown rule are different inputs, yet both give 0 and 0 when the
    // average is not in whole cents.
    const std::optional<QString> rule = c.rule ? std::optional<QString>(QString::fromLatin1(c.rule)) : std::nullopt;
    const QList<double> split = getInstallmentLeftValue(c.total, c.count, rule);
    // The size is asserted first, since the lines below index both elements.
    ASSERT_EQ(split.size(), 2);
    // Exactly the two-decimal values, not values within a tolerance.
    EXPECT_EQ(split[0], c.a) << c.total << "/" << c.count << " " << (c.rule ? c.rule : "none");
    EXPECT_EQ(split[1], c.b) << c.total << "/" << c.count << " " << (c.rule ? c.rule : "none");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InstallmentSplitTest,
    ::testing::Values(
        // 100 over 6: every rule.
        SplitCase{100, 6, "first", 16.70, 16.66}, SplitCase{100, 6, "last", 16.66, 16.70},
        SplitCase{100, 6, "rndf", 16.65, 16.67}, SplitCase{100, 6, "rnd", 16.67, 16.65},
        SplitCase{100, 6, "intf", 20, 16}, SplitCase{100, 6, "intl", 16, 20}, SplitCase{100, 6, "what", 0, 0},
        SplitCase{100, 6, nullptr, 0, 0},
        // Rounding up overshoots: the rounding rules fall back to truncation.
        SplitCase{10, 60, "first", 0.56, 0.16}, SplitCase{10, 60, "last", 0.16, 0.56},
        SplitCase{10, 60, "rndf", 0.56, 0.16}, SplitCase{10, 60, "rnd", 0.16, 0.56},
        SplitCase{10, 60, "intf", 10, 0}, SplitCase{10, 60, "intl", 0, 10},
        // A whole-cent average is used unchanged, unknown rules included.
        SplitCase{101, 2, "first", 50.5, 50.5}, SplitCase{101, 2, "rnd", 50.5, 50.5},
        SplitCase{101, 2, "intf", 50.5, 50.5}, SplitCase{101, 2, "intl", 50.5, 50.5},
        SplitCase{101, 2, "what", 50.5, 50.5}, SplitCase{0.58, 2, "intl", 0.29, 0.29},
        SplitCase{1200, 12, "last", 100, 100}, SplitCase{0, 5, "first", 0, 0},
        // A rest of exactly 0 is kept, not lost to a binary fraction.
        SplitCase{10.20, 52, "rndf", 0.00, 0.20}, SplitCase{10.20, 52, "rnd", 0.20, 0.00},
        SplitCase{0.60, 13, "rndf", 0.00, 0.05},
        // One period carries everything.
        SplitCase{99.99, 1, "last", 99.99, 99.99},
        // Large amounts stay exact.
        SplitCase{999999999999.99, 7, "first", 142857142857.15, 142857142857.14}));

// The date and time are local, so the instant they stand for depends on the zone in force when
// they are converted to seconds.
QDateTime instAt(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Money and fee are totals over all periods. left names the rule that splits the principal,
// feeType the way the fee is spread; the plan has no category, remark or tags unless the caller
// adds them.
Installment instPlanOf(double money, double fee, int count, const QString& left, const QString& feeType,
                   const QDateTime& start) {
    Installment plan = Installment::newInstance();
    plan.totalMoney = money;
    plan.totalFee = fee;
    plan.totalCount = count;
    plan.startInSec = start.toSecsSinceEpoch();
    plan.data->lefttype = left;
    plan.data->feetype = feeType;
    return plan;
}

struct PlanBillRow {
    QDateTime time;
    double money;
    const char* descinfo;  // nullptr: none
};

struct PlanCase {
    const char* name;
    double money;
    double fee;
    int count;
    const char* left;
    const char* feeType;
    QDateTime start;
    std::vector<PlanBillRow> bills;
};

// The bills' texts in the Chinese interface.
class InstallmentPlanBillsTest : public ::testing::TestWithParam<PlanCase> {
protected:
    void SetUp() override { S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN"))); }
    // The loaded language outlives the fixture, so it goes back to English for the tests that
    // follow.
    void TearDown() override { S::load(AppLocale(QStringLiteral("en"))); }
    // As a member, the zone is in force before SetUp runs and until after TearDown.
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

// In another interface language the words of the bills' texts are its own,
// the amounts in the locale's marks.
TEST(InstallmentPlanBillTextTest, SpeaksTheInterfaceLanguage) {
    ScopedTimeZone zone{"Asia/Shanghai"};
    S::load(AppLocale(QStringLiteral("en")));
    // German separators under an English interface show that the two are independent: the word is
    // English while 99.99 is written with a comma. With no fee, the text has no interest part.
    ScopedSeparators separators{QLocale(QStringLiteral("de_DE"))};
    const QList<Bill> bills = generatePlanBills(instPlanOf(199.98, 0, 2, QStringLiteral("last"), QStringLiteral("first"),
                                                           QDateTime(QDate(2024, 1, 31), QTime(9, 30))));
    ASSERT_EQ(bills.size(), 2);
    EXPECT_EQ(bills[0].descinfo, QStringLiteral("Principal 99,99"));
}

TEST_P(InstallmentPlanBillsTest, BuildsEveryPeriod) {
    const PlanCase& c = GetParam();
    const QList<Bill> bills = generatePlanBills(instPlanOf(c.money, c.fee, c.count, QString::fromLatin1(c.left),
                                                       QString::fromLatin1(c.feeType), c.start));
    ASSERT_EQ(bills.size(), qsizetype(c.bills.size()));
    for (qsizetype i = 0; i < bills.size(); ++i) {
        const PlanBillRow& row = c.bills[size_t(i)];
        SCOPED_TRACE(testing::Message() << c.name << " bill " << i + 1);
        // The first bill keeps the plan's time of day, such as 9:30, while the later ones fall at
        // midnight of their due day.
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(bills[i].time), row.time);
        // The bill's money is principal plus fee share: in last_fee_ave the last period has 33.34
        // + 3.34 = 36.68, the earlier ones 33.33 + 3.33 = 36.66.
        EXPECT_EQ(bills[i].money, row.money);
        EXPECT_EQ(bills[i].descinfo, row.descinfo ? std::optional<QString>(QString::fromUtf8(row.descinfo))
                                                  : std::nullopt);
        EXPECT_EQ(bills[i].type, 0);
        EXPECT_EQ(bills[i].status, 1);
        // These plans set no category, and their bills then carry -1.
        EXPECT_EQ(bills[i].cateid, -1);
    }
}

// Due days are counted from the start date and not from the previous bill: a plan started on 31
// January falls on 29 February and is back on the 31st in March. An unknown rule leaves each bill
// at 0 without a text, fee included, even though 100 over 2 is a whole-cent average that the split
// alone would accept.
INSTANTIATE_TEST_SUITE_P(
    Plans, InstallmentPlanBillsTest,
    ::testing::Values(
        PlanCase{"last_fee_first", 100, 10, 3, "last", "first", instAt(2024, 1, 31, 9, 30),
                 {{instAt(2024, 1, 31, 9, 30), 43.33, "本金 33.33 + 利息 10.00"},
                  {instAt(2024, 2, 29), 33.33, "本金 33.33"},
                  {instAt(2024, 3, 31), 33.34, "本金 33.34"}}},
        PlanCase{"last_fee_ave", 100, 10, 3, "last", "ave", instAt(2024, 1, 31, 9, 30),
                 {{instAt(2024, 1, 31, 9, 30), 36.66, "本金 33.33 + 利息 3.33"},
                  {instAt(2024, 2, 29), 36.66, "本金 33.33 + 利息 3.33"},
                  {instAt(2024, 3, 31), 36.68, "本金 33.34 + 利息 3.34"}}},
        PlanCase{"first_fee_first", 100, 10, 3, "first", "first", instAt(2024, 1, 31, 9, 30),
                 {{instAt(2024, 1, 31, 9, 30), 43.34, "本金 33.34 + 利息 10.00"},
                  {instAt(2024, 2, 29), 33.33, "本金 33.33"},
                  {instAt(2024, 3, 31), 33.33, "本金 33.33"}}},
        PlanCase{"first_fee_last", 100, 10, 3, "first", "last", instAt(2024, 1, 31, 9, 30),
                 {{instAt(2024, 1, 31, 9, 30), 33.34, "本金 33.34"},
                  {instAt(2024, 2, 29), 33.33, "本金 33.33"},
                  {instAt(2024, 3, 31), 43.33, "本金 33.33 + 利息 10.00"}}},
        PlanCase{"one_period", 50, 5, 1, "intl", "first", instAt(2024, 5, 2, 8),
                 {{instAt(2024, 5, 2, 8), 55, "本金 50.00 + 利息 5.00"}}},
        PlanCase{"no_fee_year_end", 120, 0, 4, "first", "ave", instAt(2024, 11, 30, 20),
                 {{instAt(2024, 11, 30, 20), 30, "本金 30.00"},
                  {instAt(2024, 12, 30), 30, "本金 30.00"},
                  {instAt(2025, 1, 30), 30, "本金 30.00"},
                  {instAt(2025, 2, 28), 30, "本金 30.00"}}},
        PlanCase{"unknown_rule", 100, 10, 2, "odd", "ave", instAt(2024, 1, 1),
                 {{instAt(2024, 1, 1), 0, nullptr}, {instAt(2024, 2, 1), 0, nullptr}}}));

TEST(InstallmentPlanBillsLimitTest, LongPlansStopAtTheLimitWithoutTheLastPeriod) {
    ScopedTimeZone zone("Asia/Shanghai");
    // 150 periods by "last": only 120 bills, none of them the last period,
    // so no bill carries the remainder or the last-period fee.
    const QList<Bill> bills = generatePlanBills(instPlanOf(1000, 30, 150, "last", "last", instAt(2024, 1, 31)));
    ASSERT_EQ(bills.size(), 120);
    // 1000 over 150 truncates to 6.66. The last period would have held 1000 - 149 * 6.66 = 7.66
    // plus the fee of 30, but it lies beyond the limit.
    for (const Bill& bill : bills) EXPECT_EQ(bill.money, 6.66);
    // Bill 120 is 119 months after January 2024, which is December 2033.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(bills.last().time), instAt(2033, 12, 31));
    // A plan of exactly 120 periods still gets all its bills.
    EXPECT_EQ(generatePlanBills(instPlanOf(1200, 0, 120, "first", "ave", instAt(2024, 1, 1))).size(), 120);

    // The plan's category, remark and tags reach every bill.
    Installment plan = instPlanOf(100, 0, 2, "first", "ave", instAt(2024, 1, 1));
    Category category;
    category.id = 77;
    category.name = QStringLiteral("Phone");
    plan.data->category = category;
    plan.data->remark = QStringLiteral("new phone");
    Tag tag;
    tag.id = QStringLiteral("t1");
    plan.data->tagList = {tag};
    const QList<Bill> withTemplate = generatePlanBills(plan);
    ASSERT_EQ(withTemplate.size(), 2);
    // The second bill is checked, as a template copied to the first bill alone would not show up
    // there.
    EXPECT_EQ(withTemplate[1].cateid, 77);
    EXPECT_EQ(withTemplate[1].category->name, QStringLiteral("Phone"));
    EXPECT_EQ(withTemplate[1].remark, QStringLiteral("new phone"));
    ASSERT_TRUE(withTemplate[1].tagList.has_value());
    EXPECT_EQ(withTemplate[1].tagList->first().id, QStringLiteral("t1"));
}

// A plan paid off early lists the periods due by the prepayment only; a plan
// that runs, or that ended normally, lists every period.
TEST(InstallmentShownPlanBillsTest, APrepaidPlanEndsAtItsPrepayment) {
    ScopedTimeZone zone("Asia/Shanghai");
    struct Case {
        const char* name;
        std::optional<qint64> prepay;
        int shown;
    };
    // The periods fall due on 31 January, 29 February, 31 March and so on. A prepayment on 20
    // March therefore keeps two. One at midnight on 31 March equals the third bill's time and
    // keeps three, so the comparison includes the moment itself.
    const Case cases[] = {
        {"running", std::nullopt, 6},
        {"prepay 0 is none", qint64(0), 6},
        {"prepaid in the third month", instAt(2024, 3, 20).toSecsSinceEpoch(), 2},
        {"prepaid on a due day itself", instAt(2024, 3, 31).toSecsSinceEpoch(), 3},
        {"prepaid before the first period", instAt(2024, 1, 30).toSecsSinceEpoch(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installment plan = instPlanOf(600, 0, 6, "first", "ave", instAt(2024, 1, 31));
        plan.data->prepay = c.prepay;
        const QList<Bill> bills = shownPlanBills(plan);
        ASSERT_EQ(bills.size(), c.shown);
        for (qsizetype i = 0; i < bills.size(); ++i)
            EXPECT_EQ(bills[i].time, generatePlanBills(plan)[i].time) << "the same periods, in order";
    }
}

struct NextDueCase {
    QDateTime start;
    QDateTime reference;
    QDate expected;
};

class InstallmentNextDueTest : public ::testing::TestWithParam<NextDueCase> {
protected:
    ScopedTimeZone _zone{"America/New_York"};
};

// The answer is the first due day after the reference day. On a due day itself the next month's is
// returned, whatever the hour: seen on 15 March at 8:00, a plan due on the 15th gives 15 April.
TEST_P(InstallmentNextDueTest, NextDueDay) {
    const NextDueCase& c = GetParam();
    EXPECT_EQ(getInstallmentNextRepeatDate(c.start.toSecsSinceEpoch(), c.reference), c.expected)
        << c.start.toString(Qt::ISODate).toStdString() << " seen " << c.reference.toString(Qt::ISODate).toStdString();
}

// The start's day of the month is cut to the month's length each time and never lost: from 31
// January, a reference of 31 March gives 30 April, and one of 29 February gives 31 March again.
INSTANTIATE_TEST_SUITE_P(
    MonthEnds, InstallmentNextDueTest,
    ::testing::Values(NextDueCase{instAt(2024, 1, 31), instAt(2024, 2, 10), QDate(2024, 2, 29)},
                      NextDueCase{instAt(2024, 1, 31), instAt(2024, 3, 31), QDate(2024, 4, 30)},
                      NextDueCase{instAt(2024, 1, 15), instAt(2024, 3, 15, 8), QDate(2024, 4, 15)},
                      NextDueCase{instAt(2024, 12, 20), instAt(2024, 12, 25), QDate(2025, 1, 20)},
                      // Before the start: the start itself is due.
                      NextDueCase{instAt(2024, 6, 10, 9), instAt(2024, 3, 1), QDate(2024, 6, 10)},
                      // The clamped due day of a short month has passed on that day.
                      NextDueCase{instAt(2024, 1, 31), instAt(2024, 2, 29, 12), QDate(2024, 3, 31)},
                      NextDueCase{instAt(2023, 1, 30), instAt(2023, 2, 28), QDate(2023, 3, 30)},
                      NextDueCase{instAt(2024, 1, 31), instAt(2024, 4, 29), QDate(2024, 4, 30)}));

struct ExecutedCase {
    QDate start;
    QDate today;
    // The upper bound of the count; 0 means no bound.
    int totalCount;
    int expected;
};

class InstallmentExecutedCountTest : public ::testing::TestWithParam<ExecutedCase> {};

// The start date counts as the first period, and a period counts only once its day is over:
// started on 14 May and seen on 15 May gives 1, started on 15 May gives 0.
TEST_P(InstallmentExecutedCountTest, CountsPeriodDatesBeforeToday) {
    const ExecutedCase& c = GetParam();
    EXPECT_EQ(executedCount(c.start, c.today, c.totalCount), c.expected)
        << c.start.toString(Qt::ISODate).toStdString() << " today " << c.today.toString(Qt::ISODate).toStdString();
}

// From 10 January 2022 to 1 March 2024 the 10th has passed 26 times, which a plan of 12 periods
// cuts to 12. A start on 30 November 2023 gives 4 by 1 March: 30 November, 30 December, 30 January
// and, cut to the month's length, 29 February.
INSTANTIATE_TEST_SUITE_P(
    MonthEnds, InstallmentExecutedCountTest,
    ::testing::Values(ExecutedCase{QDate(2024, 5, 15), QDate(2024, 5, 15), 0, 0},
                      ExecutedCase{QDate(2024, 5, 14), QDate(2024, 5, 15), 0, 1},
                      ExecutedCase{QDate(2024, 4, 15), QDate(2024, 5, 15), 0, 1},
                      ExecutedCase{QDate(2024, 4, 14), QDate(2024, 5, 15), 0, 2},
                      ExecutedCase{QDate(2024, 5, 16), QDate(2024, 5, 15), 0, 0},
                      ExecutedCase{QDate(2024, 3, 1), QDate(2024, 3, 31), 0, 1},
                      ExecutedCase{QDate(2024, 3, 2), QDate(2024, 3, 31), 0, 1},
                      // Due on the 31st: 29 Feb has passed on 1 March.
                      ExecutedCase{QDate(2024, 1, 31), QDate(2024, 3, 1), 0, 2},
                      ExecutedCase{QDate(2024, 1, 31), QDate(2024, 2, 29), 0, 1},
                      ExecutedCase{QDate(2023, 11, 30), QDate(2024, 3, 1), 0, 4},
                      // Never more than the plan's periods.
                      ExecutedCase{QDate(2022, 1, 10), QDate(2024, 3, 1), 12, 12},
                      ExecutedCase{QDate(2022, 1, 10), QDate(2024, 3, 1), 0, 26}));

}  // namespace
