// What the book cards, pickers, sort and book manager do without their
// widgets: labels, member buttons, tap guards, chosen ids, columns, the
// refresh events, a saved order, a switch and a copy.
#include "book/book_card_rules.h"
#include "book/book_list_page_presenter_impl.h"
#include "book/book_sort_presenter_impl.h"
#include "book/choose_book_selection.h"

#include "billentry/choose_category_presenter_impl.h"
#include "book/book_list_presenter_impl.h"
#include "book/book_list_test_fixture.h"
#include "core/config/api_configs.h"
#include "home/home_budget_data_provider.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"

using namespace booktest;

namespace {

// Checks the decisions behind the book pages without building a widget: pure rules for labels,
// buttons, taps, picker ids and columns first, then actions that change state. The actions (saving
// an order, switching, copying) go through zelto-server, the book table and the book manager, and
// the tests read back the requests, rows, events and toasts. The fixture supplies a logged-in user
// and collects those events and toasts.
class BookRulesTest : public BookListFixture {};

// Puts the label texts first and the member count last, so that one list comparison covers both
// the content and the order of the row.
QStringList bookRulesLabelTexts(const Book& b) {
    QStringList out;
    for (const BookLabelLook& label : book_card_rules::labelsOf(b)) out.append(label.text);
    if (const auto count = book_card_rules::memberCountText(b)) out.append(*count);
    return out;
}

TEST_F(BookRulesTest, LabelRowByBook) {
    struct Case {
        qint64 id;
        int visible;
        int members;
        QStringList labels;
    };
    // The count and the "Shared" label appear from two members on. The order is fixed as initial
    // book, shared, hidden, count, which the last row shows with all four.
    const QList<Case> cases = {
        {5, 1, 1, {}},
        {-1, 1, 1, {QStringLiteral("Initial Book")}},
        {5, 1, 3, {QStringLiteral("Shared"), QStringLiteral("3 Members")}},
        {5, 0, 3, {QStringLiteral("Shared"), QStringLiteral("Hidden"), QStringLiteral("3 Members")}},
        {5, 0, 1, {QStringLiteral("Hidden")}},
        {-1, 0, 2, {QStringLiteral("Initial Book"), QStringLiteral("Shared"), QStringLiteral("Hidden"),
                    QStringLiteral("2 Members")}},
    };
    for (const Case& c : cases) {
        Book b = book(c.id, c.visible);
        b.membercount = c.members;
        EXPECT_EQ(bookRulesLabelTexts(b), c.labels) << c.id << " " << c.visible << " " << c.members;
        // The row must exist exactly when it has a text to show, so this is checked against the
        // same expected list.
        EXPECT_EQ(book_card_rules::hasLabelRow(b), !c.labels.isEmpty());
    }
    const BookLabelLook owner = book_card_rules::ownerLabel();
    EXPECT_EQ(owner.text, QStringLiteral("Creator"));
    EXPECT_TRUE(owner.solid);
    EXPECT_EQ(book_card_rules::labelsOf(book(-1)).first().color, QColor::fromRgb(0x12, 0xAA, 0x9C));
}

TEST_F(BookRulesTest, MemberButtonsByRole) {
    struct Case {
        const char* owner;
        const char* member;
        std::optional<QString> button;  // for the logged-in u1
    };
    // The outcome depends on three ids: the owner, the member of the row and the logged-in user.
    // The owner can remove others, a member can remove only themselves, and the owner's row has no
    // button for anyone.
    const QList<Case> cases = {
        {"u1", "u2", QStringLiteral("Remove")},  // the owner, another member
        {"u1", "u1", std::nullopt},              // the owner's own row
        {"u2", "u1", QStringLiteral("Quit")},    // a member's own row
        {"u2", "u3", std::nullopt},              // a member, someone else's row
        {"u2", "u2", std::nullopt},              // a member, the owner's row
    };
    for (const Case& c : cases)
        EXPECT_EQ(book_card_rules::quitButtonText(QString::fromLatin1(c.owner), QString::fromLatin1(c.member)), c.button)
            << c.owner << " " << c.member;
}

TEST_F(BookRulesTest, CardTapGuards) {
    Book current = book(7);
    store({current});
    // The guard compares with the manager's current book, so book 7 has to be stored and made
    // current first.
    BookManager::instance().switchBook(current, false);
    // Tapping the book already in use is turned down silently, while a hidden book is turned down
    // with a toast.
    EXPECT_FALSE(book_card_rules::passCardTap(current, false));
    EXPECT_TRUE(toasts.texts.isEmpty());
    EXPECT_FALSE(book_card_rules::passCardTap(book(8, 0), false));
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("Cannot select hidden ledgers")});
    EXPECT_TRUE(book_card_rules::passCardTap(book(9), false));
    // The statistics filter's free choice passes both.
    EXPECT_TRUE(book_card_rules::passCardTap(current, true));
    EXPECT_TRUE(book_card_rules::passCardTap(book(8, 0), true));
    // Still the one toast from the hidden book above: free choice lets both taps through without a
    // message.
    EXPECT_EQ(toasts.texts.size(), 1);
}

