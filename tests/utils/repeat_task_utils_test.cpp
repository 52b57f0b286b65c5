#include "utils/repeat_task_utils.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using namespace repeat_task_utils;

RepeatConfig repeatTaskUtilsRule(const QString& type, const QStringList& values = {}) {
    RepeatConfig rule;
    rule.type = type;
    rule.value = values;
    return rule;
}

// Sets the program's clock to a local wall-clock time for the test's life.
class RepeatTaskUtilsClock {
public:
    RepeatTaskUtilsClock(const QDate& date, const QTime& time) { set(date, time); }
    ~RepeatTaskUtilsClock() { zelto::clock::setForTests(nullptr); }
    void set(const QDate& date, const QTime& time) {
        const qint64 ms = QDateTime(date, time).toMSecsSinceEpoch();
        zelto::clock::setForTests([ms] { return ms; });
    }
};

struct NextRunCase {
    const char* name;
    QDate today;
    QString type;
    QStringList values;
    QString start;
    QDate expected;  // invalid: no next run
};

class RepeatTaskUtilsNextRunTest : public ::testing::TestWithParam<NextRunCase> {
protected:
    ScopedTimeZone _zone{"Europe/Berlin"};
};

TEST_P(RepeatTaskUtilsNextRunTest, NextRun) {
    const NextRunCase& c = GetParam();
    const RepeatTaskUtilsClock clock(c.today, QTime(10, 0));
    const std::optional<QDate> next = getNextRepeatTime(repeatTaskUtilsRule(c.type, c.values), c.start);
    if (!c.expected.isValid()) {
        EXPECT_FALSE(next.has_value()) << next.value_or(QDate()).toString(Qt::ISODate).toStdString();
    } else {
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(*next, c.expected);
    }
}

const QDate kWed = QDate(2024, 5, 15);  // Wednesday

INSTANTIATE_TEST_SUITE_P(
    Rules, RepeatTaskUtilsNextRunTest,
    ::testing::Values(
        // Past starts: the first rule date after today.
        NextRunCase{"DayPast", kWed, "day", {}, "2024-05-01", QDate(2024, 5, 16)},
        NextRunCase{"DayStartsToday", kWed, "day", {}, "2024-05-15", QDate(2024, 5, 16)},
        NextRunCase{"WeekLaterThisWeek", kWed, "week", {"1", "3", "5"}, "2024-05-01", QDate(2024, 5, 17)},
        NextRunCase{"WeekWrapsToMonday", kWed, "week", {"1", "3"}, "2024-05-01", QDate(2024, 5, 20)},
        NextRunCase{"WeekTodayOnlyIsNextWeek", kWed, "week", {"3"}, "2024-05-01", QDate(2024, 5, 22)},
        NextRunCase{"MonthTodaySkippedLastDay", kWed, "month", {"5", "15", "32"}, "2024-05-01",
                    QDate(2024, 5, 31)},
        NextRunCase{"MonthNoneLeft", kWed, "month", {"5", "10"}, "2024-05-01", QDate(2024, 6, 5)},
        NextRunCase{"YearEarliestOfList", kWed, "year", {"3-15", "12-1"}, "2024-05-01", QDate(2024, 12, 1)},
        NextRunCase{"YearTodayIsNextYear", kWed, "year", {"5-15"}, "2024-05-01", QDate(2025, 5, 15)},
        NextRunCase{"YearLeadingZeros", kWed, "year", {"03-05"}, "2024-05-01", QDate(2025, 3, 5)},
        NextRunCase{"YearLeapDayWaitsForLeapYear", kWed, "year", {"2-29"}, "2024-05-01", QDate(2028, 2, 29)},
        NextRunCase{"StepFromStart", kWed, "bystep", {"3"}, "2024-05-01", QDate(2024, 5, 16)},
        NextRunCase{"StepTodayCountsAsDone", kWed, "bystep", {"3"}, "2024-05-03", QDate(2024, 5, 18)},
        NextRunCase{"StepStartsToday", kWed, "bystep", {"3"}, "2024-05-15", QDate(2024, 5, 18)},
        // Future starts: the first rule date on or after the start.
        NextRunCase{"DayFuture", kWed, "day", {}, "2024-05-20", QDate(2024, 5, 20)},
        NextRunCase{"WeekFutureOnRuleDay", kWed, "week", {"1", "3"}, "2024-05-20", QDate(2024, 5, 20)},
        NextRunCase{"WeekFutureBetween", kWed, "week", {"1", "3"}, "2024-05-21", QDate(2024, 5, 22)},
        NextRunCase{"MonthFutureOnRuleDay", kWed, "month", {"5", "15", "32"}, "2024-06-15", QDate(2024, 6, 15)},
        NextRunCase{"MonthFutureBetween", kWed, "month", {"5", "15"}, "2024-06-16", QDate(2024, 7, 5)},
        NextRunCase{"YearFuture", kWed, "year", {"3-15", "12-1"}, "2025-06-01", QDate(2025, 12, 1)},
        NextRunCase{"StepFuture", kWed, "bystep", {"3"}, "2024-05-20", QDate(2024, 5, 20)},
        // Month ends: a missing day skips the month, 32 is always the last.
        NextRunCase{"Day30SkipsFebruary", QDate(2024, 2, 10), "month", {"30"}, "2024-01-01", QDate(2024, 3, 30)},
        NextRunCase{"Day30SkipsFebruary2023", QDate(2023, 2, 10), "month", {"30"}, "2023-01-01",
                    QDate(2023, 3, 30)},
        NextRunCase{"Day31SkipsApril", QDate(2024, 4, 2), "month", {"31"}, "2024-01-01", QDate(2024, 5, 31)},
        NextRunCase{"Day29InLeapFebruary", QDate(2024, 2, 10), "month", {"29"}, "2024-01-01", QDate(2024, 2, 29)},
        NextRunCase{"Day29SkipsFebruary2023", QDate(2023, 2, 10), "month", {"29"}, "2023-01-01",
                    QDate(2023, 3, 29)},
        NextRunCase{"LastDayLeapFebruary", QDate(2024, 2, 10), "month", {"32"}, "2024-01-01", QDate(2024, 2, 29)},
        NextRunCase{"LastDayFebruary2023", QDate(2023, 2, 10), "month", {"32"}, "2023-01-01", QDate(2023, 2, 28)},
        NextRunCase{"LastDayIntoNextMonth", QDate(2024, 1, 31), "month", {"32"}, "2024-01-01", QDate(2024, 2, 29)},
        NextRunCase{"MonthIntoNextYear", QDate(2024, 12, 20), "month", {"5"}, "2024-01-01", QDate(2025, 1, 5)},
        // Junk: steps below 1 count as 1; unknown kinds and empty lists have none.
        NextRunCase{"StepZero", kWed, "bystep", {"0"}, "2024-05-01", QDate(2024, 5, 16)},
        NextRunCase{"StepNegative", kWed, "bystep", {"-4"}, "2024-05-01", QDate(2024, 5, 16)},
        NextRunCase{"StepText", kWed, "bystep", {"abc"}, "2024-05-01", QDate(2024, 5, 16)},
        NextRunCase{"UnknownKind", kWed, "hour", {"1"}, "2024-05-01", QDate()},
        NextRunCase{"YearEmpty", kWed, "year", {}, "2024-05-01", QDate()},
        NextRunCase{"WeekOutOfRange", kWed, "week", {"9"}, "2024-05-01", QDate()},
        NextRunCase{"MissingStartCountsFromToday", kWed, "bystep", {"3"}, "", QDate(2024, 5, 18)}),
    [](const ::testing::TestParamInfo<NextRunCase>& info) { return std::string(info.param.name); });

