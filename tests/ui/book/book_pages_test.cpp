// The book manager, the hidden books, the book picker and the sort page in
// a window, against zelto-server: what they show, keyboard use, and their
// pictures in the four looks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListView>
#include <QTest>

#include "book/book_list_presenter_impl.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "ui/base/app_pages.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/book/list/book_item_widget.h"
#include "ui/book/list/book_list_page.h"
#include "ui/book/sort/book_sort_page.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"

namespace {

// Each test starts from the running server and the window that ServerPickerFixture sets up. This
// class adds a recording toast sink and the ids of the books a test puts on the server. A typical
// test calls serverBooks() first, opens a page or sheet, finds it again with top(), and then
// compares the page, the toasts and the local store. The order matters: pages fetch what is on the
// server when they open.
class BookPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        BookManager::instance().init();
        ToastSink::install(&toasts);
    }
    void TearDown() override {
        ToastSink::install(window ? window->toastLayer() : nullptr);
        // The sink points at a member of this fixture, so it has to be cleared before the fixture
        // is destroyed.
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Books on the server for u1, in order: "Household" (shared by 3),
    // "Trip to Lisbon", "Workshop", the hidden "Old flat" and last the user's
    // own default book.
    void serverBooks() {
        for (const char* name : {"Household", "Trip to Lisbon", "Workshop", "Old flat"}) {
            const APIResult made = QCoro::waitFor(BookAPI().submit(QStringLiteral("u1"), Json{{"name", name}, {"cover", "-"}}));
            // An ASSERT returns from this helper only, not from the test that called it. After a
            // failure ids is shorter than four, and tests that index it depend on the helper
            // having run to its end.
            ASSERT_TRUE(made.dataAs<Book>());
            ids.append(made.dataAs<Book>()->bookId);
        }
        // The loop appends in creation order, so ids.last() is "Old flat" here. This call is what
        // makes it the hidden one.
        ASSERT_TRUE(QCoro::waitFor(BookAPI().changeVisible(QStringLiteral("u1"), ids.last())).isSuccess());
        // The default book is added to a temporary list only. The server gets five ids while ids
        // keeps its four, so ids[0] to ids[3] still match the names above.
        ASSERT_TRUE(QCoro::waitFor(BookAPI().reorder(QStringLiteral("u1"), ids + QList<qint64>{Book::kDefaultBookId}))
                        .isSuccess());
    }

    // Returns the first visible T in findChildren order, or null. Hidden instances are passed
    // over, so tests also use a null result as proof that a page or sheet has closed. With two
    // visible pages of one type it can't tell them apart.
    template <typename T>
    T* top() const {
        const QList<T*> found = window->findChildren<T*>();
        for (T* w : found)
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Opens the shown books through the app's own entry point, moves the fixture's delays on by
    // 250, and waits until the page has loaded and its refresh button has stopped. A function that
    // returns a value can't use ASSERT, so the result may be null and callers assert it
    // themselves.
    BookListPage* openList() {
        app_pages::openBookList(window.get());
        flush();
        delays.advance(250);
        BookListPage* page = top<BookListPage>();
        EXPECT_TRUE(page);
        // The null test inside the lambda lets a missing page end as a failed wait instead of a
        // crash.
        EXPECT_TRUE(waitFor([page] { return page && page->loaded() && !page->refreshButton()->refreshing(); }));
        flush();
        return page;
    }

    RecordingToastSink toasts;
    // Server ids in creation order: 0 "Household", 1 "Trip to Lisbon", 2 "Workshop", 3 "Old flat".
    // The default book is not in here.
    QList<qint64> ids;
};

TEST_F(BookPagesTest, TheManagerShowsTheServersBooksAndSwitchesByKeyboard) {
    serverBooks();
    BookListPage* page = openList();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bodyState(), QStringLiteral("grid"));
    // Three visible books and the default book make four; the hidden "Old flat" is left out.
    EXPECT_EQ(page->grid()->bookModel()->rowCount(), 4);
    EXPECT_EQ(page->columns(), 1);
    EXPECT_EQ(page->grid()->bookModel()->bookAt(0)->name, QStringLiteral("Household"));

    // Down to the second card and Enter: it becomes current, the page closes.
    page->grid()->setFocus();
    // Setting row 0 first gives the Down key a known start: it moves to row 1, which is ids[1].
    page->grid()->setCurrentIndex(page->grid()->bookModel()->index(0, 0));
    QTest::keyClick(page->grid(), Qt::Key_Down);
    QTest::keyClick(page->grid(), Qt::Key_Return);
    flush();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), ids[1]);
    EXPECT_EQ(toasts.texts, QStringList{S::current().book_switch_done()});
    EXPECT_FALSE(top<BookListPage>());

    // The current book's card does nothing.
    page = openList();
    ASSERT_TRUE(page);
    // Row 1 is the book chosen above and so the current one. Enter on it has to leave the page
    // open and the toast count at 1.
    page->grid()->setCurrentIndex(page->grid()->bookModel()->index(1, 0));
    QTest::keyClick(page->grid(), Qt::Key_Return);
    flush();
    EXPECT_TRUE(top<BookListPage>());
    EXPECT_EQ(toasts.texts.size(), 1);
    // Escape closes it.
    QTest::keyClick(page->grid(), Qt::Key_Escape);
    flush();
    EXPECT_FALSE(top<BookListPage>());
}

