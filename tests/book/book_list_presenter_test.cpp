// The book lists: local order, staleness, the server load that replaces the
// local rows, and the check of the current book against the server's copy.
#include "book/book_list_presenter_impl.h"

#include "book/book_list_test_fixture.h"
#include "core/kv/expire_records.h"
#include "database/book_member_dao.h"
#include "support/qt_printers.h"

using namespace booktest;

namespace {

// What a view was told, in order: "n books/finished" or "none/finished".
class RecordingBookListView final : public BookListView {
public:
    // Tests how the list presenter joins the local book table, the server's list and the time of
    // the last refresh. A refresh shows local rows first and asks the server if they are stale; a
    // server load replaces the rows of its kind, records the time and compares the current book
    // with the new copy. This view writes each report down as one short text, so a test can
    // compare the whole sequence. Time comes from the fixture's nowMs, which tests move by hand.
    void onGetList(const std::optional<QList<Book>>& list, bool finished) override {
        calls.append((list ? QStringLiteral("%1").arg(list->size()) : QStringLiteral("none")) +
                     (finished ? QStringLiteral("/finished") : QStringLiteral("/more")));
        // A report without a list leaves the last one as it was.
        if (list) last = *list;
    }
    QStringList calls;
    QList<Book> last;
};

class BookListPresenterTest : public BookListFixture {};

TEST_F(BookListPresenterTest, LocalReadIsTheUsersBooksOfTheKindInListOrder) {
    Book other = book(9);
    other.userid = QStringLiteral("u2");
    // Books 8 and 9 both belong to u2. Book 8 names the logged-in user as a member and is listed,
    // while book 9 does not and is left out.
    Book shared = book(8, 1, 1, 5);
    shared.userid = QStringLiteral("u2");
    shared.memberId = kBookUser;
    store({book(1, 1, 2, 10), book(2, 0, 0, 10), book(3, 1, 0, 20), book(4, 1, 0, 15), other, shared});
    BookListPresenterImpl presenter;
    // Books 4 and 3 share sort 0, so the older one, created at 15 rather than 20, comes first.
    // Then follow book 8 with sort 1 and book 1 with sort 2.
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kShown)), (QList<qint64>{4, 3, 8, 1}));
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kHidden)), (QList<qint64>{2}));
    // Book 2 has sort 0 but is hidden, so it comes after all the shown books.
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kAll)), (QList<qint64>{4, 3, 8, 1, 2}));
}

TEST_F(BookListPresenterTest, SortShowsVisibleFirstThenSortThenCreateTime) {
    struct Case {
        const char* name;
        QList<Book> books;
        QList<qint64> order;
    };
    // The keys apply in turn: visibility, then sort, then creation time. A missing sort ranks
    // behind any number, so in the fourth case book 2 with sort 4 leads although it is newer.
    const QList<Case> cases = {
        {"sort 3 and 1", {book(1, 1, 3), book(2, 1, 1)}, {2, 1}},
        {"equal sort, older first", {book(1, 1, 2, 50), book(2, 1, 2, 40)}, {2, 1}},
        {"shown before hidden", {book(1, 0, 0), book(2, 1, 9)}, {2, 1}},
        {"no sort after a sort", {book(1, 1, std::nullopt, 1), book(2, 1, 4, 9)}, {2, 1}},
        {"two without sort by time", {book(1, 1, std::nullopt, 9), book(2, 1, std::nullopt, 1)}, {2, 1}},
    };
    for (const Case& c : cases) {
        // The sort works in place and the cases are const, so it gets a copy.
        QList<Book> list = c.books;
        BookListPresenterImpl::_sortBookList(list);
        EXPECT_EQ(ids(list), c.order) << c.name;
    }
}

