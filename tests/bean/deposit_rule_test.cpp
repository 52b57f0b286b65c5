// What the deposit rules compute: schedules, totals and the plan figures.
#include <gtest/gtest.h>

#include <QDateTime>

#include "bean/deposit_rule.h"
#include "bean/saving_plan.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/date_utils.h"

namespace {

// Checks the deposit schedules and totals that the rules compute, then the progress, date range
// and colour that a saving plan derives. Dates are built from local time, turned into seconds, run
// through a rule and printed as local time again, so clock changes show up in the expected texts.
// The time zone has to be set before this helper is called, which the fixture does for the tests
// with dates. A plan remembers its total and its parsed colour after the first request, so the
// tests build a new one for each case.
qint64 depositRuleTestAt(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

// Prints local times, so a step of fixed seconds across a clock change shows as a shifted hour.
QStringList depositRuleTestTimes(const QList<SavingTransaction>& list) {
    QStringList out;
    for (const SavingTransaction& t : list) out << date_utils::time2DateTime(t.time);
    return out;
}

class DepositRuleTest : public ::testing::Test {
protected:
    // As a fixture member the zone is in place before the test body runs and is held until the
    // body has finished. Without it the expected times would depend on the machine's own zone.
    ScopedTimeZone _zone{"Europe/Berlin"};  // with daylight saving
};

TEST_F(DepositRuleTest, FixedAmountSchedules) {
    struct Case {
        const char* frequency;
        qint64 start;
        int period;
        QStringList expected;
    };
    // Each calendar step starts from the deposit before it, so a shortened day sticks: 31 January
    // becomes 29 February and then 29 March, not 31. A yearly step from 29 February instead rolls
    // over to 1 March. An unknown frequency does not advance and repeats the start, and a period
    // of 0 gives an empty list.
    const Case cases[] = {
        {"month", depositRuleTestAt(2024, 1, 31), 4,
         {"2024-01-31 00:00:00", "2024-02-29 00:00:00", "2024-03-29 00:00:00", "2024-04-29 00:00:00"}},
        {"quarter", depositRuleTestAt(2024, 11, 30), 4,
         {"2024-11-30 00:00:00", "2025-02-28 00:00:00", "2025-05-28 00:00:00", "2025-08-28 00:00:00"}},
        {"year", depositRuleTestAt(2024, 2, 29), 3, {"2024-02-29 00:00:00", "2025-03-01 00:00:00", "2026-03-01 00:00:00"}},
        // only the first keeps the time of day for calendar steps
        {"month", depositRuleTestAt(2024, 12, 15, 9, 30), 2, {"2024-12-15 09:30:00", "2025-01-15 00:00:00"}},
        // days and weeks are exactly 86,400 and 604,800 seconds: across a
        // clock change the local time of day moves by the hour
        {"day", depositRuleTestAt(2024, 3, 30, 12), 3, {"2024-03-30 12:00:00", "2024-03-31 13:00:00", "2024-04-01 13:00:00"}},
        {"day", depositRuleTestAt(2024, 10, 26, 12), 3, {"2024-10-26 12:00:00", "2024-10-27 11:00:00", "2024-10-28 11:00:00"}},
        {"day", depositRuleTestAt(2024, 10, 27, 0, 30), 2, {"2024-10-27 00:30:00", "2024-10-27 23:30:00"}},
        {"week", depositRuleTestAt(2024, 10, 21, 0, 30), 2, {"2024-10-21 00:30:00", "2024-10-27 23:30:00"}},
        {"week", depositRuleTestAt(2024, 10, 14, 9), 3, {"2024-10-14 09:00:00", "2024-10-21 09:00:00", "2024-10-28 08:00:00"}},
        {"fortnight", depositRuleTestAt(2024, 5, 1, 8), 3, {"2024-05-01 08:00:00", "2024-05-01 08:00:00", "2024-05-01 08:00:00"}},
        {"month", depositRuleTestAt(2024, 5, 1), 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.frequency) + " " + std::to_string(k.period));
        const FixedAmountDepositRule rule(100, k.start, k.period, QString::fromLatin1(k.frequency));
        const QList<SavingTransaction> list = rule.calculateAllTransactions();
        EXPECT_EQ(depositRuleTestTimes(list), k.expected);
        for (const SavingTransaction& t : list) {
            EXPECT_EQ(t.amount, 100);
            // Computed deposits are only a plan: they have no record and no plan id yet.
            EXPECT_FALSE(t.hasRecord());
            EXPECT_TRUE(t.planid.isEmpty());
        }
        EXPECT_EQ(rule.calculateTotalAmount(), 100.0 * k.period);
        EXPECT_EQ(rule.startTime(), k.start);
        // The rule reports no end time, although its period would let one be worked out.
        EXPECT_FALSE(rule.endTime());
    }
    const Month12DepositRule twelve(50, depositRuleTestAt(2024, 1, 31));
    EXPECT_EQ(twelve.calculateAllTransactions().size(), 12);
    // The start on the 31st is cut to 29 in February 2024 and stays there up to the twelfth
    // deposit.
    EXPECT_EQ(date_utils::time2Date(twelve.calculateAllTransactions().last().time), QStringLiteral("2024-12-29"));
    EXPECT_EQ(Month36DepositRule(50, 0).calculateTotalAmount(), 1800.0);
}

TEST_F(DepositRuleTest, IncreasingSchedulesAndTotals) {
    const qint64 start = depositRuleTestAt(2024, 1, 1, 8);
    struct Case {
        std::shared_ptr<const IncreasingAmountAbsDepositRule> rule;
        double first, second, last, total;
        int count;
    };
    // The arguments are the first amount, the step and the start. 1 + 2 + ... + 52 is 52 * 53 / 2
    // = 1378, and the daily rule gives 365 * 366 / 2 = 66795. A reverse rule that starts at 10
    // reaches 0 after ten deposits worth 55 in all, and the remaining weeks stay at 0 instead of
    // going negative.
    const Case cases[] = {
        {std::make_shared<DepositRule52Week>(1, 1, start), 1, 2, 52, 1378, 52},
        {std::make_shared<DepositRule52WeekReverse>(52, 1, start), 52, 51, 1, 1378, 52},
        {std::make_shared<DepositRule52WeekReverse>(10, 1, start), 10, 9, 0, 55, 52},
        {std::make_shared<DepositRule365Daily>(1, 1, start), 1, 2, 365, 66795, 365},
        {std::make_shared<DepositRule365Daily>(0.1, 0.1, start), 0.1, 0.2, 36.5, 6679.5, 365},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule->toJson().dump());
        const QList<SavingTransaction> list = k.rule->calculateAllTransactions();
        // Must stop the test on a wrong count, as the list is indexed right below.
        ASSERT_EQ(list.size(), k.count);
        EXPECT_DOUBLE_EQ(list[0].amount, k.first);
        EXPECT_DOUBLE_EQ(list[1].amount, k.second);
        EXPECT_DOUBLE_EQ(list.last().amount, k.last);
        // A used-up reverse rule must end in plain 0. The comparison above accepts -0.0 as equal,
        // so the sign is checked separately.
        EXPECT_FALSE(std::signbit(list.last().amount));
        // Steps of 0.1 are not exact in binary, so the sum is compared with a tolerance.
        EXPECT_NEAR(*k.rule->calculateTotalAmount(), k.total, 1e-6);
        // each deposit exactly one day or one week after the one before
        const qint64 step = k.count == 365 ? 86400 : 604800;
        // Works on seconds, not on printed times, so it holds across clock changes. It stops at
        // the first wrong deposit and shows its index.
        for (int i = 0; i < list.size(); ++i) ASSERT_EQ(list[i].time, start + i * step) << i;
    }
}