TEST_F(BookPagesTest, HiddenBooksPageAndTheRefreshEventsOfEachKind) {
    serverBooks();
    BookListPage* shown = openList();
    ASSERT_TRUE(shown);
    BookListPage::open(window.get(), book_list::kHidden);
    flush();
    delays.advance(250);
    BookListPage* hidden = nullptr;
    // The shown and the hidden page are both children of the window now, so top() could return
    // either one. The list type decides instead.
    for (BookListPage* p : window->findChildren<BookListPage*>())
        if (p->listType() == book_list::kHidden) hidden = p;
    ASSERT_TRUE(hidden);
    // Waiting for the size as well as loaded() makes sure the single hidden book has arrived
    // before the counts below build on it.
    ASSERT_TRUE(waitFor([hidden] { return hidden->loaded() && hidden->books().size() == 1; }));
    // The hidden page has no refresh button at all, so code that handles both kinds of page must
    // test the pointer before using it.
    EXPECT_FALSE(hidden->refreshButton());
    // A hidden card cannot be chosen.
    hidden->grid()->card()->tap(hidden->books().first());
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Cannot select hidden ledgers")});

    // A new local row: [1] reloads only the shown books.
    Book extra(777, QStringLiteral("u1"));
    extra.name = QStringLiteral("Local");
    BookDao().insertOrReplace(extra);
    Book hiddenExtra(778, QStringLiteral("u1"));
    hiddenExtra.visible = 0;
    // The hidden row is stored before the first event. If that event reloaded the hidden page too,
    // its count would already be 2, so the 1 expected below shows that it was left alone.
    BookDao().insertOrReplace(hiddenExtra);
    eventBus().sendEvent(EventNames::bookRefreshLocal, QVariantList{1});
    flush();
    // The four books from the server and the local row 777 make five.
    EXPECT_EQ(shown->books().size(), 5);
    EXPECT_EQ(hidden->books().size(), 1);
    // Without an argument the event reaches the hidden page as well, which now finds "Old flat"
    // and row 778.
    eventBus().sendEvent(EventNames::bookRefreshLocal);
    flush();
    EXPECT_EQ(hidden->books().size(), 2);
}

TEST_F(BookPagesTest, AnEmptyHiddenPageShowsItsHint) {
    BookListPage::open(window.get(), book_list::kHidden);
    flush();
    delays.advance(250);
    BookListPage* hidden = top<BookListPage>();
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(waitFor([hidden] { return hidden->loaded(); }));
    // The state is read only after the list request has reached the server, so the hint is not
    // checked before the page has asked for its books.
    ASSERT_TRUE(waitFor([] { return !requestsTo("book/list", 1).isEmpty(); }));
    flush();
    EXPECT_EQ(hidden->bodyState(), QStringLiteral("empty"));
}

TEST_F(BookPagesTest, ThePickerMarksTheBookAndPicksByKeyboard) {
    serverBooks();
    std::optional<Book> picked;
    // ids[2] is the book to mark. The callback writes to a local of this test, which stays alive
    // until the sheet has closed.
    app_pages::openChooseBookSheet(window.get(), QStringLiteral("Select Ledger"), ids[2],
                                   [&picked](const Book& book) { picked = book; });
    flush();
    ChooseBookState* sheet = top<ChooseBookState>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([sheet] { return sheet->items().size() == 4 && !sheet->loading(); }));
    EXPECT_TRUE(sheet->selection().isChosen(ids[2]));
    // The keyboard starts on the marked row, not on the first one. That is why a single Up leads
    // from row 2 to row 1, and Enter picks ids[1].
    EXPECT_EQ(sheet->listView()->currentIndex().row(), 2);
    QTest::keyClick(sheet->listView(), Qt::Key_Up);
    QTest::keyClick(sheet->listView(), Qt::Key_Return);
    flush();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->bookId, ids[1]);
    EXPECT_FALSE(top<ChooseBookState>());
}

