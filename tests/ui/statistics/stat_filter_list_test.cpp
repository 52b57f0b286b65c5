// The statistics filters in the window: the side panel of wide windows and
// the filter button of narrow ones, the narrow filter page's Confirm, the
// book list's shape and guard, and their looks.
#include <QTest>

#include "bean/book_member.h"
#include "stat/stat_filter_providers.h"
#include "database/bill_dao.h"
#include "core/kv/expire_records.h"
#include "database/book_dao.h"
#include "database/book_member_dao.h"
#include "support/qt_printers.h"
#include "support/run_events_until.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/chart/chart_support.h"
#include "ui/home/home_parts_fixture.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/stat_filter_list.h"
#include "ui/widget/zt_chip.h"

namespace {

using StatFilterListChip = StatFilterSelection::TimeChip;

// Exercises the statistics page on stored bills of a logged-in user with two members and one book.
// SetUp stores a spend of 30 in March 2025 and one of 20 in February, so the total tells which
// filter is in force. The tests push a page, change a filter through its panel or filter page, and
// wait for the presenter to deliver before reading statistics. Deliveries are counted over the
// life of a page, so each wait names the total so far, not the number of new loads.
class StatFilterListTest : public HomePartsFixture {
protected:
    // Order matters: the current book's id is read only after login(), and the members, the book
    // and the bills are stored before a test opens a page.
    void SetUp() override {
        HomePartsFixture::SetUp();
        chart_support::setAnimationsEnabled(false);
        login();
        const qint64 book = BookManager::instance().getCurrentBookId();
        BookMemberDao::List members;
        // Gives members U1 and U2; the lower-case third argument is the id that the member filter
        // reports later.
        for (const char* id : {"u1", "u2"})
            members.append(std::make_shared<BookMember>(book, QString::fromLatin1(id).toUpper(), QString::fromLatin1(id)));
        BookMemberDao().saveAll(members, book);
        // The current book stored and fresh, so the book list asks no server.
        Book stored = *BookManager::instance().currentBook();
        stored.userid = QStringLiteral("u1");
        BookDao().insertOrReplace(stored);
        // The shown and the hidden book lists each have their own refresh key, so both are
        // recorded.
        functions::recordExpire(BookListPresenterImpl::refreshKey(book_list::kShown));
        functions::recordExpire(BookListPresenterImpl::refreshKey(book_list::kHidden));
        // Noon keeps both bills well inside their day. March alone gives 30, February alone 20,
        // and a range over both 50.
        saveBills({bill(1, Bill::kTypeSpend, 30, QDateTime(QDate(2025, 3, 2), QTime(12, 0)).toSecsSinceEpoch()),
                   bill(2, Bill::kTypeSpend, 20, QDateTime(QDate(2025, 2, 2), QTime(12, 0)).toSecsSinceEpoch())});
    }
    // The animation switch is global, so it is turned on again for the tests that follow.
    void TearDown() override {
        chart_support::setAnimationsEnabled(true);
        HomePartsFixture::TearDown();
    }
    BillStatPage* openPage() {
        auto* page = new BillStatPage();
        nav()->push(page);
        waitLoads(page, 1);
        return page;
    }
    // Passes as soon as the total reaches count, even if it was reached before the call; the flush
    // then lets the widgets take up the result.
    static void waitLoads(BillStatPage* page, int count) {
        ASSERT_TRUE(runEventsUntil([page, count] { return page->presenter().delivered() >= count; }));
        flush();
    }
    static void waitBooks(BillStatFilterList* list) {
        ASSERT_TRUE(runEventsUntil([list] { return !list->bookList()->books().isEmpty(); }));
        flush();
    }
};

TEST_F(StatFilterListTest, SidePanelOnWideWindowsAppliesAtOnce) {
    BillStatPage* page = openPage();
    ASSERT_TRUE(page->usesSidePanel());
    BillStatFilterList* panel = page->filterPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(page->filterButton()->isVisible());
    StatFilterTimePanel* time = panel->timePanel();
    EXPECT_TRUE(time->chipMarked(StatFilterListChip::thisMonth));
    // Confirm stays hidden here, since the panel applies a choice without it.
    EXPECT_FALSE(time->confirmChip()->isVisible());

    // Keyboard: the chip takes Space.
    time->chip(StatFilterListChip::lastMonth)->setFocus();
    QTest::keyClick(time->chip(StatFilterListChip::lastMonth), Qt::Key_Space);
    waitLoads(page, 2);
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 2));
    EXPECT_EQ(page->statistics().statSet.totalSpend(), 20);
    EXPECT_TRUE(time->chipMarked(StatFilterListChip::lastMonth));

    // A period chosen elsewhere (the app bar's Annual) moves the mark.
    page->providers().setDate(DateFilter::newYearFilter(2025));
    // This refresh accounts for the third delivery, which is not waited for by itself; the wait
    // after the next key press therefore asks for four.
    page->providers().bumpRefresh();
    flush();
    EXPECT_TRUE(time->chipMarked(StatFilterListChip::thisYear));
    EXPECT_FALSE(time->chipMarked(StatFilterListChip::lastMonth));
    EXPECT_FALSE(time->chipMarked(StatFilterListChip::thisMonth));
    time->chip(StatFilterListChip::lastMonth)->setFocus();
    QTest::keyClick(time->chip(StatFilterListChip::lastMonth), Qt::Key_Space);
    waitLoads(page, 4);

    // Members show for the logged-in user and apply at once.
    EXPECT_EQ(panel->memberList()->members().size(), 2);
    // Calls the handler directly with the second member, u2. Neither stored bill counts for that
    // member, so the total drops to 0.
    panel->memberList()->_onChooseUser(panel->memberList()->members().at(1));
    waitLoads(page, 5);
    EXPECT_EQ(page->providers().statMemberFilterProvider.asSet(), QStringList{"u2"});
    EXPECT_EQ(page->statistics().statSet.totalSpend(), 0);

    // One book: a one-column grid of ratio at least 3, and the only book
    // stays chosen.
    waitBooks(panel);
    StatFilterBookList* books = panel->bookList();
    EXPECT_EQ(books->grid()->columns(), 1);
    EXPECT_GE(books->grid()->ratio(), 3);
    // Toggling the only chosen book would leave an empty choice; the selection keeps it, so the
    // size remains 1.
    panel->selection().toggleBook(books->books().first());
    EXPECT_EQ(panel->getBookFilter().books.size(), 1);
    EXPECT_FALSE(books->confirmChip()->isVisible());
    books->_toggleBookList();
    EXPECT_FALSE(books->grid()->isVisible());
    books->_toggleBookList();
    EXPECT_TRUE(books->grid()->isVisible());
}