TEST_F(BookListPresenterTest, NeedRefreshByKindAtTheLifetimeAndOnePast) {
    const QList<Book> some{book(1)};
    BookListPresenterImpl presenter;
    // Nothing recorded, or an empty list: always stale.
    EXPECT_TRUE(presenter.needRefresh(some, book_list::kShown));
    // Even with a record made just now, an empty or absent list counts as stale.
    functions::recordExpire(BookListPresenterImpl::refreshKey(book_list::kShown));
    EXPECT_TRUE(presenter.needRefresh(QList<Book>{}, book_list::kShown));
    EXPECT_TRUE(presenter.needRefresh(std::nullopt, book_list::kShown));
    // The clock goes forward for the hidden list's record and then back to the start, so the ages
    // in the table count from the shown list's record.
    nowMs += 3600000;  // the hidden list is recorded an hour later
    functions::recordExpire(BookListPresenterImpl::refreshKey(book_list::kHidden));
    nowMs = kBookStartMs;

    struct Case {
        qint64 ageMs;  // since the shown list was recorded
        bool shown;
        bool hidden;
        bool all;
    };
    // The lifetime is 43200000 ms, or 12 hours, and a list is still fresh at exactly that age. The
    // hidden list was recorded 3600000 ms later, so it turns stale at 46800001. The combined kind
    // is stale as soon as one of the two is.
    const QList<Case> cases = {
        {0, false, false, false},
        {43200000, false, false, false},
        {43200001, true, false, true},
        {43200000 + 3600000, true, false, true},
        {43200000 + 3600001, true, true, true},
    };
    for (const Case& c : cases) {
        nowMs = kBookStartMs + c.ageMs;
        EXPECT_EQ(presenter.needRefresh(some, book_list::kShown), c.shown) << c.ageMs;
        EXPECT_EQ(presenter.needRefresh(some, book_list::kHidden), c.hidden) << c.ageMs;
        EXPECT_EQ(presenter.needRefresh(some, book_list::kAll), c.all) << c.ageMs;
    }
    EXPECT_EQ(BookListPresenterImpl::refreshKey(1), QStringLiteral("book_refresh_1"));
    EXPECT_EQ(BookListPresenterImpl::refreshKey(0), QStringLiteral("book_refresh_0"));
}

TEST_F(BookListPresenterTest, UnforcedRefreshOfAnEmptyListShowsItThenTheServersList) {
    const qint64 id = serverBook(QStringLiteral("Trip"));
    RecordingBookListView view;
    BookListPresenterImpl presenter(&view);
    // The empty table is reported first as "0/more", and because an empty list is stale the server
    // is asked and its two books arrive as the final report.
    QCoro::waitFor(presenter.refresh(book_list::kShown, false));
    // The user's default book comes first in the server's list.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("0/more"), QStringLiteral("2/finished")}));
    EXPECT_EQ(ids(view.last), (QList<qint64>{Book::kDefaultBookId, id}));
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kShown)), (QList<qint64>{Book::kDefaultBookId, id}));
    // A load that brought books records its time, which is what keeps the next refresh local.
    EXPECT_FALSE(functions::isExpired(BookListPresenterImpl::refreshKey(book_list::kShown), book_list::kRefreshLifetimeMs));

    // Fresh now: the next unforced refresh stays local.
    view.calls.clear();
    // The count is taken beforehand and compared afterwards, which shows that the second refresh
    // sent no request.
    const qsizetype asked = requestsTo("book/list").size();
    QCoro::waitFor(presenter.refresh(book_list::kShown, false));
    // When the local list is fresh it is also the final one, so it is reported once, as finished.
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("2/finished")});
    EXPECT_EQ(requestsTo("book/list").size(), asked);
}

TEST_F(BookListPresenterTest, LoggedOutAForcedRefreshDoesNothingAndAnUnforcedOneOnlyShowsLocal) {
    store({book(1)});
    AccountManager::instance().onLogout();
    RecordingBookListView view;
    BookListPresenterImpl presenter(&view);
    QCoro::waitFor(presenter.refresh(book_list::kShown, true));
    EXPECT_TRUE(view.calls.isEmpty());
    QCoro::waitFor(presenter.refresh(book_list::kShown, false));
    // Book 1 is stored, yet the list is empty because local reads go by the logged-in user. The
    // report says more is to come, but without a login no server load follows.
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("0/more")});
    EXPECT_TRUE(requestsTo("book/list").isEmpty());
}

