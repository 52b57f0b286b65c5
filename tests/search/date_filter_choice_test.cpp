// The date panel's working period: which chip a tap selects, what the
// custom range does to the other choices, and when Confirm shows, with the
// clock in January and in mid-year.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

#include "core/kv/kv.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "search/date_filter_choice.h"
#include "support/test_home.h"
#include "utils/clock.h"

namespace {

using Chip = DateFilterChoice::Chip;

// Drives a DateFilterChoice through fixed periods, picker results and custom days, then reads back
// its working filter, chip labels and Confirm state. selectedChips asks about ten chips and
// returns the selected ones as a set, so comparing that set also proves that none of the others
// stayed selected. Results depend on the current day, so a test calls today() before it creates
// the choice.
QSet<Chip> selectedChips(const DateFilterChoice& choice) {
    QSet<Chip> out;
    for (const Chip chip : {Chip::all, Chip::thisMonth, Chip::lastMonth, Chip::thisYear, Chip::lastYear,
                            Chip::this2Year, Chip::year, Chip::month, Chip::start, Chip::end}) {
        if (choice.selected(chip)) out.insert(chip);
    }
    return out;
}

class DateFilterChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(AppLocale(QStringLiteral("en"))); }
    // The fake clock is global, so it is removed here to keep a fixed day from reaching later
    // tests.
    void TearDown() override { zelto::clock::setForTests(nullptr); }
    static void today(int y, int m, int d) {
        // The wall time is read in the zone set by _tz, and 9:30 keeps the instant well away from
        // midnight, where a zone shift could change the day. The lambda copies ms because it is
        // called after this function has returned.
        const qint64 ms = QDateTime(QDate(y, m, d), QTime(9, 30)).toMSecsSinceEpoch();
        zelto::clock::setForTests([ms] { return ms; });
    }

    ScopedTimeZone _tz{"Europe/Berlin"};
};

// A month of -1 marks a filter for a whole year. Last month has to carry into the year: from 10
// January 2024 it gives 2023 and 12, while from 15 June 2024 it gives 2024 and 5.
TEST_F(DateFilterChoiceTest, FixedPeriodsSetTheirFilterAndSelectOnlyTheirChip) {
    struct Case {
        QDate today;
        Chip chip;
        qint64 year;
        qint64 month;
    } cases[] = {
        {QDate(2024, 1, 10), Chip::thisMonth, 2024, 1},
        {QDate(2024, 1, 10), Chip::lastMonth, 2023, 12},  // January: December of last year
        {QDate(2024, 1, 10), Chip::thisYear, 2024, -1},
        {QDate(2024, 1, 10), Chip::lastYear, 2023, -1},
        {QDate(2024, 6, 15), Chip::lastMonth, 2024, 5},
        {QDate(2024, 6, 15), Chip::lastYear, 2023, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.today.toString(Qt::ISODate).toStdString() << " chip " << int(c.chip));
        today(c.today.year(), c.today.month(), c.today.day());
        DateFilterChoice choice;
        // A new choice starts on the "all" chip, so the check after choosePeriod also shows that
        // this chip is released.
        EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::all});
        choice.choosePeriod(c.chip);
        EXPECT_EQ(choice.working().year, c.year);
        EXPECT_EQ(choice.working().month, c.month);
        EXPECT_EQ(selectedChips(choice), QSet<Chip>{c.chip});
        // The year and month chips keep their placeholders.
        EXPECT_EQ(choice.label(Chip::year), QStringLiteral("X Year"));
        EXPECT_EQ(choice.label(Chip::month), QStringLiteral("X-Year Y-Month"));
        EXPECT_FALSE(choice.showConfirm());
    }
}

TEST_F(DateFilterChoiceTest, PickedYearsAndMonthsSelectThePickerChips) {
    today(2024, 6, 15);
    DateFilterChoice choice;
    // With nothing picked yet, the pickers open on the current year and month; after a pick they
    // open on the picked value.
    EXPECT_EQ(choice.yearPickerStart().year, 2024);
    EXPECT_EQ(choice.monthPickerStart().month, 6);
    EXPECT_EQ(DateFilterChoice::kFirstYear, 1990);
    EXPECT_EQ(DateFilterChoice::lastPickerYear(), 2034);

    choice.applyPicked(DateFilter::newYearFilter(2021));
    EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::year});
    EXPECT_TRUE(choice.label(Chip::year).contains(QStringLiteral("2021")));
    EXPECT_EQ(choice.yearPickerStart().year, 2021);

    // Picking this year through the picker selects "Current year" instead.
    choice.applyPicked(DateFilter::newYearFilter(2024));
    EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::thisYear});

    choice.applyPicked(DateFilter::create(2022, 3));
    EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::month});
    EXPECT_EQ(choice.monthPickerStart().year, 2022);
    EXPECT_EQ(choice.monthPickerStart().month, 3);
}

// One choice is carried through all the steps, so each step also tests what is left over from the
// one before. Confirm shows only once both a start and an end day have been picked by hand; the
// two-year period has its own range but does not count.
TEST_F(DateFilterChoiceTest, TheCustomRangeAndTheTwoYearRange) {
    today(2024, 6, 15);
    DateFilterChoice choice;
    choice.choosePeriod(Chip::this2Year);
    EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::this2Year});
    // Its start and end are not the custom range's.
    EXPECT_EQ(choice.label(Chip::start), QStringLiteral("Start date"));
    EXPECT_EQ(choice.label(Chip::end), QStringLiteral("End date"));
    EXPECT_FALSE(choice.showConfirm());

    // An end day turns it into a range with an end only.
    choice.pickEndDay(QDate(2024, 3, 1));
    EXPECT_FALSE(choice.working().start.has_value());
    EXPECT_EQ(choice.working().end->date(), QDate(2024, 3, 1));
    EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::end});
    EXPECT_EQ(choice.label(Chip::start), QStringLiteral("Start date"));
    EXPECT_FALSE(choice.showConfirm());

    choice.pickStartDay(QDate(2024, 2, 1));
    EXPECT_EQ(selectedChips(choice), (QSet<Chip>{Chip::start, Chip::end}));
    EXPECT_TRUE(choice.showConfirm());
    EXPECT_EQ(choice.startPickerDay(), QDate(2024, 2, 1));
    // The end day is included in full: its last second is the start of 2 March minus one, that is
    // 1 March 23:59:59 local time.
    EXPECT_EQ(choice.working().getEndDayInSec(), QDate(2024, 3, 2).startOfDay().toSecsSinceEpoch() - 1);

    // A start day over a month filter drops the month.
    choice.choosePeriod(Chip::thisMonth);
    // The earlier custom end of 1 March must not come back: choosing the month replaced that
    // range, so the new start stands alone and Confirm is hidden again.
    choice.pickStartDay(QDate(2024, 6, 3));
    EXPECT_EQ(selectedChips(choice), QSet<Chip>{Chip::start});
    EXPECT_EQ(choice.working().year, -1);
    EXPECT_FALSE(choice.working().end.has_value());
    EXPECT_FALSE(choice.showConfirm());
    EXPECT_EQ(choice.endPickerDay(), QDate(2024, 6, 15));  // today without an end
}

}  // namespace