TEST_F(BookRulesTest, ChosenIdsOfThePicker) {
    struct Case {
        const char* name;
        bool single;
        qint64 selected;
        std::optional<QSet<qint64>> preselected;
        QList<qint64> taps;
        QSet<qint64> chosen;
    };
    // A selected id of -2 stands for no choice, while 0 is kept as an id although no book has it.
    // A preselected set replaces the single id only if it isn't empty.
    const QList<Case> cases = {
        {"nothing chosen", true, -2, std::nullopt, {}, {}},
        {"the default book", true, -1, std::nullopt, {}, {-1}},
        {"an id matching no book", true, 0, std::nullopt, {}, {0}},
        {"preselected wins", false, 4, QSet<qint64>{3, 5}, {}, {3, 5}},
        {"empty preselected keeps the id", false, 4, QSet<qint64>{}, {}, {4}},
        {"single: another book replaces", true, 7, std::nullopt, {9}, {9}},
        {"single: the chosen one un-chooses", true, 7, std::nullopt, {7}, {}},
        {"multiple: toggles", false, -2, QSet<qint64>{3}, {5, 3, 6}, {5, 6}},
    };
    for (const Case& c : cases) {
        ChooseBookSelection selection(c.single, c.selected, c.preselected);
        // Taps are applied in order. In the last case {3} becomes {3, 5} after 5, {5} after 3 and
        // {5, 6} after 6.
        for (qint64 tap : c.taps) selection.tap(tap);
        EXPECT_EQ(selection.chosenIds(), c.chosen) << c.name;
    }
    ChooseBookSelection all(false, -2, QSet<qint64>{1, 2});
    const QList<Book> rows{book(1), book(2), book(3), book(4)};
    // With 1 and 2 chosen out of four rows, selectAll adds the missing ones and returns the rows
    // now chosen.
    EXPECT_EQ(ids(all.selectAll(rows)), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(all.chosenIds().size(), 4);
    // When all rows are chosen already, the same call clears the choice and returns an empty list,
    // so it works as a toggle.
    EXPECT_TRUE(all.selectAll(rows).isEmpty());
    EXPECT_TRUE(all.chosenIds().isEmpty());
}

TEST_F(BookRulesTest, ColumnsByWindowAndStoredCount) {
    struct Case {
        int books;
        QSizeF window;
        std::optional<int> stored;
        int columns;
    };
    // The stored count matters on a phone with at least two books. Elsewhere the window decides:
    // the landscape tablet gets 4 and the desktop 1 although 2 is stored.
    const QList<Case> cases = {
        {1, {420, 800}, 2, 1},       // one book: one column
        {0, {420, 800}, 2, 1},
        {2, {420, 800}, 2, 2},       // phone: the stored count
        {2, {420, 800}, std::nullopt, 1},
        {5, {900, 600}, 2, 4},       // tablet, landscape
        {5, {700, 1000}, 2, 1},      // tablet, portrait
        {5, {1200, 700}, 2, 1},      // desktop
    };
    for (const Case& c : cases) {
        // The stored count outlives a case, so a case without one must overwrite the 2 left by the
        // case before. It writes 1 straight to the key.
        if (c.stored) BookListPagePresenterImpl::saveColumns(*c.stored);
        else KV::saveUserInt(QString::fromLatin1(BookListPagePresenterImpl::kColumnsKey), 1);
        EXPECT_EQ(BookListPagePresenterImpl::columns(c.books, c.window), c.columns)
            << c.books << " " << c.window.width() << "x" << c.window.height();
    }
    // The ratio depends on a flag and the number of columns: a single column gives 347/140, about
    // 2.48, or 4 with the flag set, and two columns give 2.
    EXPECT_DOUBLE_EQ(Book::getBookRatio(false, 1), 347.0 / 140.0);
    EXPECT_DOUBLE_EQ(Book::getBookRatio(true, 1), 4);
    EXPECT_DOUBLE_EQ(Book::getBookRatio(false, 2), 2);
}

TEST_F(BookRulesTest, RefreshEventsReachPagesOfTheirKind) {
    // An event without a payload reaches pages of both kinds. With a payload, the kind in the list
    // has to match the page: 1 for shown, 0 for hidden.
    EXPECT_TRUE(BookListPagePresenterImpl::refreshReaches(QVariant(), book_list::kShown));
    EXPECT_TRUE(BookListPagePresenterImpl::refreshReaches(QVariant(), book_list::kHidden));
    EXPECT_TRUE(BookListPagePresenterImpl::refreshReaches(QVariantList{1}, book_list::kShown));
    EXPECT_FALSE(BookListPagePresenterImpl::refreshReaches(QVariantList{1}, book_list::kHidden));
    EXPECT_TRUE(BookListPagePresenterImpl::refreshReaches(QVariantList{0}, book_list::kHidden));
}

TEST_F(BookRulesTest, ASavedOrderGoesToTheServerThenTheLocalTable) {
    const qint64 a = serverBook(QStringLiteral("A"));
    const qint64 b = serverBook(QStringLiteral("B"));
    const qint64 c = serverBook(QStringLiteral("C"));
    BookListPresenterImpl lists;
    // Loading from the server fills the local table with the three new books, which the sort
    // presenter reads next.
    ASSERT_TRUE(QCoro::waitFor(lists.loadFromAPI(book_list::kAll)));
    // The hidden book is stored after the load, because a load replaces the local rows of the
    // kinds it covers.
    Book hidden = book(99, 0, 7);
    store({hidden});

    BookSortPresenterImpl sort;
    // The server lists the user's default book first.
    constexpr qint64 own = Book::kDefaultBookId;
    // The sort presenter takes its books from the local table when it is created, so it has to
    // come after the load. Hidden book 99 is not among them.
    ASSERT_EQ(ids(sort.books()), (QList<qint64>{own, a, b, c}));
    EXPECT_FALSE(sort.changed());
    // A move onto the same place and a move past the last index, 3 for four books, are both
    // refused and change nothing.
    EXPECT_FALSE(sort.move(0, 0));
    EXPECT_FALSE(sort.move(0, 4));
    // Taking index 3 out and putting it at 0 turns own, a, b, c into c, own, a, b.
    EXPECT_TRUE(sort.move(3, 0));
    EXPECT_TRUE(sort.changed());
    events.clear();
    EXPECT_TRUE(QCoro::waitFor(sort._saveOrders()));
    const QList<Json> sent = requestsTo("book/reorder");
    ASSERT_EQ(sent.size(), 1);
    // If the field were missing, the text "null" would parse to a JSON null, so the comparison
    // would fail cleanly instead of the parse throwing.
    EXPECT_EQ(Json::parse(sent[0]["form"].value("v", std::string("null"))), Json({c, own, a, b}));
    EXPECT_EQ(ids(lists.loadFromDB(book_list::kShown)), (QList<qint64>{c, own, a, b}));
    // The new sort values are the positions in the saved list, counted from 0.
    for (const auto& [id, position] : {std::pair{c, 0}, std::pair{own, 1}, std::pair{a, 2}, std::pair{b, 3}})
        EXPECT_EQ(BookDao().findById(id)->sort, position);
    EXPECT_EQ(BookDao().findById(99)->sort, 7);  // hidden books keep theirs
    // The event carries kind 1, so pages of shown books reload and pages of hidden books don't.
    EXPECT_EQ(events, QStringList{QStringLiteral("book_refresh_local:1")});

    // The server keeps the order: a fresh load sorts the same way.
    BookDao().deleteAll();
    // The local rows were just deleted, so the order read here can come from the server alone.
    const std::optional<QList<Book>> again = QCoro::waitFor(lists.loadFromAPI(book_list::kShown));
    ASSERT_TRUE(again);
    EXPECT_EQ(ids(*again), (QList<qint64>{c, own, a, b}));
}

TEST_F(BookRulesTest, ARefusedSaveKeepsTheStoredOrderAndCanBeTriedAgain) {
    store({book(1, 1, 0), book(2, 1, 1)});
    BookSortPresenterImpl sort;
    // Book 1 has sort 0 and book 2 has sort 1. After the move book 1 is second, so a successful
    // save must give it sort 1.
    ASSERT_TRUE(sort.move(1, 0));
    ASSERT_TRUE(_server->script({{"path", "book/reorder"}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    events.clear();
    EXPECT_FALSE(QCoro::waitFor(sort._saveOrders()));
    EXPECT_FALSE(sort.saving());
    // The local table is written after the server accepts, so a refusal leaves the old value and
    // raises no event.
    EXPECT_EQ(BookDao().findById(1)->sort, 0);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("busy")});
    // The moved order is still held by the presenter, so the retry needs no second move.
    EXPECT_TRUE(QCoro::waitFor(sort._saveOrders()));
    EXPECT_EQ(BookDao().findById(1)->sort, 1);
}

// Stands in for the category refresher. It reports as stale the keys listed in stale, written as
// book id, underscore, type, and notes each refresh asked for under the same kind of key. The
// completion callback is left uncalled.
class BookRulesRefresher final : public ICategoryRefresher {
public:
    bool needRefresh(qint64 bookId, int type) override { return stale.contains(QStringLiteral("%1_%2").arg(bookId).arg(type)); }
    void refresh(qint64 bookId, int type, Done) override { asked.append(QStringLiteral("%1_%2").arg(bookId).arg(type)); }
    QStringList stale;
    QStringList asked;
};

TEST_F(BookRulesTest, SwitchingMakesTheBookCurrentAndRefreshesStaleCategories) {
    Book target = book(12);
    store({target});
    // The stored flag for book 12 and the provider start out different, so the provider can end up
    // false only if the switch reads the new book's flag.
    KV::saveUserBool(QStringLiteral("budget_main_entry_12"), false);
    homeBudgetEnableProvider().set(true);
    auto refresher = std::make_shared<BookRulesRefresher>();
    // Just type 1 of the target book is marked as stale. That is enough for a refresh, which is
    // then asked for with type -1.
    refresher->stale = {QStringLiteral("12_1")};
    events.clear();
    EXPECT_TRUE(BookListPagePresenterImpl::switchToBook(target, refresher));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), 12);
    EXPECT_EQ(events, QStringList{QStringLiteral("book.switch")});
    EXPECT_EQ(toasts.texts, QStringList{S::current().book_switch_done()});
    EXPECT_FALSE(homeBudgetEnableProvider().value());
    // One stale type refreshes both trees in one call.
    EXPECT_EQ(refresher->asked, QStringList{QStringLiteral("12_-1")});
    // The current book again: nothing.
    EXPECT_FALSE(BookListPagePresenterImpl::switchToBook(target, refresher));
    // Still the toast of the first switch; choosing the current book again adds none.
    EXPECT_EQ(toasts.texts.size(), 1);
    // Logged out: the manager refuses.
    AccountManager::instance().onLogout();
    EXPECT_FALSE(BookListPagePresenterImpl::switchToBook(book(13), refresher));
}

