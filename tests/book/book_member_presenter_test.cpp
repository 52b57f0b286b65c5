// The book detail's logic against zelto-server on a real database file: who
// may do what with a book, the members from the server (also stored when the
// page closed meanwhile), removing a member, quitting a book (its synced
// bills and member rows leave with it, the home lists reload only for the
// current book), and hiding or showing a book with the wanted state, put
// back when the server refuses.
#include <gtest/gtest.h>

#include <set>

#include "bean/bill.h"
#include "book/book_member_presenter_impl.h"
#include "book_list_test_fixture.h"
#include "database/bill_dao.h"
#include "database/book_member_dao.h"
#include "support/bill_fixtures.h"

namespace {

using booktest::kBookUser;
using Action = BookMemberPresenterImpl::Action;
using Quit = BookMemberPresenterImpl::Quit;
// Plays two roles: the member who joins books of u1, and the owner of the books that u1 may not
// manage.
const QString kMember = QStringLiteral("u2");

// Keeps one entry per call, so the size of lists shows whether a refused or late reply reached the
// view.
class RecordingMemberView final : public BookMemberView {
public:
    void onGetMembers(const QList<BookMember>& members) override { lists.append(members); }
    QList<QList<BookMember>> lists;
};

// Adds three handlers to those of the base: the bill reload is recorded as "bills", a delete as
// "book.delete:<id>", and each reload of the book lists notes the book current at that moment.
class BookMemberTest : public booktest::BookListFixture {
protected:
    void SetUp() override {
        // Must come first, because the base resets the event bus and a handler registered earlier
        // would be at risk.
        BookListFixture::SetUp();
        if (HasFatalFailure()) return;
        _listeners.push_back(EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("bills")); }));
        EventBus::instance().addListener(QString(EventNames::billMainRefreshLocal), _listeners.back());
        _listeners.push_back(EventBus::makeListener([this](const QVariant& argument) {
            events.append(QStringLiteral("book.delete:%1").arg(argument.toList().value(0).toLongLong()));
        }));
        EventBus::instance().addListener(QString(EventNames::bookDelete), _listeners.back());
        // Which book was current when the book lists were told to reload.
        _listeners.push_back(EventBus::makeListener([this](const QVariant&) {
            // Asked inside the handler, not after the action, so the value shows whether the
            // fallback came before or after the reload.
            currentAtRefresh.append(BookManager::instance().getCurrentBookId());
        }));
        EventBus::instance().addListener(QString(EventNames::bookRefreshLocal), _listeners.back());
    }
    // A book of u1 shared with u2, as the server lists it for `viewer`,
    // stored locally.
    Book sharedBook(const QString& name, const QString& viewer = kBookUser) {
        // Goes the whole way through the server: u1 creates the book and fetches an invite code,
        // u2 joins with it, and the viewer's own list supplies the record that is stored.
        const qint64 id = serverBook(name);
        const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(kBookUser, id));
        EXPECT_TRUE(code.dataAs<QString>());
        const APIResult joined = QCoro::waitFor(BookAPI().joinBookByCode(kMember, *code.dataAs<QString>()));
        EXPECT_TRUE(joined.isSuccess());
        const APIResult listed = QCoro::waitFor(BookAPI().list(viewer, -1));
        for (const Book& b : *listed.dataAs<QList<Book>>())
            if (b.bookId == id) {
                BookDao().insertOrReplace(b);
                return b;
            }
        // The test is marked failed here, and the caller still gets a book with the right id to go
        // on with.
        ADD_FAILURE() << "not listed";
        return book(id);
    }
    // Keeps the order of the list, so comparing the result also checks the order of the members.
    static QStringList memberIds(const QList<BookMember>& members) {
        QStringList ids;
        for (const BookMember& m : members) ids.append(m.userId);
        return ids;
    }
    static QList<BookMember> serverMembers(qint64 bookId) {
        const APIResult listed = QCoro::waitFor(BookAPI().members(kBookUser, bookId));
        // A refused request gives an empty list, which then fails the caller's comparison.
        return listed.dataAs<QList<BookMember>>() ? *listed.dataAs<QList<BookMember>>() : QList<BookMember>{};
    }
    static std::set<qint64> hiddenOnServer() {
        std::set<qint64> ids;
        // Passing 0 selects the hidden books: a book is listed here after it was hidden and is
        // gone again once shown.
        const APIResult listed = QCoro::waitFor(BookAPI().list(kBookUser, 0));
        for (const Book& b : *listed.dataAs<QList<Book>>()) ids.insert(b.bookId);
        return ids;
    }
    QList<qint64> currentAtRefresh;
};

