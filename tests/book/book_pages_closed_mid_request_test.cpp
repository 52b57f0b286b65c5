// A book page closed while its confirmed request runs: the server acts, and
// so does the device. Each request is held open by the server's delay, the
// presenter (the page's state) is destroyed meanwhile, and the local data is
// compared with the server's once the request has ended.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "book/book_clear_presenter_impl.h"
#include "book/book_delete_presenter_impl.h"
#include "book/book_join_presenter_impl.h"
#include "book/book_migrate_presenter_impl.h"
#include "book/book_submit_presenter_impl.h"
#include "book_list_test_fixture.h"
#include "core/functions/confirmed_work.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "support/bill_fixtures.h"
#include "support/run_events_until.h"

namespace {

using booktest::kBookUser;

// The fixture drives a page's action while its presenter is destroyed. A test prepares server and
// local rows, has the server delay one reply, closes the page in between and then checks that the
// local data followed. ConfirmedWork counts the running actions, and events collects the bill
// refreshes and book deletions announced on the way.
class BookPageClosedTest : public booktest::BookListFixture {
protected:
    void SetUp() override {
        DataSyncerV2::resetForTests();
        BookListFixture::SetUp();
        if (HasFatalFailure()) return;
        _listeners.push_back(EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("bills")); }));
        EventBus::instance().addListener(QString(EventNames::billMainRefreshLocal), _listeners.back());
        _listeners.push_back(EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("book.delete")); }));
        EventBus::instance().addListener(QString(EventNames::bookDelete), _listeners.back());
    }
    void TearDown() override {
        // Work still counted here would belong to an action that outlived its test, so this is
        // looked at before anything else is torn down.
        EXPECT_EQ(ConfirmedWork::running(), 0);
        // A sync that a join or a migration started ends here.
        runEventsUntil([] { return !DataSyncerV2::instance().isSyncing(); });
        DataSyncerV2::resetForTests();
        BookListFixture::TearDown();
    }

    // Holds the next request of the path open until the page is gone.
    void holdOpen(const char* path) {
        // The delay applies to one request only, 300 ms long, so later calls to the same path
        // answer normally. Call this right before the action, or an earlier request to the path
        // uses it up.
        ASSERT_TRUE(_server->script({{"path", path}, {"delay_ms", 300}, {"times", 1}}));
    }
    // Starts the page's action, closes the page (its presenter goes) while
    // the request is held, and waits for the action's end.
    template <typename Presenter, typename Result>
    Result closeMidRequest(std::unique_ptr<Presenter> page, QCoro::Task<Result> (Presenter::*action)()) {
        // The call runs the action up to its first wait, which should be the delayed reply. The
        // task is held here and not by the page, so it survives the reset below.
        QCoro::Task<Result> task = ((*page).*action)();
        // If the action had already ended, closing the page would prove nothing.
        EXPECT_FALSE(task.isReady()) << "the request should still be open";
        EXPECT_EQ(ConfirmedWork::running(), 1);
        // From here on the presenter is gone. Whatever the action does after the reply must work
        // without it, and the result still comes through the task.
        page.reset();
        const Result result = QCoro::waitFor(std::move(task));
        EXPECT_EQ(ConfirmedWork::running(), 0);
        return result;
    }

    // Takes the book as the server lists it and stores that copy locally, so both sides begin with
    // the same row.
    Book owned(const QString& name) {
        const qint64 id = serverBook(name);
        const APIResult listed = QCoro::waitFor(BookAPI().list(kBookUser, -1));
        for (const Book& b : *listed.dataAs<QList<Book>>())
            if (b.bookId == id) {
                BookDao().insertOrReplace(b);
                return b;
            }
        // A function that returns a value cannot use the fatal assertions, so the failure is
        // recorded and a stand-alone book is handed back to let the test go on.
        ADD_FAILURE() << "not listed";
        return book(id);
    }
    // The bill is stored as already synced, since a waiting one would make a migration refuse
    // before it sends anything.
    static void bill(qint64 id, qint64 bookId, qint64 time = 1773100000) {
        Bill b = fixtures::bill(id, 0, 5, time);
        b.bookId = bookId;
        b.status = Bill::kStatusSynced;
        b.userid = kBookUser;
        BillDao().insertOrReplace(b);
    }
    // Asks the server anew on each call, so the answer does not depend on what the device has
    // stored.
    static QList<qint64> serverBookIds() {
        QList<qint64> out;
        const APIResult listed = QCoro::waitFor(BookAPI().list(kBookUser, -1));
        for (const Book& b : *listed.dataAs<QList<Book>>()) out.append(b.bookId);
        return out;
    }
};

