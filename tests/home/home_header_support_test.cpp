// The home header's texts and covers, the period titles and steps of the
// month bar, the sync invitation's text, and the shapes and values of the
// calendar cards.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "home/calendar_dashboard_support.h"
#include "home/home_header_support.h"
#include "core/kv/kv.h"
#include "core/snyc/sync_state.h"
#include "generated/intl/messages_all.h"
#include "generated/l10n/s.h"
#include "support/bill_fixtures.h"
#include "support/test_home.h"
#include "utils/money_test_support.h"
#include "utils/zt_money_formatter.h"

namespace {

// Fixes everything the expected texts depend on: English messages, a point for decimals, a comma
// for thousands, a new preference store and the Shanghai zone. The tests can then compare whole
// strings.
class HomeHeaderSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        zelto::intl::resetForTests();
        S::load(AppLocale(QStringLiteral("en")));
        ZTMoneyFormatter::setForTests(QStringLiteral("."), QStringLiteral(","));
        // The store is reset before it is initialised, so it does not carry over values of a
        // former test. The temporary home is a member and so already exists at this point.
        KV::resetForTests();
        KV::init();
    }
    void TearDown() override {
        ZTMoneyFormatter::setForTests(QString(), QString());
        KV::resetForTests();
    }

    // Fills the list through refresh, as the same filter has to reach both the list and the sums
    // built from the bills. The caller must hold the returned pointer for as long as it uses the
    // raw one taken from it.
    static std::shared_ptr<HomePageDataList> listOf(const DateFilter& filter, const QList<Bill>& bills) {
        auto list = std::make_shared<HomePageDataList>(filter);
        list->refresh(bills, filter);
        return list;
    }

    // Bill times and day ranges are given as local times, so the zone decides which day and month
    // they fall in.
    ScopedTimeZone zone{"Asia/Shanghai"};
    TestHome home;
};

TEST_F(HomeHeaderSupportTest, HeaderTextsFollowThePeriodKindAndTheSums) {
    using fixtures::bill;
    using fixtures::localTime;
    struct Case {
        const char* name;
        DateFilter filter;
        QList<Bill> bills;
        QString label, value, line;
    };
    // The fixture takes the id, the type, the amount and the time, with type 1 for income and 0
    // for spending. The balance is income less spending: 5000 - 3200.5 gives 1799.50, and 10 -
    // 25.4 gives -15.40. The period's kind chooses the three labels.
    const QList<Case> cases{
        {"year", DateFilter::create(2024),
         {bill(1, 1, 5000, localTime(2024, 3, 1)), bill(2, 0, 3200.5, localTime(2024, 7, 9))},
         S::current().annual_balance(), "1799.50", S::current().annual_income() + ": 5000.00  "
                                                        + S::current().annual_spend() + ": 3200.50"},
        {"month, negative balance", DateFilter::create(2024, 12),
         {bill(1, 1, 10, localTime(2024, 12, 1)), bill(2, 0, 25.4, localTime(2024, 12, 2))},
         S::current().month_balance(), "-15.40",
         S::current().month_income() + ": 10.00  " + S::current().month_spend() + ": 25.40"},
        {"all time, no bills", DateFilter(), {}, S::current().all_default_balance(), "0.00",
         S::current().all_default_income() + ": 0.00  " + S::current().all_default_spend() + ": 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = listOf(c.filter, c.bills);
        const MainHeaderTexts texts = home_header::headerTexts(list.get(), QString());
        EXPECT_EQ(texts.balanceLabel, c.label);
        EXPECT_EQ(texts.balanceValue, c.value);
        EXPECT_EQ(texts.incomeSpendLine, c.line);
        // The accessible name repeats the label, the value and the line in reading order, so a
        // change to one of these texts changes it too.
        EXPECT_EQ(texts.accessibleName, "Home Statistics: " + c.label + " " + c.value + " " + c.line);
    }
    // A range of days counts as all time; a missing list as nothing at all.
    DateFilter range;
    range.setTimeRangeFilter(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 9), QTime(0, 0)));
    // The temporary list lives until the call has returned, and the texts are copies, so the raw
    // pointer is not used after it.
    EXPECT_EQ(home_header::headerTexts(listOf(range, {}).get(), QString()).balanceLabel,
              S::current().all_default_balance());
    const MainHeaderTexts none = home_header::headerTexts(nullptr, QStringLiteral("$"));
    EXPECT_EQ(none.balanceValue, "$0.00");
    // The currency sign follows the minus.
    const auto negative = listOf(DateFilter::create(2024, 12), {bill(3, 0, 8, localTime(2024, 12, 3))});
    // Spending of 8 without income gives a balance of -8. The sign goes between the minus and the
    // digits, giving -$8.00 and not $-8.00.
    EXPECT_EQ(home_header::headerTexts(negative.get(), QStringLiteral("$")).balanceValue, "-$8.00");
}

