// The period filter: kinds, bounds, key and value, makers, titles.
#include "bean/filter/date_filter.h"

#include <gtest/gtest.h>

#include "bean/book_config.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"
#include "utils/date_time_extension.h"

namespace {

// Seconds of a local wall-clock time in the zone TZ names.
qint64 localSec(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    // A QDateTime built without a time spec is local time, so the result depends on the zone in
    // force at the call: the same helper gives Shanghai seconds in most tests and Berlin seconds
    // where a test switches zones.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

QDateTime localMidnight(int y, int mo, int d) { return QDateTime(QDate(y, mo, d), QTime(0, 0)); }

// Pins the two things a period depends on besides its arguments: the local zone, from construction
// on, and the current time, once a test calls setToday. A test whose expected result depends on
// today has to call setToday before it asks the filter.
class DateFilterTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so the fixed clock of one test does not carry over into
    // the next.
    void TearDown() override { zelto::clock::setForTests(nullptr); }
    // Today at noon, local time.
    void setToday(int y, int mo, int d) {
        // The lambda holds its own copy of ms, since it is called after setToday has returned. The
        // clock therefore stands still, and two reads within a test agree to the millisecond.
        const qint64 ms = localSec(y, mo, d, 12) * 1000;
        zelto::clock::setForTests([ms] { return ms; });
    }
    // Shanghai has no clock changes in the years used here, so each day is exactly 86400 seconds
    // long; the uneven days have a test of their own.
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

TEST_F(DateFilterTest, KeysValuesAndBoundsOfEveryKind) {
    setToday(2024, 6, 10);
    DateFilter singleDay;
    // Any second of the day will do: 15:30 on 29 February has to come out as the bounds 00:00:00
    // and 23:59:59 of that day.
    singleDay.setSingleDayFilter(localSec(2024, 2, 29, 15, 30));
    DateFilter range;
    range.setTimeRangeFilter(localMidnight(2023, 12, 30), QDateTime(QDate(2024, 1, 2), QTime(18, 0)));
    struct Case {
        const char* name;
        DateFilter filter;
        const char* key;
        QString value;
        qint64 first;
        qint64 last;
    };
    // A month's value is year and month without padding ("2024,3"), a year's is the year alone,
    // and days and ranges share the key "date" with both bounds in seconds. Bounds are inclusive,
    // so a period ends on its last second and not on the next midnight. December must find its end
    // across the year change, and February 2024 must end on the 29th.
    const Case cases[] = {
        {"march", DateFilter::create(2024, 3), "month", "2024,3", localSec(2024, 3, 1), localSec(2024, 3, 31, 23, 59, 59)},
        {"december", DateFilter::create(2023, 12), "month", "2023,12", localSec(2023, 12, 1),
         localSec(2023, 12, 31, 23, 59, 59)},
        {"february of a leap year", DateFilter::create(2024, 2), "month", "2024,2", localSec(2024, 2, 1),
         localSec(2024, 2, 29, 23, 59, 59)},
        {"year", DateFilter::newYearFilter(2023), "year", "2023", localSec(2023, 1, 1), localSec(2023, 12, 31, 23, 59, 59)},
        {"single day", singleDay, "date",
         QString::number(localSec(2024, 2, 29)) + "," + QString::number(localSec(2024, 2, 29, 23, 59, 59)),
         localSec(2024, 2, 29), localSec(2024, 2, 29, 23, 59, 59)},
        {"range over the year end, end taken to its whole day", range, "date",
         QString::number(localSec(2023, 12, 30)) + "," + QString::number(localSec(2024, 1, 2, 23, 59, 59)),
         localSec(2023, 12, 30), localSec(2024, 1, 2, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as the expectations below are shared by all rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.getKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(c.filter.getValue(), c.value);
        EXPECT_EQ(c.filter.getStartDayInSec(), c.first);
        EXPECT_EQ(c.filter.getEndDayInSec(), c.last);
    }
}

TEST_F(DateFilterTest, NewFilterIsAllTime) {
    setToday(2024, 6, 10);
    const DateFilter all;
    EXPECT_TRUE(all.isAll());
    EXPECT_EQ(all.getKey(), QStringLiteral("date"));
    EXPECT_EQ(all.getValue(), QStringLiteral("-1"));
    EXPECT_EQ(all.getStartDayInSec(), 0);
    // The open end is ten times the present time in seconds, less one. With the clock at noon on
    // 10 June 2024 in Shanghai, 1717992000 s, that is 17179919999. The exact comparison works only
    // because the clock is frozen.
    EXPECT_EQ(all.getEndDayInSec(), zelto::clock::nowMs() * 10 / 1000 - 1);
    EXPECT_EQ(all.getTitle(), QStringLiteral("All"));
    EXPECT_EQ(all.getTitleForStat(), QStringLiteral("All"));
}

TEST_F(DateFilterTest, IncompleteRange) {
    setToday(2024, 6, 10);
    DateFilter half;
    // Sets the field directly, as setTimeRangeFilter takes both ends. With only a start the filter
    // no longer counts as all time, yet its value is still "-1", so the value alone cannot tell
    // the two states apart; isAll and the titles can.
    half.start = localMidnight(2024, 5, 1);
    EXPECT_FALSE(half.isAll());
    EXPECT_EQ(half.getKey(), QStringLiteral("date"));
    EXPECT_EQ(half.getValue(), QStringLiteral("-1"));
    EXPECT_EQ(half.getTitle(), QStringLiteral("ErrorDate"));
    EXPECT_EQ(half.getTitleForStat(), QStringLiteral("Statistical Reports"));

    DateFilter target = DateFilter::create(2023, 4);
    // Copying from an incomplete range is a no-op: the target stays April 2023 instead of becoming
    // half set.
    target.copy(half);
    EXPECT_EQ(target, DateFilter::create(2023, 4));
}

TEST_F(DateFilterTest, CopyTakesOverTheKind) {
    DateFilter range;
    range.setTimeRangeFilter(localMidnight(2024, 1, 5), localMidnight(2024, 1, 9));
    const DateFilter sources[] = {DateFilter::newYearFilter(2022), DateFilter::create(2021, 7), range, DateFilter()};
    for (const DateFilter& source : sources) {
        SCOPED_TRACE(source.getValue().toStdString());
        // The target starts as a month, so for the year, range and all-time sources nothing of
        // that month may survive the copy.
        DateFilter target = DateFilter::create(2020, 2);
        target.copy(source);
        EXPECT_EQ(target, source);
    }
}

// Bounds follow calendar days, so a day of 23 or 25 hours ends at its own
// last second, not an hour off.
TEST_F(DateFilterTest, BoundsOverDaylightSavingChanges) {
    // Replaces the fixture's zone for this test and must come before the first local time is
    // built. As a local variable it is destroyed before the fixture's own zone object, so the two
    // unwind in reverse order.
    ScopedTimeZone berlin("Europe/Berlin");
    DateFilter springDay;
    springDay.setTimeRangeFilter(localMidnight(2024, 3, 30), QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
    EXPECT_EQ(springDay.getEndDayInSec(), localSec(2024, 3, 31, 23, 59, 59));
    // Clocks go forward on 31 March 2024, so the two days last 24 + 23 = 47 hours, or 169200
    // seconds. The + 1 is there because the end bound is itself part of the period.
    EXPECT_EQ(springDay.getEndDayInSec() - springDay.getStartDayInSec() + 1, 24 * 3600 + 23 * 3600);

    DateFilter autumnDay;
    autumnDay.setSingleDayFilter(localSec(2024, 10, 27, 12));
    EXPECT_EQ(autumnDay.getStartDayInSec(), localSec(2024, 10, 27));
    EXPECT_EQ(autumnDay.getEndDayInSec(), localSec(2024, 10, 27, 23, 59, 59));
    // Clocks go back on 27 October 2024, which makes the day 25 hours, or 90000 seconds.
    EXPECT_EQ(autumnDay.getEndDayInSec() - autumnDay.getStartDayInSec() + 1, 25 * 3600);

    const DateFilter march = DateFilter::create(2024, 3);
    // The lost hour lies inside the month: 31 * 86400 - 3600 = 2674800 seconds.
    EXPECT_EQ(march.getEndDayInSec() - march.getStartDayInSec() + 1, 31 * 86400 - 3600);
}

TEST_F(DateFilterTest, Makers) {
    // The 31st of January is the awkward day for month arithmetic: the previous month lies in
    // another year.
    setToday(2024, 1, 31);
    EXPECT_EQ(DateFilter::newMonthFilter(), DateFilter::create(2024, 1));
    // A year of 0 means "now" for the whole filter, so the month 5 is dropped as well and the
    // result is January 2024, not May.
    EXPECT_EQ(DateFilter::newMonthFilter(5, 0), DateFilter::create(2024, 1));
    EXPECT_EQ(DateFilter::newMonthFilter(5, 2022), DateFilter::create(2022, 5));
    EXPECT_EQ(DateFilter::newLastMonthFilter(), DateFilter::create(2023, 12));
    // Without a month, create makes a year filter.
    EXPECT_TRUE(DateFilter::create(2023).isYearFilter());

    DateFilter range;
    range.setTimeRangeFilter(localMidnight(2024, 1, 5), localMidnight(2024, 1, 9));
    // The preceding period has the same kind as its argument, and January steps back to December
    // of the year before. Ranges and all time have no predecessor, hence nullopt.
    EXPECT_EQ(DateFilter::convertLastDateFilter(DateFilter::create(2024, 1)), DateFilter::create(2023, 12));
    EXPECT_EQ(DateFilter::convertLastDateFilter(DateFilter::create(2024, 7)), DateFilter::create(2024, 6));
    EXPECT_EQ(DateFilter::convertLastDateFilter(DateFilter::newYearFilter(2024)), DateFilter::newYearFilter(2023));
    EXPECT_EQ(DateFilter::convertLastDateFilter(range), std::nullopt);
    EXPECT_EQ(DateFilter::convertLastDateFilter(DateFilter()), std::nullopt);
}

TEST_F(DateFilterTest, TitlesAroundMonthAndYearEnds) {
    // The expected titles come from the same formatters, so the table checks which date a title
    // names and not how a date is written.
    const auto month = [](int y, int m) { return DateTimeExtension::formattedMonth(localMidnight(y, m, 1)); };
    const auto year = [](int y) { return DateTimeExtension::formattedYear(localMidnight(y, 1, 1)); };
    struct Case {
        int today[3];
        DateFilter filter;
        QString title;
    };
    // On 31 March "last month" must be February although it has no 31st day. The year counts too:
    // in January 2024, December 2023 is last month, but December 2024 gets its full name.
    const Case cases[] = {
        {{2024, 3, 31}, DateFilter::create(2024, 2), "Last month"},
        {{2024, 3, 1}, DateFilter::create(2024, 2), "Last month"},
        {{2024, 3, 31}, DateFilter::create(2024, 3), "Current month"},
        {{2024, 3, 31}, DateFilter::create(2023, 2), month(2023, 2)},
        {{2024, 1, 15}, DateFilter::create(2023, 12), "Last month"},
        {{2024, 1, 15}, DateFilter::create(2024, 12), month(2024, 12)},
        {{2024, 1, 15}, DateFilter::create(2023, 11), month(2023, 11)},
        {{2024, 1, 15}, DateFilter::newYearFilter(2024), "Current year"},
        {{2024, 1, 15}, DateFilter::newYearFilter(2023), "Last year"},
        {{2024, 12, 31}, DateFilter::newYearFilter(2022), year(2022)},
    };
    for (const Case& c : cases) {
        // Titles are relative to the clock at the moment of getTitle, so today has to be set for
        // each row first.
        setToday(c.today[0], c.today[1], c.today[2]);
        SCOPED_TRACE(c.filter.getValue().toStdString() + " on " + std::to_string(c.today[1]) + "/" +
                     std::to_string(c.today[2]));
        EXPECT_EQ(c.filter.getTitle(), c.title);
    }

    setToday(2024, 5, 1);
    DateFilter custom;
    custom.setTimeRangeFilter(localMidnight(2024, 4, 3), localMidnight(2024, 4, 9));
    EXPECT_EQ(custom.getTitle(), QStringLiteral("Custom Date"));
    // The statistics title spells out what getTitle only calls custom. For the current month and
    // year below it likewise gives the name instead of "Current month" or "Current year".
    EXPECT_EQ(custom.getTitleForStat(), DateTimeExtension::formattedDate(localMidnight(2024, 4, 3)) + " ~ " +
                                            DateTimeExtension::formattedDate(localMidnight(2024, 4, 9)));
    EXPECT_EQ(DateFilter::create(2024, 5).getTitleForStat(), month(2024, 5));
    EXPECT_EQ(DateFilter::newYearFilter(2024).getTitleForStat(), year(2024));
}

TEST_F(DateFilterTest, LastTwoYears) {
    setToday(2024, 8, 20);
    DateFilter filter = DateFilter::create(2024, 8);
    // Changes the filter in place, from August 2024 to the range 1 January 2023 to 31 December
    // 2024: the whole of last year and this year, including the months still to come.
    filter.convertThis2Year();
    EXPECT_TRUE(filter.isThis2Year());
    EXPECT_EQ(filter.getStartDayInSec(), localSec(2023, 1, 1));
    EXPECT_EQ(filter.getEndDayInSec(), localSec(2024, 12, 31, 23, 59, 59));
    EXPECT_EQ(filter.getTitle(), DateTimeExtension::formattedYear(localMidnight(2023, 1, 1)) + " ~ " +
                                     DateTimeExtension::formattedYear(localMidnight(2024, 1, 1)));
    // The flag selects a compact form with bare years and no spaces around the tilde; the
    // statistics title has the spaces.
    EXPECT_EQ(filter.getTitle(true), QStringLiteral("2023~2024"));
    EXPECT_EQ(filter.getTitleForStat(), QStringLiteral("2023 ~ 2024"));

    setToday(2025, 1, 2);  // a year on, the same range is a custom one
    // The answer is worked out against the clock on each call and not remembered from the
    // conversion: in 2025 the pair would be 2024 and 2025.
    EXPECT_FALSE(filter.isThis2Year());
    EXPECT_EQ(filter.getTitle(), QStringLiteral("Custom Date"));
}

TEST_F(DateFilterTest, CountsForAverages) {
    setToday(2024, 3, 17);
    // The current month counts only the days up to and including today, 17 here, so an average is
    // not thinned by days to come. Past months count in full, 29 days for February 2024.
    EXPECT_EQ(DateFilter::create(2024, 3).getDayCountOfMonthFilter(), 17);
    EXPECT_EQ(DateFilter::create(2024, 2).getDayCountOfMonthFilter(), 29);
    EXPECT_EQ(DateFilter::create(2023, 2).getDayCountOfMonthFilter(), 28);
    // Same rule by months: in March the current year has 3, a past year 12.
    EXPECT_EQ(DateFilter::newYearFilter(2024).getMonthCountOfYearFilter(), 3);
    EXPECT_EQ(DateFilter::newYearFilter(2023).getMonthCountOfYearFilter(), 12);
}

TEST_F(DateFilterTest, BookPeriodOfAFilter) {
    BookConfig fifth;
    // With "m5" a book month starts on the 5th, so March 2024 runs from 5 March to the last second
    // of 4 April. Without a configuration the calendar month is used.
    fifth.setRangeValue(QStringLiteral("m5"));
    const DateFilter march = DateFilter::create(2024, 3);
    EXPECT_EQ(BookConfig::getTimeRangeByDateFilter(march, &fifth),
              (QList<qint64>{localSec(2024, 3, 5), localSec(2024, 4, 4, 23, 59, 59)}));
    EXPECT_EQ(BookConfig::getTimeRangeByDateFilter(march, nullptr),
              (QList<qint64>{localSec(2024, 3, 1), localSec(2024, 3, 31, 23, 59, 59)}));
    // Years and ranges keep their own bounds whatever the book month.
    EXPECT_EQ(BookConfig::getTimeRangeByDateFilter(DateFilter::newYearFilter(2023), &fifth),
              (QList<qint64>{localSec(2023, 1, 1), localSec(2023, 12, 31, 23, 59, 59)}));
}

}  // namespace