TEST_F(DepositRuleTest, IncreasingStepsAreFixedSpansAcrossTheAutumnClockChange) {
    // Berlin's clocks go back from 03:00 to 02:00 on 27 October 2024: a
    // deposit at 08:00 before it is followed by one at 07:00 after it.
    struct Case {
        std::shared_ptr<const IncreasingAmountAbsDepositRule> rule;
        QStringList firstTimes;
    };
    // Both starts lie one step before the clock change or on its eve, so the second deposit of
    // each rule is already past it.
    const qint64 daily = depositRuleTestAt(2024, 10, 26, 8);
    const qint64 weekly = depositRuleTestAt(2024, 10, 20, 8);
    const Case cases[] = {
        {std::make_shared<DepositRule365Daily>(1, 1, daily),
         {"2024-10-26 08:00:00", "2024-10-27 07:00:00", "2024-10-28 07:00:00"}},
        {std::make_shared<DepositRule52Week>(1, 1, weekly),
         {"2024-10-20 08:00:00", "2024-10-27 07:00:00", "2024-11-03 07:00:00"}},
        {std::make_shared<DepositRule52WeekReverse>(52, 1, weekly),
         {"2024-10-20 08:00:00", "2024-10-27 07:00:00", "2024-11-03 07:00:00"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule->toJson().dump());
        const QList<SavingTransaction> list = k.rule->calculateAllTransactions();
        EXPECT_EQ(depositRuleTestTimes(list.mid(0, 3)), k.firstTimes);
        // the spring change of the next year moves the clock forward again
        EXPECT_EQ(list.last().time - list.first().time, qint64(list.size() - 1) * (list.size() == 365 ? 86400 : 604800));
    }
}

TEST_F(DepositRuleTest, RulesWithoutSchedule) {
    const RandomDepositRule random(1, 9);
    EXPECT_TRUE(random.calculateAllTransactions().isEmpty());
    // The amount of a random rule is open, so the total is none rather than 0. A plan turns that
    // into 0, as checked further down.
    EXPECT_FALSE(random.calculateTotalAmount());
    EXPECT_EQ(random.startTime(), 0);
    const CustomDepositRule custom(1000, 5, 9);
    EXPECT_TRUE(custom.calculateAllTransactions().isEmpty());
    // A custom rule passes its target and dates through unchanged, without planning single
    // deposits.
    EXPECT_EQ(custom.calculateTotalAmount(), 1000.0);
    EXPECT_EQ(custom.startTime(), 5);
    EXPECT_EQ(custom.endTime(), 9);
}

SavingPlan depositRuleTestPlan(std::shared_ptr<const DepositRule> rule, double saved = 0) {
    SavingPlan p;
    p.name = QStringLiteral("Trip");
    // The mode stays custom whatever rule is passed; the figures checked below follow the rule.
    p.mode = SavingsMode::custom;
    p.rule = std::move(rule);
    p.savedAmount = saved;
    return p;
}

TEST_F(DepositRuleTest, ProgressTotalAndDates) {
    const auto custom200 = std::make_shared<CustomDepositRule>(200, 0, std::nullopt);
    struct Case {
        std::shared_ptr<const DepositRule> rule;
        double saved, percent, fraction;
    };
    // Progress is saved / total, so 50 of 200 gives 25 percent. It is capped at 100 but has no
    // lower bound: -20 gives -10. A total that is zero, negative or unknown gives 0 before any
    // division.
    const Case cases[] = {
        {custom200, 50, 25, 0.25},
        {custom200, 300, 100, 1},
        {custom200, -20, -10, -0.1},
        {std::make_shared<CustomDepositRule>(0, 0, std::nullopt), 0, 0, 0},   // no NaN
        {std::make_shared<CustomDepositRule>(0, 0, std::nullopt), 10, 0, 0},  // no infinity
        {std::make_shared<CustomDepositRule>(-5, 0, std::nullopt), 10, 0, 0},
        {std::make_shared<RandomDepositRule>(1, 2), 10, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule->toJson().dump() + " saved " + std::to_string(k.saved));
        const SavingPlan p = depositRuleTestPlan(k.rule, k.saved);
        EXPECT_DOUBLE_EQ(p.getProgress(), k.percent);
        // Passing false asks for the fraction instead of the percentage.
        EXPECT_DOUBLE_EQ(p.getProgress(false), k.fraction);
    }
    EXPECT_EQ(depositRuleTestPlan(std::make_shared<RandomDepositRule>(1, 2)).getTotalAmount(), 0);

    const qint64 jan1 = depositRuleTestAt(2024, 1, 1, 10), dec31 = depositRuleTestAt(2024, 12, 31, 23);
    // A start of 0 counts as not set, so only the end is shown, and with neither date there is no
    // range at all. The 52-week rule has no end time and shows its start alone.
    const std::pair<std::shared_ptr<const DepositRule>, std::optional<QString>> ranges[] = {
        {std::make_shared<CustomDepositRule>(1, jan1, dec31), QStringLiteral("2024-01-01~2024-12-31")},
        {std::make_shared<CustomDepositRule>(1, jan1, std::nullopt), QStringLiteral("2024-01-01")},
        {std::make_shared<CustomDepositRule>(1, 0, dec31), QStringLiteral("2024-12-31")},
        {std::make_shared<CustomDepositRule>(1, 0, std::nullopt), std::nullopt},
        {std::make_shared<RandomDepositRule>(1, 2), std::nullopt},
        {std::make_shared<DepositRule52Week>(1, 1, jan1), QStringLiteral("2024-01-01")},
    };
    for (const auto& [rule, expected] : ranges) {
        SCOPED_TRACE(rule->toJson().dump());
        EXPECT_EQ(depositRuleTestPlan(rule).getDateRange(), expected);
    }
}

TEST_F(DepositRuleTest, TotalIsRememberedForTheRecord) {
    SavingPlan p = depositRuleTestPlan(std::make_shared<CustomDepositRule>(200, 0, std::nullopt));
    EXPECT_EQ(p.getTotalAmount(), 200);
    // Swapping the rule after the first call no longer changes the total, so the rule has to be
    // set before the total is asked for.
    p.rule = std::make_shared<CustomDepositRule>(999, 0, std::nullopt);
    EXPECT_EQ(p.getTotalAmount(), 200);
}

TEST(SavingPlanColor, ParsedOnceAndWidened) {
    struct Case {
        std::optional<QString> text;
        std::optional<QRgb> rgba;
        std::optional<QString> stored;
    };
    // Eight digits are read with the alpha first, so 803366cc has alpha 0x80. Six characters get
    // FF in front, which makes the colour opaque, and this happens even when they are not hex
    // digits, as with zz66CC. Any other length is left as it is and gives no colour.
    const Case cases[] = {
        {QStringLiteral("3366CC"), 0xFF3366CCu, QStringLiteral("FF3366CC")},
        {QStringLiteral("803366cc"), 0x803366CCu, QStringLiteral("803366cc")},
        {QString(), std::nullopt, QString()},
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("zz66CC"), std::nullopt, QStringLiteral("FFzz66CC")},
        {QStringLiteral("12345"), std::nullopt, QStringLiteral("12345")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.value_or(QStringLiteral("<none>")).toStdString());
        SavingPlan p = depositRuleTestPlan(std::make_shared<RandomDepositRule>(1, 2));
        p.color = k.text;
        // This call also rewrites p.color to the widened text, so the stored text can only be
        // checked after it.
        const std::optional<QColor> c = p.getPlanColor();
        EXPECT_EQ(c ? std::optional<QRgb>(c->rgba()) : std::nullopt, k.rgba);
        EXPECT_EQ(p.color, k.stored);
    }
    SavingPlan p = depositRuleTestPlan(std::make_shared<RandomDepositRule>(1, 2));
    p.color = QStringLiteral("3366CC");
    p.getPlanColor();
    // The first call has kept the parsed colour, so a text assigned later is not parsed and the
    // old colour is returned.
    p.color = QStringLiteral("000000");
    EXPECT_EQ(p.getPlanColor()->rgba(), 0xFF3366CCu);
}

}  // namespace