TEST_F(StatFilterListTest, NarrowWindowsUseTheFilterPage) {
    // At 420 pixels wide the page builds no side panel, so filterPanel() is null and the button is
    // the way in.
    openWindow(QSize(420, 800));
    BillStatPage* page = openPage();
    EXPECT_FALSE(page->usesSidePanel());
    EXPECT_EQ(page->filterPanel(), nullptr);
    ASSERT_TRUE(page->filterButton()->isVisible());
    EXPECT_FALSE(page->filterButton()->tinted());

    page->filterButton()->click();
    flush();
    auto* filters = qobject_cast<StatFilterPageForMobile*>(nav()->currentPage());
    ASSERT_NE(filters, nullptr);
    StatFilterTimePanel* time = filters->filterList()->timePanel();
    // Choices wait for Confirm; leaving another way changes nothing.
    time->chip(StatFilterListChip::all)->click();
    // The flag tells the bounds apart: true sets the start, false the end. Setting them takes the
    // mark off the "all" chip clicked just before, so the loop finds no chip marked.
    time->checkCustomFilter(QDateTime(QDate(2025, 2, 1), QTime(0, 0)), true);
    time->checkCustomFilter(QDateTime(QDate(2025, 3, 10), QTime(0, 0)), false);
    for (int i = 0; i < StatFilterSelection::kTimeChipCount; ++i) EXPECT_FALSE(time->chipMarked(StatFilterListChip(i))) << i;
    EXPECT_FALSE(time->confirmChip()->isVisible());
    shot(QStringLiteral("stat_filter_page_narrow_light"));
    // Popping skips confirm(), so the date is still March 2025 and the delivery count is still 1.
    nav()->pop();
    flush();
    EXPECT_EQ(page->providers().statDateFilterProvider.value(), DateFilter::create(2025, 3));
    EXPECT_EQ(page->presenter().delivered(), 1);

    page->filterButton()->click();
    flush();
    filters = qobject_cast<StatFilterPageForMobile*>(nav()->currentPage());
    ASSERT_NE(filters, nullptr);
    // The popped page took its choices with it, so the bounds are set again on the new one.
    filters->filterList()->timePanel()->checkCustomFilter(QDateTime(QDate(2025, 2, 1), QTime(0, 0)), true);
    filters->filterList()->timePanel()->checkCustomFilter(QDateTime(QDate(2025, 3, 10), QTime(0, 0)), false);
    // confirm() leaves the filter page itself; no pop follows, yet the statistics page is current
    // again.
    filters->confirm();
    flush();
    EXPECT_EQ(nav()->currentPage(), page);
    waitLoads(page, 2);
    EXPECT_TRUE(page->providers().statDateFilterProvider.value().isTimeRange());
    // 1 February to 10 March takes in both bills: 20 + 30 = 50.
    EXPECT_EQ(page->statistics().statSet.totalSpend(), 50);
    EXPECT_TRUE(page->filterButton()->tinted());
}

TEST_F(StatFilterListTest, Looks) {
    for (const ShellLook& look : kShellLooks) {
        openWindow(look.size);
        setDark(look.dark);
        BillStatPage* page = openPage();
        // Waits for the books so that the picture shows a filled list; narrow windows have no
        // panel and wait on the filter page instead.
        if (page->filterPanel()) waitBooks(page->filterPanel());
        EXPECT_FALSE(shot(QStringLiteral("stat_filters_%1").arg(QLatin1String(look.name))).isNull());
        if (!page->usesSidePanel()) {
            page->filterButton()->click();
            flush();
            auto* filters = qobject_cast<StatFilterPageForMobile*>(nav()->currentPage());
            ASSERT_NE(filters, nullptr);
            waitBooks(filters->filterList());
            EXPECT_FALSE(shot(QStringLiteral("stat_filter_page_%1").arg(QLatin1String(look.name))).isNull());
            nav()->pop();
            flush();
        }
        nav()->pop();
        flush();
    }
}

}  // namespace