// Runs the permission table for an own book, a book of u2 and the default book. An empty refusal
// means the action is allowed; otherwise it is the exact toast expected. The default book may be
// edited and migrated, but not hidden, deleted or shared.
TEST_F(BookMemberTest, TheOwnerMayDoEverythingAMemberOnlyTheCategoriesAndQuitting) {
    const QString editOther = S::current().book_can_not_edit_other_book();
    const struct {
        Book book;
        Action action;
        QString refusal;
    } cases[] = {
        {book(5), Action::Edit, {}},
        {book(5), Action::Visible, {}},
        {book(5), Action::Migrate, {}},
        {book(5), Action::Clear, {}},
        {book(5), Action::Delete, {}},
        {book(5), Action::Invite, {}},
        {Book(6, kMember), Action::Edit, editOther},
        {Book(6, kMember), Action::Visible, editOther},
        {Book(6, kMember), Action::Migrate, QStringLiteral("Only the owner of the ledger can migrate")},
        {Book(6, kMember), Action::Clear, QStringLiteral("Only the owner of the book can clear bills")},
        {Book(6, kMember), Action::Delete, QStringLiteral("Cannot delete books owned by others")},
        {Book(6, kMember), Action::Invite, QStringLiteral("Only the creator of the account book can invite members")},
        {Book::newDefaultBook(), Action::Edit, {}},
        {Book::newDefaultBook(), Action::Visible, QStringLiteral("Cannot hide the default ledger")},
        {Book::newDefaultBook(), Action::Migrate, {}},
        {Book::newDefaultBook(), Action::Delete, QStringLiteral("Cannot delete the default ledger")},
        {Book::newDefaultBook(),
         Action::Invite,
         QStringLiteral("The initial account book is owned privately and does not support sharing for now")},
    };
    for (const auto& c : cases) {
        BookMemberPresenterImpl presenter(nullptr, c.book);
        // One sink serves all cases, so the toast of the previous case has to go first.
        toasts.texts.clear();
        EXPECT_EQ(presenter.allow(c.action), c.refusal.isEmpty()) << c.book.bookId << " " << int(c.action);
        // value(0) is an empty string when no toast came, so this also fails if an allowed action
        // shows one.
        EXPECT_EQ(toasts.texts.value(0), c.refusal) << c.book.bookId << " " << int(c.action);
    }
    // The row of each member offers what the user's rights give.
    BookMemberPresenterImpl own(nullptr, book(5));
    // In an own book the other member can be removed but the owner has no way to quit; in a joined
    // book the user can quit but not remove the owner.
    EXPECT_EQ(own.quitMessage(kMember), S::current().book_member_remove_confirm());
    EXPECT_FALSE(own.quitMessage(kBookUser));
    BookMemberPresenterImpl joined(nullptr, Book(6, kMember));
    EXPECT_EQ(joined.quitMessage(kBookUser), S::current().book_member_quit_confirm());
    EXPECT_FALSE(joined.quitMessage(kMember));
    // The refusal is decided locally, as the check on requests below confirms that nothing was
    // sent.
    EXPECT_EQ(QCoro::waitFor(joined.quitBook(kMember)), Quit::Refused);
    EXPECT_TRUE(requestsTo("book/quit").isEmpty());
}

TEST_F(BookMemberTest, MembersComeFromTheServerAndReplaceTheBooksLocalRows) {
    const Book household = sharedBook(QStringLiteral("Household"));
    // The server does not know u9 as a member, so this row must disappear when the fetched list
    // replaces the stored one.
    BookMemberDao().saveAll({std::make_shared<BookMember>(household.bookId, QStringLiteral("Gone"), QStringLiteral("u9"))},
                            household.bookId);
    RecordingMemberView view;
    BookMemberPresenterImpl presenter(&view, household);
    QCoro::waitFor(presenter.getMembers(kBookUser, household.bookId));
    ASSERT_EQ(view.lists.size(), 1);
    EXPECT_EQ(memberIds(view.lists[0]), (QStringList{kBookUser, kMember}));
    // The DAO returns pointers, so the lambda copies the members into the plain list that
    // memberIds takes.
    EXPECT_EQ(memberIds([&] {
                  QList<BookMember> out;
                  for (const auto& m : BookMemberDao().listByBook(household.bookId)) out.append(*m);
                  return out;
              }()),
              (QStringList{kBookUser, kMember}));

    // A refusal leaves the view and the rows alone.
    ASSERT_TRUE(_server->script({{"path", "book/members"}, {"ec", 500}, {"em", "Busy"}, {"times", 1}}));
    QCoro::waitFor(presenter.getMembers(kBookUser, household.bookId));
    EXPECT_EQ(view.lists.size(), 1);
    EXPECT_EQ(BookMemberDao().listByBook(household.bookId).size(), 2);
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Busy")));

    // A reply after the page closed reaches no view but is still stored.
    BookMemberDao().saveAll({}, household.bookId);
    // The rows were just emptied, so the two found at the end can come from the late reply alone.
    auto closing = std::make_unique<BookMemberPresenterImpl>(&view, household);
    // A QCoro task starts running at the call, so the fetch is under way when the presenter is
    // destroyed. From then on the coroutine may not rely on the presenter, yet it still has to
    // store the rows.
    QCoro::Task<> late = closing->getMembers(kBookUser, household.bookId);
    closing.reset();
    QCoro::waitFor(std::move(late));
    // The view itself is still alive, so an unchanged count means the reply was held back on
    // purpose.
    EXPECT_EQ(view.lists.size(), 1);
    EXPECT_EQ(BookMemberDao().listByBook(household.bookId).size(), 2);
}