TEST_F(HomeHeaderSupportTest, CoverRules) {
    Book book(7, QStringLiteral("u1"));
    book.cover = QStringLiteral("https://img.example/c.jpg");
    Book plain(8, QStringLiteral("u1"));
    // A cover of dashes is a value of its own: it means no picture, unlike an empty cover, which
    // falls back to the default picture.
    plain.cover = QStringLiteral("--");
    Book bare(9, QStringLiteral("u1"));
    bare.cover = QString();
    struct Case {
        const char* name;
        bool loggedIn;
        std::optional<QString> chosen;
        std::optional<Book> book;
        QString cover;
        bool picture;
    };
    // The rules apply in this order: a logged-out user gets the default picture, then the owner's
    // choice counts, then the book's cover, and an empty book cover gives the default again. The
    // first row sets a choice and a plain book as well, to show that neither is looked at.
    const QList<Case> cases{
        {"logged out: the default picture whatever the book", false, QStringLiteral("-"), plain, Book::DEFAULT_COVER(), true},
        {"the book's own cover", true, std::nullopt, book, *book.cover, true},
        {"the owner's choice wins", true, QStringLiteral("-"), book, "-", false},
        {"a plain book cover", true, std::nullopt, plain, "--", false},
        {"an empty cover is the default picture", true, std::nullopt, bare, Book::DEFAULT_COVER(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cover = home_header::headerCover(c.loggedIn, c.chosen, c.book);
        EXPECT_EQ(cover, c.cover);
        EXPECT_EQ(home_header::coverHasPicture(cover), c.picture);
    }
    EXPECT_FALSE(home_header::coverHasPicture(QString()));

    Book named(1, QStringLiteral("u1"));
    named.name = QStringLiteral("Travel");
    EXPECT_EQ(home_header::bookTitle(named), "Travel");
    named.name = QString();
    EXPECT_EQ(home_header::bookTitle(named), S::current().book_default_name());
    // No book at all and a book without a name are different cases: the first gives this fixed
    // text, the second the translated default name.
    EXPECT_EQ(home_header::bookTitle(std::nullopt), "Initial Book");

    // The payload has to hold a Book, and its id has to match. The number 7 alone is refused
    // further down although it equals the id asked for.
    EXPECT_TRUE(home_header::isBookPayload(QVariant::fromValue(book), 7));
    EXPECT_FALSE(home_header::isBookPayload(QVariant::fromValue(book), 8));
    EXPECT_FALSE(home_header::isBookPayload(QVariant(7), 7));
    EXPECT_FALSE(home_header::isBookPayload(QVariant(), 7));
}

TEST_F(HomeHeaderSupportTest, PeriodTitlesAndSteps) {
    // The locale is passed in, so the order of month and year does not depend on the machine:
    // March 2025 is 3/2025 here and 2025/3 for China.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    DateFilter range;
    range.setTimeRangeFilter(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 9), QTime(0, 0)));
    EXPECT_EQ(home_header::periodTitle(DateFilter(), en), "All");
    EXPECT_EQ(home_header::periodTitle(DateFilter::create(2024), en), "2024");
    EXPECT_EQ(home_header::periodTitle(DateFilter::create(2025, 3), en), "3/2025");
    EXPECT_EQ(home_header::periodTitle(range, en), "--");
    EXPECT_EQ(home_header::periodTitle(DateFilter::create(2025, 3), QLocale(QLocale::Chinese, QLocale::China)),
              QString::fromUtf8("2025/3"));

    // Today is passed in as well, and it matters only where the period is neither a month nor a
    // year.
    const QDate today(2025, 3, 15);
    struct Step {
        DateFilter from;
        int direction;
        DateFilter to;
    };
    // A month steps by one month and carries into the next or previous year, and a year steps by
    // one year, whatever today is. All time and a day range have no neighbour of their own, so
    // they step from the current month: from March 2025 to April or February.
    const QList<Step> steps{
        {DateFilter::create(2024, 12), 1, DateFilter::create(2025, 1)},
        {DateFilter::create(2025, 1), -1, DateFilter::create(2024, 12)},
        {DateFilter::create(2025, 6), 1, DateFilter::create(2025, 7)},
        {DateFilter::create(2024), 1, DateFilter::create(2025)},
        {DateFilter::create(2024), -1, DateFilter::create(2023)},
        {DateFilter(), 1, DateFilter::create(2025, 4)},
        {DateFilter(), -1, DateFilter::create(2025, 2)},
        {range, 1, DateFilter::create(2025, 4)},
    };
    for (const Step& s : steps) {
        // The trace names the start and the direction, since a failing row could not be told from
        // the others by its line.
        SCOPED_TRACE(s.from.getValue().toStdString() + " by " + std::to_string(s.direction));
        EXPECT_EQ(home_header::stepPeriod(s.from, s.direction, today), s.to);
    }
    // From all time in January the month before is December of last year.
    EXPECT_EQ(home_header::stepPeriod(DateFilter(), -1, QDate(2025, 1, 20)), DateFilter::create(2024, 12));
}