TEST_F(BookPagesTest, APickerOfAllBooksWithSelectAll) {
    serverBooks();
    QList<qint64> taps;
    QList<Book> all;
    ChooseBookSheet sheet;
    sheet.title = QStringLiteral("Books");
    sheet.listType = book_list::kAll;
    sheet.singleChoice = false;
    sheet.preselectedIds = QSet<qint64>{ids[0]};
    sheet.callback = [&taps](const Book& book) { taps.append(book.bookId); };
    sheet.headerActions = [&all](ChooseBookState* state) {
        ActionItem select;
        select.text = S::current().common_select_all();
        select.onTap = [state, &all] { all = state->selectAll(); };
        return QList<ActionItem>{select};
    };
    // The sheet's settings are moved into the call, so the local object must not be read after
    // this line.
    ChooseBookSheet::show(window.get(), std::move(sheet));
    flush();
    ChooseBookState* state = top<ChooseBookState>();
    ASSERT_TRUE(state);
    // A picker of all books also lists the hidden one: four from ids and the default book.
    ASSERT_TRUE(waitFor([state] { return state->items().size() == 5 && !state->loading(); }));
    // The choice starts as {ids[0]}. Tapping row 1 adds ids[1], and tapping row 0 takes ids[0] out
    // again, which leaves {ids[1]}. The callback runs for both taps, also for the one that
    // removes.
    state->tapRow(1);
    state->tapRow(0);
    EXPECT_EQ(taps, (QList<qint64>{ids[1], ids[0]}));
    EXPECT_EQ(state->selection().chosenIds(), QSet<qint64>{ids[1]});
    // selectAll() works as a switch. With one of five chosen it chooses all five and returns them;
    // called again with everything chosen, it clears the choice and returns an empty list.
    EXPECT_EQ(state->selectAll().size(), 5);
    EXPECT_TRUE(state->selectAll().isEmpty());
}

TEST_F(BookPagesTest, TheSortPageMovesByKeyboardAndSaves) {
    serverBooks();
    BookListPresenterImpl lists;
    // The sort page is checked right after a flush, without waiting for a load, so the books have
    // to be in the local store before it opens.
    ASSERT_TRUE(QCoro::waitFor(lists.loadFromAPI(book_list::kAll)));
    BookSortPage::open(window.get());
    flush();
    BookSortPage* sort = top<BookSortPage>();
    ASSERT_TRUE(sort);
    EXPECT_EQ(sort->actionState(), QStringLiteral("none"));
    EXPECT_EQ(sort->model()->rowCount(), 4);
    // "Workshop" starts in row 2. Two presses of Ctrl+Up take it to row 1 and then row 0, and the
    // third finds it at the top and changes nothing. The selection moves along with the book.
    sort->list()->setCurrentIndex(sort->model()->index(2, 0));
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::ControlModifier);  // already first
    EXPECT_EQ(sort->actionState(), QStringLiteral("save"));
    EXPECT_EQ(sort->model()->bookAt(0)->bookId, ids[2]);
    EXPECT_EQ(sort->list()->currentIndex().row(), 0);
    sort->save();
    ASSERT_TRUE(waitFor([this] { return !top<BookSortPage>(); }));
    // The new order is read from the local store, so this checks what save() left on the device
    // and not only what the page displayed.
    EXPECT_EQ(lists.loadFromDB(book_list::kShown).first().bookId, ids[2]);
}

TEST_F(BookPagesTest, ScreenshotsOfTheBookPages) {
    serverBooks();
    // A shared book shows its members, the default book and a long name.
    BookListPresenterImpl lists;
    ASSERT_TRUE(QCoro::waitFor(lists.loadFromAPI(book_list::kAll)));
    // The next line dereferences the result of the same lookup, so a missing row has to stop the
    // test here.
    ASSERT_TRUE(BookDao().findById(ids[0]));
    Book shared = *BookDao().findById(ids[0]);
    shared.membercount = 3;
    BookDao().insertOrReplace(shared);
    Book home = Book::newDefaultBook(true);
    home.userid = QStringLiteral("u1");
    home.cover = QStringLiteral("-");
    home.sort = -1;
    BookDao().insertOrReplace(home);
    KV::saveUserInt(QStringLiteral("book_list_cols"), 2);
    // Routes are closed before pages are popped. The second loop also ends when pop() returns
    // false, so a page that won't go can't keep it running forever.
    const auto closeAll = [this] {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    };
    const auto openPage = [this](int kind) {
        BookListPage::open(window.get(), kind);
        flush();
        delays.advance(250);
        // Both kinds of page pass through here, and the hidden one has no refresh button, hence
        // the pointer test in the wait.
        for (BookListPage* page : window->findChildren<BookListPage*>())
            waitFor([page] { return page->loaded() && (!page->refreshButton() || !page->refreshButton()->refreshing()); });
        flush();
    };
    renderLooks(QStringLiteral("book_list"), [&] { openPage(book_list::kShown); }, closeAll);
    renderLooks(QStringLiteral("book_hidden"), [&] { openPage(book_list::kHidden); }, closeAll);
    renderLooks(QStringLiteral("book_choose"), [&] {
        app_pages::openChooseBookSheet(window.get(), S::current().title_choose_book(), ids[1], {});
        flush();
        waitFor([this] { return top<ChooseBookState>() && !top<ChooseBookState>()->loading(); });
        flush();
    }, closeAll);
    renderLooks(QStringLiteral("book_sort"), [&] {
        BookSortPage::open(window.get());
        flush();
        // Moving a row first puts a changed order into the picture, not the untouched list.
        if (BookSortPage* sort = top<BookSortPage>()) sort->list()->moveRow(2, 0);
        flush();
    }, closeAll);
}

}  // namespace