TEST_F(BookRulesTest, ACopyIsStoredLocallyWithoutAnEventOrRecord) {
    const qint64 source = serverBook(QStringLiteral("Source"), {{"cover", "c.jpg"}});
    // Built from the id and the owner alone. The name and cover expected in the copy therefore
    // have to come from the server and not from this object.
    Book original(source, kBookUser);
    events.clear();
    const std::optional<Book> copy = QCoro::waitFor(BookListPagePresenterImpl::copyBook(original));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->bookId, source);
    EXPECT_EQ(copy->name, QStringLiteral("Source"));
    EXPECT_EQ(copy->cover, QStringLiteral("c.jpg"));
    EXPECT_TRUE(BookDao().findById(copy->bookId));
    EXPECT_TRUE(events.isEmpty());
    // The copy does not count as a refresh of the shown list, so that list is still due for a load
    // from the server.
    EXPECT_TRUE(functions::isExpired(BookListPresenterImpl::refreshKey(book_list::kShown), book_list::kRefreshLifetimeMs));
    // A book the user cannot reach: none, and the server's message shows.
    EXPECT_FALSE(QCoro::waitFor(BookListPagePresenterImpl::copyBook(book(4242))));
    // The one toast belongs to the failed copy, so the successful copy before it showed none.
    EXPECT_EQ(toasts.texts.size(), 1);
}

TEST_F(BookRulesTest, TheGuideOpensOnlyAWebAddress) {
    // With no address saved by this test, the built-in answer is already an https address.
    EXPECT_TRUE(BookListPagePresenterImpl::guideUrl().startsWith(QStringLiteral("https://")));
    // A saved address with another scheme is passed over in favour of an https one, while the
    // https address saved further down is returned unchanged.
    ApiConfigs::save(QStringLiteral("multibook_url"), "file:///etc/passwd");
    EXPECT_TRUE(BookListPagePresenterImpl::guideUrl().startsWith(QStringLiteral("https://")));
    ApiConfigs::save(QStringLiteral("multibook_url"), "https://help.example.org/books");
    EXPECT_EQ(BookListPagePresenterImpl::guideUrl(), QStringLiteral("https://help.example.org/books"));
}

}  // namespace
