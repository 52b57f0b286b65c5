// The statistics filter list's working choice on a real database file:
// the time panel's presets and custom range, the members of the chosen
// books, the book choice, and what reaches the page in the side panel and
// on the narrow filter page.
#include "stat/stat_filter_selection.h"

#include <gtest/gtest.h>

#include "account/account_manager.h"
#include "bean/user.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/kv/kv.h"
#include "database/book_member_dao.h"
#include "database/db_test_support.h"
#include "support/qt_printers.h"
#include "utils/clock.h"

namespace {

using Chip = StatFilterSelection::TimeChip;

// Midnight in local time, the form in which the tests pass days to the filters and compare them.
QDateTime statSelectionDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class StatFilterSelectionTest : public dbtest::DbFixture {
protected:
    // The managers are shared by the whole process and are reset before use. The user logs in
    // before the books are initialised, because the tests need a current book that belongs to that
    // login. A failed assertion here makes the framework skip the test body.
    void SetUp() override {
        DbFixture::SetUp();
        KV::resetForTests();
        UserApiConfigs::resetForTests();
        AccountManager::resetForTests();
        BookManager::resetForTests();
        KV::init();
        // Today is fixed at noon on 15 March 2025, which makes this month March 2025 and last year
        // 2024 in the tests below. The lambda copies the number, since it is called long after
        // this function has returned.
        const qint64 ms = QDateTime(QDate(2025, 3, 15), QTime(12, 0)).toMSecsSinceEpoch();
        zelto::clock::setForTests([ms] { return ms; });
        User user;
        user.id = QStringLiteral("u1");
        user.time = 1600000000;
        ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("token")));
        BookManager::instance().init();
        ASSERT_TRUE(BookManager::instance().currentBook().has_value());
        current = *BookManager::instance().currentBook();
        // One more than the current id gives a second book that can't be mistaken for the first.
        other = Book(current.bookId + 1, QStringLiteral("u1"));
        // A new page for each test starts its refresh counter at 0, and the tests read that
        // counter to see whether a choice was applied.
        page = std::make_shared<StatPageProviders>();
    }
    // Undoes the setup from the top down: the clock first, then the managers, then the key-value
    // store, and the database last. Without this, the fixed date and the login would leak into
    // other tests of the same process.
    void TearDown() override {
        zelto::clock::setForTests({});
        BookManager::resetForTests();
        AccountManager::resetForTests();
        UserApiConfigs::resetForTests();
        KV::resetForTests();
        DbFixture::TearDown();
    }
    // Saves the member list of one book. The upper-case text is only for show; the tests tell
    // members apart by the lower-case user id.
    static void members(qint64 bookId, const QStringList& userIds) {
        BookMemberDao::List list;
        for (const QString& id : userIds) list.append(std::make_shared<BookMember>(bookId, id.toUpper(), id));
        BookMemberDao().saveAll(list, bookId);
    }
    static QStringList ids(const BookMemberFilter& filter) { return filter.asSet(); }

    // Placeholders, because a book can't be built without an id; the setup replaces both.
    Book current{-1, QString()};
    Book other{-1, QString()};
    std::shared_ptr<StatPageProviders> page;
};