TEST_F(BookListPresenterTest, AnEmptyServerListClearsItsKindOnlyAndRecordsNothing) {
    store({book(1, 1), book(2, 0)});
    // The server answers with success and an empty list, which is a valid result and is handled
    // differently from a failed load.
    ASSERT_TRUE(_server->script({{"path", "book/list"}, {"ec", 200}, {"data", {{"list", Json::array()}}}, {"times", 1}}));
    BookListPresenterImpl presenter;
    const std::optional<QList<Book>> list = QCoro::waitFor(presenter.loadFromAPI(book_list::kShown));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
    // An empty reply still replaces the rows of its kind, so shown book 1 is gone while hidden
    // book 2 stays.
    EXPECT_TRUE(presenter.loadFromDB(book_list::kShown).isEmpty());
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kHidden)), QList<qint64>{2});
    // A list that isn't empty is passed here, so the result can be stale only because the empty
    // reply recorded no refresh time.
    EXPECT_TRUE(presenter.needRefresh(QList<Book>{book(3)}, book_list::kShown));
}

TEST_F(BookListPresenterTest, AFailedLoadTellsTheViewAndKeepsEverything) {
    store({book(1)});
    ASSERT_TRUE(_server->script({{"path", "book/list"}, {"ec", 500}, {"em", "down"}}));
    RecordingBookListView view;
    BookListPresenterImpl presenter(&view);
    EXPECT_FALSE(QCoro::waitFor(presenter.loadFromAPI(book_list::kShown)));
    // The view gets a final report without a list. That sets a failure apart from an empty list,
    // which would be reported as "0".
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("none/finished")});
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kShown)), QList<qint64>{1});
    EXPECT_EQ(toasts.texts, QStringList{QStringLiteral("down")});
}

TEST_F(BookListPresenterTest, MembersAreReplacedPerBookAndKeptWhenAReplyHasNone) {
    Book withMembers = book(1);
    withMembers.members = QList<BookMember>{BookMember(1, QStringLiteral("Ann"), kBookUser),
                                            BookMember(1, QStringLiteral("Bo"), QStringLiteral("u2"))};
    BookListPresenterImpl presenter;
    presenter.saveNewBookList({withMembers}, book_list::kShown);
    EXPECT_EQ(BookMemberDao().listByBook(1).size(), 2);

    Book fewer = book(1);
    fewer.members = QList<BookMember>{BookMember(1, QStringLiteral("Ann"), kBookUser)};
    Book none = book(2);
    Book empty = book(3);
    empty.members = QList<BookMember>{};
    // The reply names one member where two were stored. One remains afterwards, so members are
    // replaced for the book and not merged.
    presenter.saveNewBookList({fewer}, book_list::kShown);
    EXPECT_EQ(BookMemberDao().listByBook(1).size(), 1);
    // A reply without members (or an empty list) keeps what was stored.
    presenter.saveNewBookList({book(1), none, empty}, book_list::kShown);
    EXPECT_EQ(BookMemberDao().listByBook(1).size(), 1);
    EXPECT_EQ(ids(presenter.loadFromDB(book_list::kShown)), (QList<qint64>{1, 2, 3}));
}

