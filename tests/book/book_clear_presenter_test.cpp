// Clearing a book's bills in a range of days, against zelto-server on a real
// database file, in a fixed time zone: the owner rule, the range checks,
// the bills removed up to and including the last second, the user log, and
// a refused clear that leaves everything as it was.
#include <gtest/gtest.h>

#include "bean/user_log.h"
#include "book/book_clear_presenter_impl.h"
#include "book_list_test_fixture.h"
#include "database/bill_dao.h"
#include "database/user_log_dao.h"
#include "support/bill_fixtures.h"
#include "support/test_home.h"

namespace {

using booktest::kBookUser;
using BookClearResult = BookClearPresenterImpl::Result;

// Drives the clear presenter the way a page would: choose a book, a start day and an end day, then
// run startClear. The outcome is read from four places: the requests zelto-server received, the
// rows left in the bill table, the user log, and the toasts and events that the fixture collects.
// The bill refresh event is added to the same events list as the fixture's own, so it can be
// checked there.
class BookClearTest : public booktest::BookListFixture {
protected:
    void SetUp() override {
        BookListFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the listener would be added to a half-built fixture.
        if (HasFatalFailure()) return;
        listenBills();
    }
    void listenBills() {
        _listeners.push_back(EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("refresh")); }));
        EventBus::instance().addListener(QString(EventNames::billMainRefreshLocal), _listeners.back());
    }
    // Bills of the book at the given local times, ids from 1.
    void bills(qint64 bookId, const QList<qint64>& times, const QString& user = kBookUser) {
        for (qint64 time : times) {
            // The counter belongs to the fixture, so ids run on across calls: five bills in a
            // first call get 1 to 5, and the next call starts at 6.
            Bill b = fixtures::bill(++_lastId, 0, 10, time);
            b.bookId = bookId;
            b.userid = user;
            BillDao().insertOrReplace(b);
        }
    }
    static QList<qint64> billIds() {
        QList<qint64> ids;
        for (const BillDao::Ptr& b : BillDao().listAll()) ids.append(b->id);
        // Sorted so that the comparisons with literal lists don't depend on the order in which the
        // table returns its rows.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // As a member it is in place before SetUp runs and lasts until after TearDown. The zone has no
    // clock change in March 2026, so a day there is exactly 86400 seconds.
    ScopedTimeZone _zone{"Asia/Shanghai"};
    qint64 _lastId = 0;
};

TEST_F(BookClearTest, OnlyAnOwnedBookIsClearedAndTheRangeMustBeInOrder) {
    Book own = book(5);
    Book shared(6, QStringLiteral("someone else"));
    // The constructor applies the owner rule too: another user's book is dropped and the presenter
    // starts without one.
    EXPECT_FALSE(BookClearPresenterImpl(shared).book());
    BookClearPresenterImpl presenter(own);
    EXPECT_EQ(presenter.book()->bookId, 5);
    // A refused choice leaves the earlier one in place, so book 5 is still selected afterwards.
    EXPECT_FALSE(presenter.chooseBook(shared));
    EXPECT_EQ(presenter.book()->bookId, 5);
    EXPECT_EQ(toasts.texts.last(), "Only the owner of the book can clear bills");

    BookClearPresenterImpl none;
    // canStart checks in order, first the book and then the range, and its toast names the first
    // thing that is lacking.
    EXPECT_FALSE(none.canStart());
    EXPECT_EQ(toasts.texts.last(), "Please select a ledger to clear");
    ASSERT_TRUE(none.chooseBook(own));
    EXPECT_FALSE(none.canStart());
    EXPECT_EQ(toasts.texts.last(), "Please choose a date range");
    // The end may be chosen before the start. The order is checked against whichever date is
    // already set, so a start of the 10th fails against an end of the 9th and stays unset.
    ASSERT_TRUE(none.chooseEnd(QDate(2026, 3, 9)));
    EXPECT_FALSE(none.chooseStart(QDate(2026, 3, 10)));
    EXPECT_EQ(toasts.texts.last(), "Start date cannot be later than end date");
    EXPECT_FALSE(none.startDate());
    // Start and end may be the same day. The end of the 8th tried next is refused and the 9th is
    // kept.
    ASSERT_TRUE(none.chooseStart(QDate(2026, 3, 9)));
    EXPECT_FALSE(none.chooseEnd(QDate(2026, 3, 8)));
    EXPECT_EQ(none.endDate(), QDate(2026, 3, 9));
    EXPECT_TRUE(none.canStart());
    // startClear repeats the checks itself, so calling it without canStart ends in Refused before
    // a request goes out.
    EXPECT_EQ(QCoro::waitFor(BookClearPresenterImpl().startClear()), BookClearResult::Refused);
    EXPECT_TRUE(requestsTo("data/clearbook").isEmpty());
}