TEST_F(StatFilterSelectionTest, TimePanelStartsFromThePagePeriod) {
    struct Case {
        const char* name;
        DateFilter start;
        bool custom;
        std::optional<Chip> marked;
    };
    // This range starts on the first of the current month but ends today, so it must open as a
    // custom range and not mark the chip for this month.
    DateFilter march;
    march.setTimeRangeFilter(statSelectionDay(2025, 3, 1), statSelectionDay(2025, 3, 15));
    DateFilter twoYears;
    twoYears.convertThis2Year();
    // A period that equals a preset marks that chip and leaves the custom range unset. July 2023
    // is a whole month too, but no preset covers it, so it opens as a custom range.
    const Case cases[] = {
        {"this month", DateFilter::create(2025, 3), false, Chip::thisMonth},
        {"last year", DateFilter::newYearFilter(2024), false, Chip::lastYear},
        {"two years", twoYears, false, Chip::this2Year},
        {"a day range", march, true, std::nullopt},
        {"an older month", DateFilter::create(2023, 7), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatFilterSelection selection(page, true);
        selection.startTimePanel(c.start);
        EXPECT_EQ(selection.customFilter.has_value(), c.custom);
        EXPECT_EQ(selection.filterPanelStateProvider.value(), c.start);
        // Going through every chip also proves that no second one is marked. Where no chip is
        // expected, the empty optional equals none of them, so each must report false.
        for (int i = 0; i < StatFilterSelection::kTimeChipCount; ++i)
            EXPECT_EQ(selection.chipSelected(Chip(i)), c.marked == Chip(i)) << i;
        // Starting the panel applies nothing.
        EXPECT_EQ(page->statRefreshProvider.value(), 0);
    }
    // The custom range takes over both dates of the page's period, so the user goes on from what
    // is shown now.
    StatFilterSelection selection(page, true);
    selection.startTimePanel(march);
    EXPECT_EQ(selection.customFilter->start, statSelectionDay(2025, 3, 1));
    EXPECT_EQ(selection.customFilter->end, statSelectionDay(2025, 3, 15));
}

TEST_F(StatFilterSelectionTest, ChipsApplyAtOnceOnlyInTheSidePanel) {
    // A currency is set first, because otherwise its reset by the new period couldn't be seen.
    CurrencyFilter usd;
    usd.currency = QStringLiteral("USD");
    page->setCurrency(usd);
    // The second argument tells the two layouts apart: true is the side panel, which applies a
    // chip at once, and false is the narrow page, which waits for its Confirm.
    StatFilterSelection side(page, true);
    side.startTimePanel(page->statDateFilterProvider.value());
    side.chooseChip(Chip::lastYear);
    EXPECT_EQ(page->statDateFilterProvider.value(), DateFilter::newYearFilter(2024));
    EXPECT_EQ(page->statRefreshProvider.value(), 1);
    // A new period brings the currency back to every currency.
    EXPECT_FALSE(page->statCurrencyFilterProvider.value().has_value());

    // Shares the page with the side panel above. Its choice changes its own panel state, while the
    // page keeps 2024 and a counter of 1.
    StatFilterSelection narrow(page, false);
    narrow.chooseChip(Chip::all);
    EXPECT_TRUE(narrow.filterPanelStateProvider.value().isAll());
    EXPECT_EQ(page->statDateFilterProvider.value(), DateFilter::newYearFilter(2024));
    EXPECT_EQ(page->statRefreshProvider.value(), 1);
}

TEST_F(StatFilterSelectionTest, CustomRangeNeverStaysCrossed) {
    struct Pick {
        QDateTime date;
        bool isStart;
    };
    // The picks are made in order, and the two optionals are what must be left of the range after
    // the last one.
    struct Case {
        const char* name;
        QList<Pick> picks;
        std::optional<QDateTime> start, end;
    };
    const QDateTime d1 = statSelectionDay(2025, 1, 1), d10 = statSelectionDay(2025, 1, 10),
                    d20 = statSelectionDay(2025, 1, 20);
    // The latest pick wins: with 1 to 10 January chosen, a start on the 20th would cross the end,
    // so the end is cleared and the user must pick it again. Equal dates don't cross, and 10 to 10
    // January is a valid range of one day.
    const Case cases[] = {
        {"start then end", {{d1, true}, {d10, false}}, d1, d10},
        {"a start after the end clears the end", {{d1, true}, {d10, false}, {d20, true}}, d20, std::nullopt},
        {"an end before the start clears the start", {{d10, true}, {d1, false}}, std::nullopt, d1},
        {"one day", {{d10, true}, {d10, false}}, d10, d10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatFilterSelection side(page, true);
        for (const Pick& p : c.picks) side.checkCustomFilter(p.date, p.isStart);
        EXPECT_EQ(side.customFilter->start, c.start);
        EXPECT_EQ(side.customFilter->end, c.end);
        // Confirm is offered when both ends are set, so a range with a cleared end hides it again.
        EXPECT_EQ(side.showsCustomConfirm(), c.start && c.end);
        EXPECT_EQ(page->statRefreshProvider.value(), 0);
    }

    // The side panel applies a complete range on its Confirm only.
    StatFilterSelection side(page, true);
    // The page's counter is still 0 here, since none of the cases above applied anything.
    // Confirming with just a start must do nothing; once the end is there, the same call applies
    // the range with one refresh.
    side.checkCustomFilter(d1, true);
    side.confirmCustom();
    EXPECT_EQ(page->statRefreshProvider.value(), 0);
    side.checkCustomFilter(d10, false);
    side.confirmCustom();
    EXPECT_EQ(page->statRefreshProvider.value(), 1);
    EXPECT_EQ(page->statDateFilterProvider.value().start, d1);
    EXPECT_EQ(page->statDateFilterProvider.value().end, d10);

    // The filter page takes a complete range as its period at once: no chip
    // stays marked, and nothing reaches the page before Confirm.
    auto narrowPage = std::make_shared<StatPageProviders>();
    StatFilterSelection narrow(narrowPage, false);
    narrow.startTimePanel(narrowPage->statDateFilterProvider.value());
    narrow.checkCustomFilter(d1, true);
    // Half a range doesn't replace the period yet, so the chip of the starting period stays marked
    // until the second date comes in.
    EXPECT_TRUE(narrow.chipSelected(Chip::thisMonth));
    narrow.checkCustomFilter(d20, false);
    for (int i = 0; i < StatFilterSelection::kTimeChipCount; ++i) EXPECT_FALSE(narrow.chipSelected(Chip(i))) << i;
    // The range has already become this panel's period, which leaves nothing for a separate range
    // confirmation; the page's own Confirm sends it with the rest.
    EXPECT_FALSE(narrow.showsCustomConfirm());
    EXPECT_EQ(narrowPage->statRefreshProvider.value(), 0);
    narrow.confirmAll();
    EXPECT_EQ(narrowPage->statRefreshProvider.value(), 1);
    EXPECT_TRUE(narrowPage->statDateFilterProvider.value().isTimeRange());
    EXPECT_EQ(narrowPage->statDateFilterProvider.value().end, d20);
}

TEST_F(StatFilterSelectionTest, MembersOfTheChosenBooksOnceEach) {
    // Member u2 is in both books, so joining the two lists without a check would show that person
    // twice.
    members(current.bookId, {QStringLiteral("u1"), QStringLiteral("u2")});
    members(other.bookId, {QStringLiteral("u3"), QStringLiteral("u2")});
    BookFilter books(current);
    books.addBook(other);
    QStringList shown;
    for (const BookMember& m : StatFilterSelection::loadMemberList(books)) shown << m.userId;
    EXPECT_EQ(shown, (QStringList{"u1", "u2", "u3"}));
    // An empty book choice gives no members, not the members of every book.
    EXPECT_TRUE(StatFilterSelection::loadMemberList(BookFilter()).isEmpty());

    StatFilterSelection side(page, true);
    // The first toggle adds a member, and in the side panel it reaches the page at once with one
    // refresh.
    side.toggleMember(BookMember(current.bookId, QStringLiteral("U2"), QStringLiteral("u2")));
    EXPECT_EQ(ids(page->statMemberFilterProvider), QStringList{"u2"});
    EXPECT_EQ(page->statRefreshProvider.value(), 1);

    StatFilterSelection narrow(page, false);
    EXPECT_EQ(ids(narrow.selectMemberFilter), QStringList{"u2"});  // a copy of the page's
    // This is a new object with the same contents, so a member is recognised by value and the
    // second toggle takes it out. The page keeps u2, because the narrow selection works on its own
    // copy.
    narrow.toggleMember(BookMember(current.bookId, QStringLiteral("U2"), QStringLiteral("u2")));
    EXPECT_TRUE(narrow.selectMemberFilter.members.isEmpty());
    EXPECT_EQ(ids(page->statMemberFilterProvider), QStringList{"u2"});
}

TEST_F(StatFilterSelectionTest, BookChoiceKeepsOneBookAndTakesItsMembersOut) {
    members(current.bookId, {QStringLiteral("u1"), QStringLiteral("u2")});
    members(other.bookId, {QStringLiteral("u3"), QStringLiteral("u2")});
    StatFilterSelection side(page, true);
    // The last remaining book can't be taken out: the call returns false, the choice stays as it
    // was, and there is nothing to confirm.
    EXPECT_FALSE(side.toggleBook(current));
    EXPECT_EQ(side.selectBookProvider.ids(), QList<qint64>{current.bookId});
    EXPECT_FALSE(side.showsBookConfirm());

    ASSERT_TRUE(side.toggleBook(other));
    EXPECT_TRUE(side.showsBookConfirm());
    EXPECT_EQ(page->statBookFilterProvider.ids(), QList<qint64>{current.bookId});  // not before Confirm
    // All three are added under the second book's id, even u1, who isn't in it. What happens to
    // them later must therefore follow from the saved member lists and not from the id carried
    // here.
    for (const QString& id : {QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")})
        side.toggleMember(BookMember(other.bookId, id, id));
    // Member toggles refresh the page at once in the side panel, so the count is noted here and
    // the book confirmation is measured from it.
    const int refreshes = page->statRefreshProvider.value();

    // Taking the first book out drops u1, whom only it has; u2 is in both.
    ASSERT_TRUE(side.toggleBook(current));
    EXPECT_EQ(ids(side.selectMemberFilter), (QStringList{"u2", "u3"}));
    // Books and the reduced member list reach the page together with a single refresh, so it
    // doesn't load once with the new book and the old members.
    side.confirmBooks();
    EXPECT_EQ(page->statBookFilterProvider.ids(), QList<qint64>{other.bookId});
    EXPECT_EQ(ids(page->statMemberFilterProvider), (QStringList{"u2", "u3"}));
    EXPECT_EQ(page->statRefreshProvider.value(), refreshes + 1);
    EXPECT_TRUE(page->hasActiveFilter());
}

}  // namespace