TEST_F(BookMemberTest, TheOwnerRemovesAMemberFromTheListAtOnce) {
    const Book household = sharedBook(QStringLiteral("Household"));
    RecordingMemberView view;
    BookMemberPresenterImpl presenter(&view, household);
    QCoro::waitFor(presenter.getMembers(kBookUser, household.bookId));
    // Hands the received list back to the presenter; the checks below read it through members() to
    // see whether quitBook changed it.
    presenter.setMembers(view.lists.value(0));
    ASSERT_TRUE(_server->script({{"path", "book/quit"}, {"ec", 500}, {"em", "Busy"}, {"times", 1}}));
    EXPECT_EQ(QCoro::waitFor(presenter.quitBook(kMember)), Quit::Failed);
    EXPECT_EQ(memberIds(presenter.members()), (QStringList{kBookUser, kMember}));
    // The scripted refusal applied once, so this second try reaches the real handler and the
    // member goes from both the list and the server.
    EXPECT_EQ(QCoro::waitFor(presenter.quitBook(kMember)), Quit::Removed);
    EXPECT_EQ(memberIds(presenter.members()), QStringList{kBookUser});
    EXPECT_EQ(memberIds(serverMembers(household.bookId)), QStringList{kBookUser});
    EXPECT_TRUE(BookDao().findById(household.bookId)) << "the owner keeps the book";
}

// A member quits the current book or another: the book, its synced bills and
// its member rows go; the home lists reload only for the current book.
TEST_F(BookMemberTest, AMemberQuitsAndTheBookLeavesTheLocalDatabaseWhole) {
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "current book" : "another book");
        // The second pass starts with u2 logged in, so u1 must return to share the next book. Just
        // the two managers are reset, not the event bus, so the handlers from SetUp keep
        // recording.
        AccountManager::resetForTests();
        BookManager::resetForTests();
        login(kBookUser);
        const Book household = sharedBook(QStringLiteral("Household"), kMember);
        // Changes the user from the owner who shared the book to the member who is about to quit
        // it.
        AccountManager::resetForTests();
        BookManager::resetForTests();
        login(kMember);
        BookManager::instance().init();
        if (current) {
            ASSERT_TRUE(BookManager::instance().switchBook(household, false));
        }
        // Both passes use the same database and the first leaves bill 2 behind, so the second
        // works with 11 and 12.
        Bill synced = fixtures::bill(current ? 1 : 11, 0, 5);
        synced.bookId = household.bookId;
        synced.status = Bill::kStatusSynced;
        BillDao().insertOrReplace(synced);
        // Differs from the synced bill in id and book alone, so its survival shows that bills are
        // removed by book and not by status.
        Bill other = synced;
        other.id = current ? 2 : 12;
        other.bookId = Book::kDefaultBookId;
        BillDao().insertOrReplace(other);
        BookMemberDao().saveAll({std::make_shared<BookMember>(household.bookId, QStringLiteral("Me"), kMember)},
                                household.bookId);
        // Removes the events of the preparation, so those found below come from quitting.
        events.clear();

        BookMemberPresenterImpl presenter(nullptr, household);
        EXPECT_EQ(QCoro::waitFor(presenter.quitBook(kMember)), Quit::Quit);
        EXPECT_FALSE(BookDao().findById(household.bookId));
        EXPECT_FALSE(BillDao().findById(synced.id));
        EXPECT_TRUE(BillDao().findById(other.id));
        EXPECT_TRUE(BookMemberDao().listByBook(household.bookId).isEmpty());
        // Holds in both passes: the current book was left for the default one, or the default one
        // was current all along.
        EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
        EXPECT_TRUE(events.contains(QStringLiteral("book.delete:%1").arg(household.bookId)));
        // Must be equal, not merely present: the bill lists reload when the current book goes and
        // stay untouched when another one does.
        EXPECT_EQ(events.contains(QStringLiteral("bills")), current);
    }
}

