#include "utils/date_utils.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <qcoro/qcorotask.h>

#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "support/test_home.h"
#include "utils/clock.h"
#include "utils/dialog_host.h"

namespace {

using namespace date_utils;

// Local seconds of a wall-clock time in the zone that TZ names.
qint64 at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

class ScopedClock {
public:
    explicit ScopedClock(qint64 seconds) { set(seconds); }
    ~ScopedClock() { zelto::clock::setForTests(nullptr); }
    void set(qint64 seconds) {
        zelto::clock::setForTests([ms = seconds * 1000] { return ms; });
    }
};

class DateUtilsTest : public ::testing::Test {
protected:
    ScopedTimeZone _zone{"Asia/Shanghai"};
};

TEST_F(DateUtilsTest, TextForms) {
    const QDateTime march5(QDate(2024, 3, 5), QTime(9, 7, 3));
    const std::pair<QString, const char*> cases[] = {
        {time2DateTime(0), "1970-01-01 08:00:00"},
        {time2DateTimeNoSecond(0), "1970-01-01 08:00"},
        {time2ShortDate(0), "01-01"},
        {time2Date(0, QStringLiteral("/")), "1970/01/01"},
        {time2Date(0), "1970-01-01"},
        {time2Date(-1), "1970-01-01"},
        {time2DateTime(at(2024, 12, 31, 23, 59, 59)), "2024-12-31 23:59:59"},
        {format2Date(march5, std::nullopt), "2024-03-05"},
        {format2Date(march5), "2024-03-05"},
        {format2Date(march5, QString()), "20240305"},
        {date2Short(march5), "03-05"},
        {format2Time(march5), "09:07"},
        {format2Date(QDateTime(QDate(987, 1, 2), QTime(0, 0))), "0987-01-02"},
        {twoDigits(7), "07"},
        {twoDigits(123), "123"},
        {fourDigits(987), "0987"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, QString::fromLatin1(expected));
}

TEST_F(DateUtilsTest, DayBounds) {
    const qint64 noon = at(2024, 2, 29, 12, 30, 15);
    EXPECT_EQ(getStartOfDay(noon), at(2024, 2, 29));
    EXPECT_EQ(getEndOfDay(noon), at(2024, 2, 29, 23, 59, 59));
    EXPECT_EQ(getEndOfDay(noon) - getStartOfDay(noon), 86399);
    // The local day, not the UTC one: 01:00 in Shanghai is still the previous day in UTC.
    EXPECT_EQ(time2DateTime(getStartOfDay(at(2024, 3, 1, 1, 0))), QStringLiteral("2024-03-01 00:00:00"));
}

TEST(DateUtilsDstTest, DayBoundsOnAShortDay) {
    ScopedTimeZone zone("Europe/Berlin");
    const qint64 t = at(2024, 3, 31, 12);  // clocks go forward at 02:00
    EXPECT_EQ(time2DateTime(getStartOfDay(t)), QStringLiteral("2024-03-31 00:00:00"));
    EXPECT_EQ(time2DateTime(getEndOfDay(t)), QStringLiteral("2024-03-31 23:59:59"));
    EXPECT_EQ(getEndOfDay(t) - getStartOfDay(t), 86399 - 3600);
}

// localDateOf gives Qt's local date in zones with daylight saving, a day
// skipped whole, a change at midnight and odd offsets, before 1970, at the
// edges of the 32-bit range and after it, and follows a change of zone.
TEST(DateUtilsLocalDateTest, MatchesQtsLocalDate) {
    const char* zones[] = {"Asia/Shanghai", "Europe/Berlin", "America/Sao_Paulo", "Pacific/Apia",
                           "Asia/Kathmandu", "Australia/Lord_Howe", "UTC"};
    const qint64 fixed[] = {0,          -1,         1,          -86400 * 365LL * 40, 0x7fffffffLL - 1,
                            0x7fffffff, 0x80000000, 4102444800, 1325239200,          1325282400};
    for (const char* name : zones) {
        SCOPED_TRACE(name);
        ScopedTimeZone zone(name);
        for (const qint64 t : fixed) {
            EXPECT_EQ(localDateOf(t), QDateTime::fromSecsSinceEpoch(t).date()) << t;
        }
        // Two years of odd steps cross every change of the zone's offset in
        // them, from both sides.
        for (qint64 t = 1293840000; t < 1356998400; t += 7919) {
            ASSERT_EQ(localDateOf(t), QDateTime::fromSecsSinceEpoch(t).date()) << t;
        }
    }
}

// localDayOf gives the day Qt gives, from its start of day to the next one's,
// for days of 23 and 25 hours, days whose midnight is skipped (Sao Paulo,
// Beirut), a day skipped whole (Apia), half-hour changes, and times outside
// the 32-bit range. (Where a midnight is shown twice, as in Havana, Qt's own
// pick between the two follows the conversions made before it.)
TEST(DateUtilsLocalDateTest, DayRangeMatchesQtsStartOfDay) {
    const char* zones[] = {"Asia/Shanghai", "Europe/Berlin", "America/Sao_Paulo", "Asia/Beirut",
                           "Pacific/Apia",  "Australia/Lord_Howe", "UTC"};
    const auto qtDay = [](qint64 t) {
        const QDate day = QDateTime::fromSecsSinceEpoch(t).date();
        return std::pair{day.startOfDay().toSecsSinceEpoch(), day.addDays(1).startOfDay().toSecsSinceEpoch()};
    };
    const qint64 fixed[] = {0, 1, 86400, 0x7fffffffLL - 86400, 0x7fffffff, 0x80000000, -86400 * 3};
    for (const char* name : zones) {
        SCOPED_TRACE(name);
        ScopedTimeZone zone(name);
        for (const qint64 t : fixed) {
            const LocalRange day = localDayOf(t);
            EXPECT_EQ(std::pair(day.start, day.end), qtDay(t)) << t;
        }
        for (qint64 t = 1293840000; t < 1356998400; t += 7919) {
            const LocalRange day = localDayOf(t);
            ASSERT_EQ(std::pair(day.start, day.end), qtDay(t)) << t;
        }
    }
}

TEST_F(DateUtilsTest, LastDateOfMonth) {
    const struct {
        int year, month, last;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2000, 2, 29}, {1900, 2, 28}, {2024, 4, 30}, {2024, 12, 31}, {2025, 1, 31}};
    for (const auto& c : cases) EXPECT_EQ(getLastDateOfMonth(c.year, c.month), c.last) << c.year << "-" << c.month;
}

TEST_F(DateUtilsTest, IsInMonth) {
    const struct {
        int year, month;
        qint64 time;
        int expected;
    } cases[] = {
        {2024, 2, at(2024, 2, 29, 23, 59, 59), 0},
        {2024, 2, at(2024, 3, 1), 1},
        {2024, 2, at(2024, 1, 31, 23, 59, 59), -1},
        {2024, 2, at(2024, 2, 1), 0},
        {2023, 2, at(2023, 2, 28, 23, 59, 59), 0},
        {2023, 2, at(2023, 3, 1), 1},
        {2024, 12, at(2024, 12, 31, 23, 59, 59), 0},
        {2024, 12, at(2025, 1, 1), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(isInMonth(c.year, c.month, c.time), c.expected) << time2DateTime(c.time).toStdString();
}

TEST_F(DateUtilsTest, MonthAndQuarterSteps) {
    const struct {
        QDateTime result;
        QDate expected;
    } cases[] = {
        {addOneMonth(2024, 1, 31), QDate(2024, 2, 29)},
        {addOneMonth(2023, 1, 31), QDate(2023, 2, 28)},
        {addOneMonth(2024, 2, 29), QDate(2024, 3, 29)},  // a series from the 31st stays on the shorter day
        {addOneMonth(2024, 3, 31), QDate(2024, 4, 30)},
        {addOneMonth(2024, 12, 15), QDate(2025, 1, 15)},
        {addOneQuarter(2024, 11, 30), QDate(2025, 2, 28)},
        {addOneQuarter(2024, 10, 31), QDate(2025, 1, 31)},
        {addOneQuarter(2023, 11, 29), QDate(2024, 2, 29)},
        {addOneQuarter(2024, 9, 30), QDate(2024, 12, 30)},
        {addOneQuarter(2024, 1, 31), QDate(2024, 4, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.date(), c.expected);
        EXPECT_EQ(c.result.time(), QTime(0, 0));
    }
}

TEST_F(DateUtilsTest, StartAndEndOfWeek) {
    ScopedClock clock(at(2024, 3, 13, 10, 15));  // a Wednesday
    const struct {
        int weekStart;
        QDateTime expected;
    } cases[] = {
        {1, QDateTime(QDate(2024, 3, 11), QTime(10, 15))},
        {3, QDateTime(QDate(2024, 3, 13), QTime(10, 15))},  // the start day itself: now
        {6, QDateTime(QDate(2024, 3, 9), QTime(10, 15))},
        {7, QDateTime(QDate(2024, 3, 10), QTime(10, 15))},
        {0, QDateTime(QDate(2024, 3, 13), QTime(10, 15))},  // out of range: now, no endless search
        {8, QDateTime(QDate(2024, 3, 13), QTime(10, 15))},
    };
    for (const auto& c : cases) EXPECT_EQ(getStartOfWeek(c.weekStart), c.expected) << c.weekStart;

    const QDateTime monday = getStartOfWeek(1);
    EXPECT_EQ(getEndOfWeek(monday), QDateTime(QDate(2024, 3, 17), QTime(10, 15)));
    // The weekly entry's week: Monday 00:00:00 to Sunday 23:59:59.
    EXPECT_EQ(getStartOfDay(toTime(monday)), at(2024, 3, 11));
    EXPECT_EQ(getEndOfDay(toTime(getEndOfWeek(monday))), at(2024, 3, 17, 23, 59, 59));

    clock.set(at(2024, 3, 10, 8));  // a Sunday
    EXPECT_EQ(getStartOfWeek(7), QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    EXPECT_EQ(getStartOfWeek(1), QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
}

TEST_F(DateUtilsTest, SameYearMonthDay) {
    // 23:30 and 00:30 in Shanghai are the same UTC day but two local days.
    const qint64 late = at(2024, 12, 31, 23, 30);
    const qint64 early = at(2025, 1, 1, 0, 30);
    EXPECT_FALSE(isSameDay(late, early));
    EXPECT_FALSE(isSameMonth(late, early));
    EXPECT_FALSE(isSameYear(late, early));
    EXPECT_TRUE(isSameDay(at(2024, 5, 6, 0, 0), at(2024, 5, 6, 23, 59, 59)));
    EXPECT_TRUE(isSameMonth(at(2024, 5, 1), at(2024, 5, 31, 23)));
    EXPECT_FALSE(isSameMonth(at(2023, 5, 1), at(2024, 5, 1)));
    EXPECT_TRUE(isSameYear(at(2024, 1, 1), at(2024, 12, 31, 23, 59, 59)));
    EXPECT_TRUE(isSameDay2(QDateTime(QDate(2024, 5, 6), QTime(1, 0)), QDateTime(QDate(2024, 5, 6), QTime(22, 0))));
    EXPECT_FALSE(isSameDay2(QDateTime(QDate(2024, 5, 6), QTime(1, 0)), QDateTime(QDate(2024, 5, 7), QTime(1, 0))));
}

TEST_F(DateUtilsTest, TodayYesterdayAndTheDayBefore) {
    ScopedClock clock(at(2024, 3, 1, 0, 10));
    const struct {
        qint64 time;
        bool today, yesterday, dayBefore;
    } cases[] = {
        {at(2024, 3, 1, 0, 0), true, false, false},
        {at(2024, 3, 1, 23, 59, 59), true, false, false},
        {at(2024, 2, 29, 0, 0), false, true, false},
        {at(2024, 2, 29, 23, 59, 59), false, true, false},
        {at(2024, 2, 28, 12, 0), false, false, true},
        {at(2024, 2, 27, 23, 59, 59), false, false, false},
    };
    for (const auto& c : cases) {
        const std::string label = time2DateTime(c.time).toStdString();
        EXPECT_EQ(isToday(c.time), c.today) << label;
        EXPECT_EQ(isYesterday(c.time), c.yesterday) << label;
        EXPECT_EQ(isTheDayBeforeYesterday(c.time), c.dayBefore) << label;
    }
}

TEST(DateUtilsDstTest, YesterdayAfterAShortDay) {
    ScopedTimeZone zone("Europe/Berlin");
    // 31 March 2024 has 23 hours; 24 hours before 00:30 on 1 April is still 30 March.
    ScopedClock clock(at(2024, 4, 1, 0, 30));
    EXPECT_TRUE(isYesterday(at(2024, 3, 31, 12)));
    EXPECT_TRUE(isYesterday(at(2024, 3, 31, 0, 10)));
    EXPECT_FALSE(isYesterday(at(2024, 3, 30, 23, 45)));
    EXPECT_TRUE(isTheDayBeforeYesterday(at(2024, 3, 30, 23, 45)));
}

TEST_F(DateUtilsTest, WeekdayNamesMondayFirstInTheLanguageShown) {
    S::load(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(getWeeks(), (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    // A language chosen later gets its own names, and the first one's come back.
    S::load(AppLocale(QStringLiteral("zh"), QStringLiteral("CN")));
    const QStringList chinese = getWeeks();
    EXPECT_EQ(chinese.size(), 7);
    EXPECT_EQ(chinese.first(), S::current().week_monday());
    EXPECT_EQ(chinese.last(), S::current().week_sunday());
    EXPECT_NE(chinese.first(), QStringLiteral("Mon"));
    S::load(AppLocale(QStringLiteral("en")));
    EXPECT_EQ(getWeeks().first(), QStringLiteral("Mon"));
}

class FakeDateHost final : public DialogHost {
public:
    FakeDateHost() { DialogHost::install(this); }
    ~FakeDateHost() override { DialogHost::install(nullptr); }

    QCoro::Task<DialogOutcome> showConfirmDialog(ConfirmDialogRequest) override { co_return DialogOutcome::Dismissed; }
    QCoro::Task<std::optional<QDateTime>> showDatePickerDialog(DatePickerRequest request) override {
        requests.append(request);
        co_return answer;
    }

    QList<DatePickerRequest> requests;
    std::optional<QDateTime> answer;
};

TEST_F(DateUtilsTest, DatePickerDialogCallsBackOnlyOnConfirm) {
    ScopedClock clock(at(2024, 3, 13, 10, 15));
    FakeDateHost host;
    QList<QDateTime> picked;
    auto record = [&](const QDateTime& d) { picked.append(d); };

    const QDateTime chosen(QDate(2024, 5, 1), QTime(0, 0));
    host.answer = chosen;
    QCoro::waitFor(showCupertinoDatePicker(QDateTime(QDate(2024, 4, 1), QTime(9, 0)), record));
    ASSERT_EQ(host.requests.size(), 1);
    EXPECT_EQ(host.requests[0].initialDate, QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
    EXPECT_EQ(host.requests[0].cancelText, QStringLiteral("Cancel"));
    EXPECT_EQ(host.requests[0].confirmText, QStringLiteral("Confirm"));
    EXPECT_TRUE(host.requests[0].barrierDismissible);
    EXPECT_EQ(picked, QList<QDateTime>{chosen});

    // No date given: the dialog starts at now; closed without confirming: no call.
    host.answer.reset();
    QCoro::waitFor(showCupertinoDatePicker(std::nullopt, record));
    ASSERT_EQ(host.requests.size(), 2);
    EXPECT_EQ(host.requests[1].initialDate, QDateTime(QDate(2024, 3, 13), QTime(10, 15)));
    EXPECT_EQ(picked.size(), 1);
}

}  // namespace