TEST_F(BookPageClosedTest, ClearingRemovesTheLocalBills) {
    const Book household = owned(QStringLiteral("Household"));
    bill(1, household.bookId);
    // 1773100000 is 9 March 2026, 23:46 UTC, and lies within 1 to 10 March in any time zone.
    // 1773300000 is 12 March, 07:20 UTC, and lies after it in any time zone, so the test does not
    // depend on the machine's clock settings.
    bill(2, household.bookId, 1773300000);
    auto page = std::make_unique<BookClearPresenterImpl>(household);
    ASSERT_TRUE(page->chooseStart(QDate(2026, 3, 1)));
    ASSERT_TRUE(page->chooseEnd(QDate(2026, 3, 10)));
    holdOpen("data/clearbook");
    EXPECT_EQ(closeMidRequest(std::move(page), &BookClearPresenterImpl::startClear),
              BookClearPresenterImpl::Result::Cleared);
    EXPECT_EQ(requestsTo("data/clearbook").size(), 1);
    EXPECT_FALSE(BillDao().findById(1));
    EXPECT_TRUE(BillDao().findById(2)) << "after the range";
    EXPECT_TRUE(events.contains(QStringLiteral("bills")));
}

TEST_F(BookPageClosedTest, DeletingRemovesTheBookItsBillsAndLeavesIt) {
    const Book household = owned(QStringLiteral("Household"));
    bill(1, household.bookId);
    // The book is made the current one, so deleting it must also move the manager back to the
    // default book.
    ASSERT_TRUE(BookManager::instance().switchBook(household, false));
    holdOpen("book/delete");
    EXPECT_EQ(closeMidRequest(std::make_unique<BookDeletePresenterImpl>(household), &BookDeletePresenterImpl::startDelete),
              BookDeletePresenterImpl::Result::Deleted);
    // The server's list is checked as well as the local tables, because the point is that both
    // sides agree.
    EXPECT_FALSE(serverBookIds().contains(household.bookId));
    EXPECT_FALSE(BookDao().findById(household.bookId));
    EXPECT_FALSE(BillDao().findById(1));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
    EXPECT_TRUE(events.contains(QStringLiteral("book.delete")));
}

TEST_F(BookPageClosedTest, MigratingEmptiesTheSourceLocally) {
    const Book from = owned(QStringLiteral("Trip"));
    const Book into = owned(QStringLiteral("Household"));
    bill(1, from.bookId);
    auto page = std::make_unique<BookMigratePresenterImpl>(from);
    ASSERT_TRUE(page->chooseTarget(into));
    holdOpen("data/mergebook");
    EXPECT_EQ(closeMidRequest(std::move(page), &BookMigratePresenterImpl::startMigrate),
              BookMigratePresenterImpl::Result::Migrated);
    EXPECT_EQ(requestsTo("data/mergebook").size(), 1);
    // The sync that the migration starts may already have brought the bill back, so either a
    // missing row or a row under another book passes. The first lookup also guards the pointer
    // used in the second.
    EXPECT_FALSE(BillDao().findById(1) && BillDao().findById(1)->bookId == from.bookId);
    EXPECT_TRUE(events.contains(QStringLiteral("bills")));
}

TEST_F(BookPageClosedTest, JoiningStoresTheJoinedBook) {
    const qint64 shared = serverBook(QStringLiteral("Household"));
    const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(kBookUser, shared));
    ASSERT_TRUE(code.dataAs<QString>());
    // The first user made the book and the code. Both managers are reset before u2 logs in, and
    // init() follows the login, so the book state starts out with u2 as the user.
    AccountManager::resetForTests();
    BookManager::resetForTests();
    login(QStringLiteral("u2"));
    BookManager::instance().init();
    auto page = std::make_unique<BookJoinPresenterImpl>();
    // The lookup has to succeed before join() has a book to join. It runs to its end first, and
    // only the join request is held open.
    ASSERT_EQ(QCoro::waitFor(page->lookUp(*code.dataAs<QString>())), BookJoinPresenterImpl::LookUp::Found);
    holdOpen("book/addbycode");
    EXPECT_EQ(closeMidRequest(std::move(page), &BookJoinPresenterImpl::join), BookJoinPresenterImpl::Join::Joined);
    EXPECT_TRUE(BookDao().findById(shared));
    EXPECT_TRUE(events.contains(QStringLiteral("book_refresh_local")));
}

// The editor's save is a method with arguments: a page closed while it runs
// leaves the new book stored, so nobody saves it a second time.
TEST_F(BookPageClosedTest, TheEditorsNewBookIsStored) {
    auto page = std::make_unique<BookSubmitPresenterImpl>();
    holdOpen("book/submit");
    // closeMidRequest() only takes actions without arguments, so its steps are written out here:
    // start, check that it is still open, drop the page, wait.
    QCoro::Task<BookSubmitPresenterImpl::SaveResult> task = page->save(QStringLiteral("Trip"), QStringLiteral("-"));
    ASSERT_FALSE(task.isReady());
    page.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(task)), BookSubmitPresenterImpl::SaveResult::Saved);
    QList<qint64> trips;
    const APIResult listed = QCoro::waitFor(BookAPI().list(kBookUser, -1));
    // The presenter that knew the saved book is gone, so the new id is found by name in the
    // server's list. Exactly one match also shows that the save was not sent twice.
    for (const Book& b : *listed.dataAs<QList<Book>>())
        if (b.name == QStringLiteral("Trip")) trips.append(b.bookId);
    ASSERT_EQ(trips.size(), 1);
    const BookDao::Ptr stored = BookDao().findById(trips.first());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("Trip"));
    EXPECT_TRUE(events.contains(QStringLiteral("book_refresh_local:1")));
}

}  // namespace