TEST_F(BookListPresenterTest, TheCurrentBookIsComparedWithTheServersCopy) {
    struct Case {
        const char* name;
        Json server;            // the server's book: name, cover, range
        QString oldName;        // the record in use
        std::optional<QString> oldCover;
        std::optional<QString> oldRange;
        QStringList events;     // besides the list's own
    };
    // A changed name or cover raises "book.submit" with the book's id, and a range change at the
    // same time adds nothing further. A changed range alone raises "book.rangechanged". A value
    // absent on both sides is equal, and one present on a single side is a change.
    const QList<Case> cases = {
        {"all equal", {{"cover", "c.jpg"}, {"range", "m5"}}, "Home", QStringLiteral("c.jpg"), QStringLiteral("m5"), {}},
        {"m5 against m10", {{"cover", "c.jpg"}, {"range", "m10"}}, "Home", QStringLiteral("c.jpg"), QStringLiteral("m5"),
         {QStringLiteral("book.rangechanged")}},
        {"name and range changed", {{"cover", "c.jpg"}, {"range", "m10"}}, "Old", QStringLiteral("c.jpg"),
         QStringLiteral("m5"), {QStringLiteral("book.submit:ID")}},
        {"cover changed", {{"cover", "d.jpg"}}, "Home", QStringLiteral("c.jpg"), std::nullopt,
         {QStringLiteral("book.submit:ID")}},
        {"absent cover and range on both sides", Json::object(), "Home", std::nullopt, std::nullopt, {}},
        {"range set on one side only", {{"range", "y"}}, "Home", std::nullopt, std::nullopt,
         {QStringLiteral("book.rangechanged")}},
    };
    for (const Case& c : cases) {
        // Each round starts from an empty server, so the list holds no book from the round before.
        ASSERT_TRUE(_server->reset());
        const qint64 id = serverBook(QStringLiteral("Home"), c.server);
        Book old(id, kBookUser);
        old.name = c.oldName;
        old.cover = c.oldCover;
        if (c.oldRange) {
            BookConfig config;
            config.range = c.oldRange;
            old.config = config;
        }
        BookDao().insertOrReplace(old);
        // The old record has to be the current one before the load, as the comparison is made with
        // the book in use. The events of the switch itself are cleared afterwards.
        BookManager::instance().switchBook(old, false);
        events.clear();
        BookListPresenterImpl presenter;
        ASSERT_TRUE(QCoro::waitFor(presenter.loadFromAPI(book_list::kShown))) << c.name;
        QStringList expected;
        // The server assigns the id during the round, so the expected text has a placeholder for
        // it. The copy is needed because replace changes the string it is called on.
        for (const QString& e : c.events) expected.append(QString(e).replace(QStringLiteral("ID"), QString::number(id)));
        EXPECT_EQ(events, expected) << c.name;
        // The manager now holds the server's record.
        EXPECT_EQ(BookManager::instance().currentBook()->name, QStringLiteral("Home")) << c.name;
        // Back to the default book, so the next round's switch doesn't start from this round's
        // book.
        BookManager::instance().switchBook(Book::newDefaultBook(), false);
    }
}

TEST_F(BookListPresenterTest, ACurrentBookMissingFromTheListFallsBackUnlessItsRowStays) {
    const qint64 shown = serverBook(QStringLiteral("Shown"));
    BookListPresenterImpl presenter;
    ASSERT_TRUE(QCoro::waitFor(presenter.loadFromAPI(book_list::kShown)));
    // The stored row is used, so the current book equals the server's copy and later loads find no
    // difference to report.
    BookManager::instance().switchBook(*BookDao().findById(shown), false);

    // The hidden list does not hold it, but its row is still stored: it stays.
    events.clear();
    // A load of one kind replaces just the rows of that kind. The shown book's row survives, and
    // that is what keeps it current.
    ASSERT_TRUE(QCoro::waitFor(presenter.loadFromAPI(book_list::kHidden)));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), shown);
    EXPECT_TRUE(events.isEmpty());

    // Gone from the server: the shown list drops its row and the default
    // book takes over, without "book.submit".
    ASSERT_TRUE(QCoro::waitFor(BookAPI().remove(kBookUser, shown)).isSuccess());
    // The book was removed on the server alone, so its local row is still there until this load
    // replaces the shown rows.
    ASSERT_TRUE(QCoro::waitFor(presenter.loadFromAPI(book_list::kShown)));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
    EXPECT_EQ(events, QStringList{QStringLiteral("book.switch")});
}

}  // namespace