TEST_F(BookClearTest, TheDaysBillsGoUpToAndIncludingTheLastSecondAndTheLogSaysSo) {
    const qint64 id = serverBook(QStringLiteral("Household"));
    Book household = book(id);
    household.name = QStringLiteral("Household");
    const qint64 first = fixtures::localTime(2026, 3, 9, 0, 0);
    // Ids 1 to 5 are the second before midnight, midnight, noon, 23:59:59 and the next midnight,
    // so both edges of the day have a bill on either side.
    bills(id, {first - 1, first, fixtures::localTime(2026, 3, 9, 12), first + 86399, first + 86400});
    bills(7, {first + 10});  // another book
    BookClearPresenterImpl presenter(household);
    ASSERT_TRUE(presenter.chooseStart(QDate(2026, 3, 9)));
    ASSERT_TRUE(presenter.chooseEnd(QDate(2026, 3, 9)));
    EXPECT_EQ(QCoro::waitFor(presenter.startClear()), BookClearResult::Cleared);

    const QList<Json> sent = requestsTo("data/clearbook");
    ASSERT_EQ(sent.size(), 1);
    // The chosen days travel as whole seconds in decimal text: local midnight of the start day,
    // and local midnight of the end day plus 86399.
    EXPECT_EQ(sent[0]["form"].value("start", std::string()), std::to_string(first));
    EXPECT_EQ(sent[0]["form"].value("end", std::string()), std::to_string(first + 86399));
    EXPECT_EQ(sent[0]["form"].value("bookid", std::string()), std::to_string(id));
    // Ids 2, 3 and 4 lie within the range and are gone. 1 and 5 are one second outside it, and 6
    // is inside the range but belongs to book 7.
    EXPECT_EQ(billIds(), (QList<qint64>{1, 5, 6}));
    EXPECT_TRUE(events.contains(QStringLiteral("refresh")));
    const QList<UserLogDao::Ptr> logs = UserLogDao().listAll();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0]->tag, "ClearBook");
    EXPECT_EQ(logs[0]->message,
              QStringLiteral("book=Household;id=bkk%1;start=2026-03-09 00:00:00;end=2026-03-09 23:59:59").arg(id));
}

TEST_F(BookClearTest, ARefusedClearKeepsTheBillsAndTheButtonWorksAgain) {
    const qint64 id = serverBook(QStringLiteral("Household"));
    bills(id, {fixtures::localTime(2026, 3, 9, 12)});
    BookClearPresenterImpl presenter(book(id));
    presenter.chooseStart(QDate(2026, 3, 1));
    presenter.chooseEnd(QDate(2026, 3, 31));
    // The scripted error answers one request, so the second startClear below reaches the server's
    // normal handling.
    ASSERT_TRUE(_server->script({{"path", "data/clearbook"}, {"ec", 500}, {"em", "Not now"}, {"times", 1}}));
    EXPECT_EQ(QCoro::waitFor(presenter.startClear()), BookClearResult::Failed);
    // The loading flag has to drop after a failure as well, and the same presenter, with its book
    // and dates kept, then clears on the second try.
    EXPECT_FALSE(presenter.loading());
    EXPECT_EQ(billIds(), QList<qint64>{1});
    EXPECT_TRUE(UserLogDao().listAll().isEmpty());
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Not now")));
    EXPECT_EQ(QCoro::waitFor(presenter.startClear()), BookClearResult::Cleared);
    EXPECT_TRUE(billIds().isEmpty());
}

TEST_F(BookClearTest, LoggedOutOnlyTheLocalDefaultBookIsClearedAndNothingIsSent) {
    // Both singletons are reset, so there is no logged-in user and no current book left over from
    // SetUp.
    AccountManager::resetForTests();
    BookManager::resetForTests();
    const qint64 noon = fixtures::localTime(2026, 3, 9, 12);
    bills(Book::kDefaultBookId, {noon}, QString());
    bills(5, {noon}, QString());
    BookClearPresenterImpl presenter;
    presenter.chooseStart(QDate(2026, 3, 9));
    presenter.chooseEnd(QDate(2026, 3, 9));
    // No book was chosen, yet the start is allowed: logged out, the presenter falls back to the
    // default book, whereas a logged-in user is asked to select one.
    EXPECT_TRUE(presenter.canStart());
    EXPECT_EQ(QCoro::waitFor(presenter.startClear()), BookClearResult::Cleared);
    // Both bills have the same time, so the book alone decides: bill 1 of the default book goes
    // and bill 2 of book 5 stays.
    EXPECT_EQ(billIds(), QList<qint64>{2});
    EXPECT_TRUE(requestsTo("data/clearbook").isEmpty());
}

}  // namespace
