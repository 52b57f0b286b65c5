// Deleting a book against zelto-server: the owner rule, and after the
// server's yes the book, its synced bills and its members leave the local
// database together while the current book falls back to the default.
#include <gtest/gtest.h>

#include "bean/book_member.h"
#include "book/book_delete_presenter_impl.h"
#include "book_list_test_fixture.h"
#include "database/bill_dao.h"
#include "database/book_member_dao.h"
#include "support/bill_fixtures.h"

namespace {

using booktest::kBookUser;
using BookDeleteResult = BookDeletePresenterImpl::Result;

// Sets up a book that exists both on zelto-server and in the local tables, runs startDelete on it,
// and then looks at what is left locally. Local rows may go only after the server has agreed, so
// the tests compare the tables after a success, after a refusal made without a request, and after
// a server error.
class BookDeleteTest : public booktest::BookListFixture {
protected:
    Book storedServerBook(const QString& name) {
        const qint64 id = serverBook(name);
        // The book is read back through the list call, so the stored row is the server's own copy
        // rather than one built by hand.
        const APIResult listed = QCoro::waitFor(BookAPI().list(kBookUser, -1));
        for (const Book& b : *listed.dataAs<QList<Book>>())
            if (b.bookId == id) {
                BookDao().insertOrReplace(b);
                return b;
            }
        // A function that returns a value can't use a fatal gtest assertion. This marks the test
        // as failed and a plain book is returned so that the caller can go on.
        ADD_FAILURE() << "not listed";
        return book(id);
    }
    static void bill(qint64 id, qint64 bookId, int status) {
        Bill b = fixtures::bill(id, 0, 5);
        b.bookId = bookId;
        b.status = status;
        BillDao().insertOrReplace(b);
    }
};

TEST_F(BookDeleteTest, DeletingTheCurrentBookTakesItsSyncedBillsAndMembersAndFallsBackToTheDefault) {
    const Book household = storedServerBook(QStringLiteral("Household"));
    bill(1, household.bookId, Bill::kStatusSynced);
    // Bills 1 and 2 differ only in status, which shows that the delete picks bills by sync state
    // as well as by book. Bill 3 is synced but belongs to another book.
    bill(2, household.bookId, Bill::kStatusChanged);
    bill(3, Book::kDefaultBookId, Bill::kStatusSynced);
    BookMember member(household.bookId, QStringLiteral("Me"), kBookUser);
    BookMemberDao().saveAll({std::make_shared<BookMember>(member)}, household.bookId);
    // The book has to be current before the delete, or the fallback to the default book would not
    // be exercised. Events raised so far are dropped, so the check below concerns the delete
    // alone.
    ASSERT_TRUE(BookManager::instance().switchBook(household, false));
    events.clear();

    BookDeletePresenterImpl presenter(household);
    EXPECT_EQ(QCoro::waitFor(presenter.startDelete()), BookDeleteResult::Deleted);
    EXPECT_FALSE(BookDao().findById(household.bookId));
    EXPECT_FALSE(BillDao().findById(1));
    EXPECT_TRUE(BillDao().findById(2)) << "a bill waiting for the push stays";
    EXPECT_TRUE(BillDao().findById(3));
    EXPECT_TRUE(BookMemberDao().listByBook(household.bookId).isEmpty());
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
    EXPECT_TRUE(events.contains(QStringLiteral("book_refresh_local")));
    EXPECT_EQ(requestsTo("book/delete").size(), 1);
}

TEST_F(BookDeleteTest, TheDefaultBookAndOthersBooksAreRefusedAndAFailureKeepsEverything) {
    // Two separate reasons for a refusal: the default book can't be deleted, and book 42 belongs
    // to u9 rather than to the logged-in user.
    EXPECT_EQ(QCoro::waitFor(BookDeletePresenterImpl(Book::newDefaultBook()).startDelete()), BookDeleteResult::Refused);
    EXPECT_EQ(QCoro::waitFor(BookDeletePresenterImpl(Book(42, QStringLiteral("u9"))).startDelete()), BookDeleteResult::Refused);
    // Both refusals are decided locally, before the server is asked.
    EXPECT_TRUE(requestsTo("book/delete").isEmpty());

    const Book household = storedServerBook(QStringLiteral("Household"));
    bill(1, household.bookId, Bill::kStatusSynced);
    // One delete request is answered with an error, after the book and a synced bill have been
    // stored, so there is something that could be lost.
    ASSERT_TRUE(_server->script({{"path", "book/delete"}, {"ec", 500}, {"em", "Busy"}, {"times", 1}}));
    BookDeletePresenterImpl presenter(household);
    EXPECT_EQ(QCoro::waitFor(presenter.startDelete()), BookDeleteResult::Failed);
    EXPECT_FALSE(presenter.loading());
    // The book row and the synced bill, which a successful delete would remove, are both still
    // there because the local removal waits for the server's yes.
    EXPECT_TRUE(BookDao().findById(household.bookId));
    EXPECT_TRUE(BillDao().findById(1));
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Busy")));
}

}  // namespace