// Days are calendar days: neither clock change moves a run off its day.
TEST(RepeatTaskUtilsClockChangeTest, RunsKeepTheirDayAcrossClockChanges) {
    ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        QDate today;
        QTime time;
        RepeatConfig rule;
        QString start;
        QDate expected;
    };
    const Case cases[] = {
        // Spring forward (31 March 2024 has 23 hours).
        {QDate(2024, 3, 31), QTime(0, 30), repeatTaskUtilsRule("bystep", {"2"}), "2024-03-01", QDate(2024, 4, 2)},
        {QDate(2024, 3, 31), QTime(23, 30), repeatTaskUtilsRule("bystep", {"1"}), "2024-03-30", QDate(2024, 4, 1)},
        {QDate(2024, 3, 30), QTime(23, 59), repeatTaskUtilsRule("day"), "2024-03-01", QDate(2024, 3, 31)},
        // Fall back (27 October 2024 has 25 hours).
        {QDate(2024, 10, 27), QTime(23, 30), repeatTaskUtilsRule("bystep", {"7"}), "2024-10-20", QDate(2024, 11, 3)},
        {QDate(2024, 10, 27), QTime(0, 10), repeatTaskUtilsRule("week", {"7"}), "2024-10-01", QDate(2024, 11, 3)},
        {QDate(2024, 10, 26), QTime(23, 0), repeatTaskUtilsRule("month", {"27"}), "2024-10-01", QDate(2024, 10, 27)},
    };
    for (const Case& c : cases) {
        const RepeatTaskUtilsClock clock(c.today, c.time);
        EXPECT_EQ(getNextRepeatTime(c.rule, c.start), std::optional<QDate>(c.expected))
            << c.rule.type.toStdString() << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(RepeatTaskUtilsTextTest, Descriptions) {
    const struct {
        RepeatConfig rule;
        const char* expected;
    } cases[] = {
        {repeatTaskUtilsRule("day"), "Daily"},
        {repeatTaskUtilsRule("week", {"1", "3", "5"}), "Weekly(Mon,Wed,Fri)"},
        {repeatTaskUtilsRule("month", {"5", "15", "32"}), "Monthly(5,15,End of Month)"},
        {repeatTaskUtilsRule("year", {"3-15", "12-1"}), "Yearly(3-15,12-1)"},
        {repeatTaskUtilsRule("year", {"03-05"}), "Yearly(03-05)"},
        {repeatTaskUtilsRule("bystep", {"15"}), "Every 15 Days"},
        {repeatTaskUtilsRule("month"), "Monthly"},
        {repeatTaskUtilsRule("hour", {"1", "2"}), "(1,2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(getRepeatDescription(c.rule), QString::fromUtf8(c.expected));
}

TEST(RepeatTaskUtilsTextTest, EndTexts) {
    const auto end = [](int count, std::optional<QString> date) {
        RepeatEnd e;
        e.count = count;
        e.date = std::move(date);
        return std::optional<RepeatEnd>(e);
    };
    EXPECT_EQ(getRepeatEnd(std::nullopt), "Never End");
    // Each piece keeps its own blanks and one more stands on each side of
    // the value: two blanks in English, and one after the date.
    EXPECT_EQ(getRepeatEnd(end(12, std::nullopt)), "End after  12  executions.");
    EXPECT_EQ(getRepeatEnd(end(3, QStringLiteral("2024-06-30"))), "End after  3  executions.");
    EXPECT_EQ(getRepeatEnd(end(-1, QStringLiteral("2024-06-30"))), "End by  2024-06-30 ");
    EXPECT_EQ(getRepeatEnd(end(0, QString())), "Not Supported");
}

}  // namespace
