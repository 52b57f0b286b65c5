/*
 * Checks the rules for stepping a statistics period back and forward, and where the period picker
 * starts. Only filters for a whole year or a whole month can step; all time and day ranges give no
 * result. A latest date, when one is given, stops steps beyond its own month or year. The clock is
 * fixed at 15 June 2025, because the picker falls back to the current month.
 */
#include "stat/date_filter_step.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "utils/clock.h"

namespace {

class DateFilterStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        const qint64 now = QDateTime(QDate(2025, 6, 15), QTime(10, 0)).toMSecsSinceEpoch();
        zelto::clock::setForTests([now] { return now; });
    }
    // The clock source is global, so an empty function is set to remove the fixed time for later
    // tests.
    void TearDown() override { zelto::clock::setForTests({}); }

    // Both ends are the starts of their days. The result is a day range even where it covers a
    // whole month.
    static DateFilter range(QDate start, QDate end) {
        DateFilter filter;
        filter.setTimeRangeFilter(start.startOfDay(), end.startOfDay());
        return filter;
    }
};

TEST_F(DateFilterStepTest, StepsYearsAndMonthsWithinTheLatestDate) {
    const std::optional<QDateTime> today = QDateTime(QDate(2025, 6, 15), QTime(10, 0));
    // An expected value of nullopt means that the step is refused. The limit works on whole
    // periods: with 15 June 2025 as the latest date, May may go on to June although June is not
    // over, while June may not go on to July.
    const struct {
        const char* name;
        DateFilter filter;
        bool previous;
        std::optional<QDateTime> maxDate;
        std::optional<DateFilter> expected;
    } cases[] = {
        {"January back to December", DateFilter::create(2024, 1), true, std::nullopt, DateFilter::create(2023, 12)},
        {"December on to January", DateFilter::create(2024, 12), false, std::nullopt, DateFilter::create(2025, 1)},
        {"a month forward", DateFilter::create(2024, 5), false, std::nullopt, DateFilter::create(2024, 6)},
        {"a year back", DateFilter::newYearFilter(2024), true, std::nullopt, DateFilter::newYearFilter(2023)},
        {"a year on", DateFilter::newYearFilter(2024), false, std::nullopt, DateFilter::newYearFilter(2025)},
        {"not below year 0", DateFilter::newYearFilter(0), true, std::nullopt, std::nullopt},
        {"the current month stops at today", DateFilter::create(2025, 6), false, today, std::nullopt},
        {"the month before today's may go on", DateFilter::create(2025, 5), false, today, DateFilter::create(2025, 6)},
        {"back from the current month", DateFilter::create(2025, 6), true, today, DateFilter::create(2025, 5)},
        {"the current year stops at today", DateFilter::newYearFilter(2025), false, today, std::nullopt},
        {"last year may go on", DateFilter::newYearFilter(2024), false, today, DateFilter::newYearFilter(2025)},
        {"all time has no step", DateFilter(), false, std::nullopt, std::nullopt},
        {"a day range has no step", range(QDate(2025, 3, 1), QDate(2025, 3, 15)), true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy to compare with afterwards, since step must return a new filter and leave the one
        // it was given as it is.
        const DateFilter before = c.filter;
        EXPECT_EQ(date_filter_step::step(c.filter, c.previous, c.maxDate), c.expected);
        EXPECT_EQ(c.filter, before);
    }
}

TEST_F(DateFilterStepTest, OnlyYearAndMonthFiltersStep) {
    EXPECT_TRUE(date_filter_step::supportsQuickSwitch(DateFilter::create(2024, 3)));
    EXPECT_TRUE(date_filter_step::supportsQuickSwitch(DateFilter::newYearFilter(2024)));
    EXPECT_FALSE(date_filter_step::supportsQuickSwitch(DateFilter()));
    EXPECT_FALSE(date_filter_step::supportsQuickSwitch(range(QDate(2025, 3, 1), QDate(2025, 3, 15))));
}

TEST_F(DateFilterStepTest, PickerStartsOnThePeriodOrTheCurrentMonth) {
    EXPECT_EQ(date_filter_step::pickerStart(DateFilter::create(2023, 4)), DateFilter::create(2023, 4));
    EXPECT_EQ(date_filter_step::pickerStart(DateFilter::newYearFilter(2022)), DateFilter::newYearFilter(2022));
    // Periods the picker cannot show, all time and a day range, start on the month of the fixed
    // clock. The range lies in March, so June shows that its own dates are not used.
    EXPECT_EQ(date_filter_step::pickerStart(DateFilter()), DateFilter::create(2025, 6));
    EXPECT_EQ(date_filter_step::pickerStart(range(QDate(2025, 3, 1), QDate(2025, 3, 15))), DateFilter::create(2025, 6));

    EXPECT_EQ(date_filter_step::pickerMaxYear(QDateTime(QDate(2025, 6, 15), QTime(10, 0))), 2025);
    // Without a latest date there is no upper year.
    EXPECT_EQ(date_filter_step::pickerMaxYear(std::nullopt), std::nullopt);

    EXPECT_EQ(date_filter_step::fromPicked(DateFilter::create(2021, 7)), DateFilter::create(2021, 7));
    EXPECT_EQ(date_filter_step::fromPicked(DateFilter::newYearFilter(2021)), DateFilter::newYearFilter(2021));
}

}  // namespace