// The first argument holds whether a sync runs and a count; the count is shown in brackets only
// when it is above 0. A second argument other than 0 means no text at all, even while a sync is
// running.
TEST_F(HomeHeaderSupportTest, SyncEntryTexts) {
    const QString syncing = S::current().sync_ing();
    EXPECT_EQ(home_header::syncEntryText({false, 0}, 0), QString::fromUtf8("Tap to start syncing"));
    EXPECT_EQ(home_header::syncEntryText({true, 0}, 0), syncing + "...");
    EXPECT_EQ(home_header::syncEntryText({true, 1}, 0), syncing + "(1)...");
    EXPECT_EQ(home_header::syncEntryText({true, 240}, 0), syncing + "(240)...");
    EXPECT_EQ(home_header::syncEntryText({true, 240}, 1700000000), std::nullopt);
    // Any value above 0 hides the text, so the smallest one is tested too.
    EXPECT_EQ(home_header::syncEntryText({false, 0}, 1), std::nullopt);
}

// The blanks are the cells before the first of the month when weeks start on Monday. The cells are
// the blanks plus the days, with nothing added after the last day, and the rows are that number
// divided by 7, rounded up: December 2024 has 6 + 31 = 37 cells in 6 rows.
TEST_F(HomeHeaderSupportTest, MonthGridsStartOnMonday) {
    struct Case {
        int year, month, blanks, days, rows;
    };
    const QList<Case> cases{
        {2025, 6, 6, 30, 6},   // starts on a Sunday: 36 cells
        {2024, 2, 3, 29, 5},   // leap February, starts on a Thursday
        {2023, 2, 2, 28, 5},
        {2021, 2, 0, 28, 4},   // starts on a Monday: four full rows
        {2024, 12, 6, 31, 6},
        {2025, 9, 0, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        const CalendarMonthGrid grid = calendar_dashboard::monthGrid(c.year, c.month);
        EXPECT_EQ(grid.blanks, c.blanks);
        EXPECT_EQ(grid.days, c.days);
        EXPECT_EQ(grid.rowCount(), c.rows);
        // For a month that starts on a Monday this asks for cell -1, so it also checks that an
        // index below the grid gives -1 and not a day.
        EXPECT_EQ(grid.dayAt(c.blanks - 1), -1);
        EXPECT_EQ(grid.dayAt(c.blanks), 1);
        EXPECT_EQ(grid.dayAt(grid.cellCount() - 1), c.days);
        // One past the last cell has no day, although the last row may not be full.
        EXPECT_EQ(grid.dayAt(grid.cellCount()), -1);
        // cellOf is the way back from dayAt: the last day leads to the last cell.
        EXPECT_EQ(grid.cellOf(c.days), grid.cellCount() - 1);
    }
    EXPECT_EQ(calendar_dashboard::monthGrid(2025, 6).cellCount(), 36);
}

TEST_F(HomeHeaderSupportTest, CellRatioByWindowWidth) {
    // The limits do not all fall on the same side: 930 and 960 already belong to the wider step,
    // while 1100, 1300 and 1500 still belong to the narrower one. Each limit is tested with a
    // width on either side of the change, and 929.9 shows that widths are not rounded up.
    const QList<std::pair<double, double>> table{
        {400, 0.7},  {929.9, 0.7}, {930, 0.75},  {959, 0.75},  {960, 0.85}, {1000, 0.85}, {1100, 0.85},
        {1101, 1.0}, {1300, 1.0},  {1301, 1.1},  {1500, 1.1},  {1501, 1.35}, {2560, 1.35},
    };
    for (const auto& [width, ratio] : table) {
        SCOPED_TRACE(width);
        EXPECT_DOUBLE_EQ(calendar_dashboard::dailyCellRatio(width), ratio);
    }
}

TEST_F(HomeHeaderSupportTest, DayValueLinesAndMonthTotals) {
    using Lines = QList<CalendarValueLine>;
    // The arguments are spending and income, and the number in each line tells them apart: 0 for
    // spending, 1 for income. Spending comes first. Whole amounts lose their decimals, others get
    // two.
    EXPECT_EQ(calendar_dashboard::dayValueLines(12.3, 0), (Lines{{"-12.30", 0}}));
    EXPECT_EQ(calendar_dashboard::dayValueLines(12, 250), (Lines{{"-12", 0}, {"+250", 1}}));
    EXPECT_EQ(calendar_dashboard::dayValueLines(0, 0.5), (Lines{{"+0.50", 1}}));
    EXPECT_EQ(calendar_dashboard::dayValueLines(0, 0), Lines{});
    // Amounts below 0 give no line, just as 0 does, so no value with two signs can appear.
    EXPECT_EQ(calendar_dashboard::dayValueLines(-3, -4), Lines{});
    {
        // The calendar page's cells are never grouped; the home calendar's
        // follow the user's switch.
        ScopedSeparators separators(QStringLiteral(","), QStringLiteral("."));
        FakeMoneyDisplaySettings settings;
        settings.thousands = true;
        // The last argument turns grouping off although the user's switch is on. The decimal
        // separator still follows the user, so 1234.5 becomes +1234,50, while the next call groups
        // 12345 as 12.345.
        EXPECT_EQ(calendar_dashboard::dayValueLines(12345, 1234.5, false), (Lines{{"-12345", 0}, {"+1234,50", 1}}));
        EXPECT_EQ(calendar_dashboard::dayValueLines(12345, 0), (Lines{{"-12.345", 0}}));
    }

    // This form uses a point and no grouping, and keeps one decimal for whole amounts: 1000
    // becomes 1000.0, while 12.25 stays as it is.
    EXPECT_EQ(calendar_dashboard::plainDecimal(0), "0.0");
    EXPECT_EQ(calendar_dashboard::plainDecimal(1234.5), "1234.5");
    EXPECT_EQ(calendar_dashboard::plainDecimal(1000), "1000.0");
    EXPECT_EQ(calendar_dashboard::plainDecimal(12.25), "12.25");
    // The weekday texts start on Monday like the month grid, so each one stands above its own
    // column.
    EXPECT_EQ(calendar_dashboard::weekdayTexts().first(), S::current().week_monday());
    EXPECT_EQ(calendar_dashboard::weekdayTexts().last(), S::current().week_sunday());
}

TEST_F(HomeHeaderSupportTest, MonthGroupsOfAYearList) {
    using fixtures::bill;
    using fixtures::localTime;
    // The first and the last bill lie close to a month's edge. Five past midnight on 1 December in
    // Shanghai is still 30 November in UTC, so grouping by UTC would put the 7 into November.
    const auto list = listOf(DateFilter::create(2024), {bill(1, 0, 10, localTime(2024, 1, 31, 23, 59)),
                                                        bill(2, 1, 99.5, localTime(2024, 1, 2)),
                                                        bill(3, 0, 7, localTime(2024, 12, 1, 0, 5))});
    const calendar_dashboard::MonthGroups groups = calendar_dashboard::monthGroupsOf(*list);
    // Only months with bills have a group. The check is fatal because the groups of months 1 and
    // 12 are dereferenced below.
    ASSERT_EQ(groups.keys(), (QList<int>{1, 12}));
    EXPECT_DOUBLE_EQ(groups[1]->getTotalSpend(), 10);
    EXPECT_DOUBLE_EQ(groups[1]->getTotalIncome(), 99.5);
    EXPECT_DOUBLE_EQ(groups[12]->getTotalSpend(), 7);
    // A month list has no month groups.
    EXPECT_TRUE(calendar_dashboard::monthGroupsOf(*listOf(DateFilter::create(2024, 1), {bill(4, 0, 1, localTime(2024, 1, 3))}))
                    .isEmpty());
}

}  // namespace