TEST_F(BookMemberTest, HidingAndShowingSendTheWantedStateAndARefusalIsPutBack) {
    const Book household = book(serverBook(QStringLiteral("Household")));
    BookDao().insertOrReplace(household);
    // Made current so that hiding it has a fallback to perform.
    ASSERT_TRUE(BookManager::instance().switchBook(household, false));
    BookMemberPresenterImpl presenter(nullptr, household);

    // Hiding the current book falls back to the default book before the
    // lists reload.
    EXPECT_TRUE(QCoro::waitFor(presenter.toggleVisible()));
    EXPECT_FALSE(presenter.book().isVisible());
    EXPECT_FALSE(BookDao().findById(household.bookId)->isVisible());
    // A single entry holding the default id proves two things: the lists were reloaded once, and
    // the fallback had already happened.
    EXPECT_EQ(currentAtRefresh, QList<qint64>{Book::kDefaultBookId});
    EXPECT_EQ(hiddenOnServer(), std::set<qint64>{household.bookId});
    // The form carries the wanted state, 0 for hidden and 1 for shown, so sending the same request
    // twice would not flip the book back.
    EXPECT_EQ(requestsTo("book/visible").last()["form"].value("v", std::string()), "0");

    // Showing it leaves the current book alone.
    EXPECT_TRUE(QCoro::waitFor(presenter.toggleVisible()));
    EXPECT_TRUE(BookDao().findById(household.bookId)->isVisible());
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
    EXPECT_TRUE(hiddenOnServer().empty());
    EXPECT_EQ(requestsTo("book/visible").last()["form"].value("v", std::string()), "1");

    // A refused hide puts the row back and reloads the lists again.
    currentAtRefresh.clear();
    ASSERT_TRUE(_server->script({{"path", "book/visible"}, {"ec", 500}, {"em", "Busy"}, {"times", 1}}));
    EXPECT_FALSE(QCoro::waitFor(presenter.toggleVisible()));
    EXPECT_TRUE(presenter.book().isVisible());
    EXPECT_TRUE(BookDao().findById(household.bookId)->isVisible());
    // One reload for the hide shown at once, and one more when the refusal takes it back.
    EXPECT_EQ(currentAtRefresh.size(), 2);
    EXPECT_TRUE(hiddenOnServer().empty());

    // The default book is never hidden.
    const qsizetype sent = requestsTo("book/visible").size();
    BookMemberPresenterImpl defaultBook(nullptr, Book::newDefaultBook());
    EXPECT_FALSE(QCoro::waitFor(defaultBook.toggleVisible()));
    EXPECT_EQ(toasts.texts.last(), "Cannot hide the default ledger");
    EXPECT_EQ(requestsTo("book/visible").size(), sent);
}

TEST_F(BookMemberTest, ARefusedHideOfTheCurrentBookKeepsItCurrentAndKeepsNewerChanges) {
    const Book household = book(serverBook(QStringLiteral("Household")));
    BookDao().insertOrReplace(household);
    ASSERT_TRUE(BookManager::instance().switchBook(household, false));
    BookMemberPresenterImpl presenter(nullptr, household);
    ASSERT_TRUE(_server->script({{"path", "book/visible"}, {"ec", 500}, {"em", "Busy"}, {"times", 1}}));
    // Runs up to its first wait at the call, so the local part of hiding is done when control
    // returns: the default book is current although the server has not answered.
    QCoro::Task<bool> hiding = presenter.toggleVisible();
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
    // The book list reloads from the server while the request runs.
    Book renamed = *BookDao().findById(household.bookId);
    renamed.name = QStringLiteral("Family");
    BookDao().insertOrReplace(renamed);
    EXPECT_FALSE(QCoro::waitFor(std::move(hiding)));
    const BookDao::Ptr stored = BookDao().findById(household.bookId);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isVisible());
    // Putting back the record kept from before the hide would restore the old name as well, so the
    // undo may touch no more than the visibility.
    EXPECT_EQ(stored->name, QStringLiteral("Family"));
    // The hide moved the user to the default book, so its refusal has to make the household
    // current again too.
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), household.bookId);
    EXPECT_TRUE(presenter.book().isVisible());
}

}  // namespace
