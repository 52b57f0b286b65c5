// Moving a book's bills into another against zelto-server on a real
// database file: only the user's own two different books, nothing while
// bills wait for the push, and after the server's yes the source's local
// bills gone (every one, future ones too; of the default book only the
// user's), the target's categories refreshed and a sync that brings the
// bills back under the target. A failure says why and changes nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "book/book_migrate_presenter_impl.h"
#include "book_list_test_fixture.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "support/bill_fixtures.h"

namespace {

using booktest::kBookUser;
using MigrateCheck = BookMigratePresenterImpl::Check;
using MigrateResult = BookMigratePresenterImpl::Result;

// The fixture records each local bill refresh as "refresh" in the shared events list, writes bills
// straight into the local bill table and reads back which book a bill is in. A test fills the
// table, runs one presenter against the server, then compares table, sent requests, toasts and
// events. The syncer is one instance for the whole process, so it is reset on both sides of every
// test.
class BookMigrateTest : public booktest::BookListFixture {
protected:
    void SetUp() override {
        DataSyncerV2::resetForTests();
        BookListFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        _listeners.push_back(EventBus::makeListener([this](const QVariant&) { events.append(QStringLiteral("refresh")); }));
        EventBus::instance().addListener(QString(EventNames::billMainRefreshLocal), _listeners.back());
    }
    void TearDown() override {
        // A sync a migration started ends before the syncer goes.
        waitFor([] { return !DataSyncerV2::instance().isSyncing(); });
        DataSyncerV2::resetForTests();
        BookListFixture::TearDown();
    }
    // The server hands out the id and a Book value is built around it here. This helper inserts no
    // row itself; a test that looks at the source's row afterwards stores it first.
    Book owned(const QString& name) {
        Book b = book(serverBook(name));
        b.name = name;
        return b;
    }
    // Writes the row directly, so the server knows nothing of it until a push. The status decides
    // whether the bill counts as waiting: kStatusChanged does, kStatusSynced does not. The default
    // time falls in March 2026.
    static void bill(qint64 id, qint64 bookId, int status, qint64 time = 1773100000, const QString& user = kBookUser) {
        Bill b = fixtures::bill(id, 0, 5, time);
        b.bookId = bookId;
        b.status = status;
        b.userid = user;
        BillDao().insertOrReplace(b);
    }
    // Runs the event loop in slices of at most 20 ms, because replies and coroutines only move on
    // while events are handled. It gives up after 5 seconds, and the last call of the condition
    // decides the result.
    static bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
    // An empty optional means the row is gone. A bill in a book with id 0 would still give a
    // filled one, so a plain true or false check tests presence only.
    static std::optional<qint64> bookOf(qint64 billId) {
        const BillDao::Ptr b = BillDao().findById(billId);
        return b ? std::optional<qint64>(b->bookId) : std::nullopt;
    }
};

TEST_F(BookMigrateTest, OnlyTheUsersOwnDifferentBooksAreChosen) {
    const Book household = book(5);
    const Book trip = book(6);
    const Book foreign(7, QStringLiteral("someone else"));
    // The constructor applies the ownership rule too: a book that is not the user's leaves the
    // source empty instead of being kept and refused later.
    EXPECT_FALSE(BookMigratePresenterImpl(foreign).source());
    BookMigratePresenterImpl none;
    EXPECT_EQ(none.check(), MigrateCheck::NoSource);
    EXPECT_EQ(toasts.texts.last(), "Please select the ledger to migrate");

    BookMigratePresenterImpl presenter(household);
    ASSERT_TRUE(presenter.source());
    EXPECT_FALSE(presenter.target());
    EXPECT_EQ(presenter.check(), MigrateCheck::NoTarget);
    EXPECT_EQ(toasts.texts.last(), "Please select the target ledger");
    // The rows run in order on one presenter and build on each other. Household (5) is the source
    // at first; Trip (6) becomes the target in the third row, which is why the fourth refuses it
    // as source. The last row swaps the source for the default book, so the end state is default
    // into 6.
    const struct {
        bool asSource;
        Book book;
        bool taken;
        const char* toast;
    } choices[] = {
        {false, household, false, "The original ledger and the target ledger cannot be the same"},
        {false, foreign, false, "Only the owner of the ledger can migrate"},
        {false, trip, true, nullptr},
        {true, trip, false, "The original ledger and the target ledger cannot be the same"},
        {true, foreign, false, "Only the owner of the ledger can migrate"},
        {true, Book::newDefaultBook(), true, nullptr},
    };
    for (const auto& choice : choices) {
        toasts.texts.clear();
        const bool taken = choice.asSource ? presenter.chooseSource(choice.book) : presenter.chooseTarget(choice.book);
        EXPECT_EQ(taken, choice.taken) << choice.book.bookId;
        // value(0) gives an empty string when no toast came, so the rows with a null toast also
        // prove that an accepted choice stays silent.
        EXPECT_EQ(toasts.texts.value(0), choice.toast ? QString::fromUtf8(choice.toast) : QString()) << choice.book.bookId;
    }
    EXPECT_EQ(presenter.source()->bookId, Book::kDefaultBookId);
    EXPECT_EQ(presenter.target()->bookId, 6);
    EXPECT_EQ(presenter.check(), MigrateCheck::Ready);

    // Logged out nobody owns a book.
    AccountManager::resetForTests();
    // The same default book was accepted as a source above; only the missing login makes the
    // difference.
    EXPECT_FALSE(BookMigratePresenterImpl(Book::newDefaultBook()).source());
}

TEST_F(BookMigrateTest, BillsWaitingForThePushStopTheMigrationBeforeAnythingIsSent) {
    const Book household = owned(QStringLiteral("Household"));
    const Book trip = owned(QStringLiteral("Trip"));
    bill(1, household.bookId, Bill::kStatusChanged);
    BookMigratePresenterImpl presenter(household);
    // A waiting bill does not hinder choosing the books. It is check() that reports it, once both
    // are set.
    ASSERT_TRUE(presenter.chooseTarget(trip));
    EXPECT_EQ(presenter.check(), MigrateCheck::Unsynced);
    // startMigrate() is called although check() has already said no: it must refuse by itself and
    // not rely on the caller having asked first.
    EXPECT_EQ(QCoro::waitFor(presenter.startMigrate()), MigrateResult::Refused);
    EXPECT_TRUE(requestsTo("data/mergebook").isEmpty());
    EXPECT_TRUE(bookOf(1));
}

TEST_F(BookMigrateTest, AMigrationDropsTheSourcesLocalBillsAndTheSyncBringsThemUnderTheTarget) {
    const Book household = owned(QStringLiteral("Household"));
    const Book trip = owned(QStringLiteral("Trip"));
    // Stored so that the check after the migration can show that this row is left alone.
    BookDao().insertOrReplace(household);
    // The bills start as changed and are really pushed, so the server owns copies it can move.
    // Without that push the later sync would have nothing to bring back.
    bill(1, household.bookId, Bill::kStatusChanged);
    // A deletion limited to bills up to today would miss this one.
    bill(2, household.bookId, Bill::kStatusChanged, 4102444800);  // year 2100
    bill(3, Book::kDefaultBookId, Bill::kStatusChanged);
    ASSERT_TRUE(QCoro::waitFor(DataSyncerV2::instance().startPush()));
    ASSERT_EQ(BillDao().getUnSyncCount(kBookUser), 0);

    BookMigratePresenterImpl presenter(household);
    ASSERT_TRUE(presenter.chooseTarget(trip));
    ASSERT_EQ(presenter.check(), MigrateCheck::Ready);
    // The coroutine runs at once up to its first wait, so loading() is already true here, before
    // the event loop has turned.
    QCoro::Task<MigrateResult> migrating = presenter.startMigrate();
    EXPECT_TRUE(presenter.loading());
    EXPECT_EQ(QCoro::waitFor(std::move(migrating)), MigrateResult::Migrated);
    EXPECT_FALSE(presenter.loading());
    const QList<Json> sent = requestsTo("data/mergebook");
    ASSERT_EQ(sent.size(), 1);
    // bookid carries the source and did the target; mixing them up would move the bills the other
    // way.
    EXPECT_EQ(sent[0]["form"].value("bookid", std::string()), std::to_string(household.bookId));
    EXPECT_EQ(sent[0]["form"].value("did", std::string()), std::to_string(trip.bookId));
    EXPECT_FALSE(bookOf(1)) << "the source's bills leave at once";
    EXPECT_FALSE(bookOf(2)) << "a future bill too";
    EXPECT_EQ(bookOf(3), Book::kDefaultBookId);
    EXPECT_TRUE(events.contains(QStringLiteral("refresh")));
    EXPECT_TRUE(BookDao().findById(household.bookId)) << "the source's own row stays";

    // The target's categories and the sync follow without being awaited.
    ASSERT_TRUE(waitFor([&] {
        for (const Json& request : requestsTo("category/listv2"))
            if (request["form"].value("bookid", std::string()) == std::to_string(trip.bookId)) return true;
        return false;
    }));
    // The ids stay the same across the migration, so waiting for rows 1 and 2 to exist again is
    // enough; the book they came back under is checked after that.
    ASSERT_TRUE(waitFor([] { return bookOf(1) && bookOf(2); }));
    EXPECT_EQ(bookOf(1), trip.bookId);
    EXPECT_EQ(bookOf(2), trip.bookId);
}

TEST_F(BookMigrateTest, FromTheDefaultBookOnlyTheUsersOwnLocalBillsGo) {
    const Book trip = owned(QStringLiteral("Trip"));
    bill(1, Book::kDefaultBookId, Bill::kStatusSynced);
    // The default book has the same id for every user, so another user's bills can lie beside this
    // user's in the local table. Deleting by book id alone would take this row as well.
    bill(2, Book::kDefaultBookId, Bill::kStatusSynced, 1773100000, QStringLiteral("u2"));
    BookMigratePresenterImpl presenter(Book::newDefaultBook());
    ASSERT_TRUE(presenter.source());
    ASSERT_TRUE(presenter.chooseTarget(trip));
    EXPECT_EQ(QCoro::waitFor(presenter.startMigrate()), MigrateResult::Migrated);
    EXPECT_FALSE(bookOf(1));
    EXPECT_EQ(bookOf(2), Book::kDefaultBookId);
}

TEST_F(BookMigrateTest, AFailureSaysWhyAndChangesNothing) {
    const Book household = owned(QStringLiteral("Household"));
    const Book trip = owned(QStringLiteral("Trip"));
    bill(1, household.bookId, Bill::kStatusSynced);
    const struct {
        const char* em;
        const char* toast;
    } failures[] = {{"Not now", "Not now"}, {"", "Request failed, please try again later"}};
    for (const auto& failure : failures) {
        // The scripted error holds for one request, so each round sets up its own. An empty em
        // makes the presenter fall back to its general text.
        ASSERT_TRUE(_server->script({{"path", "data/mergebook"}, {"ec", 500}, {"em", failure.em}, {"times", 1}}));
        toasts.texts.clear();
        BookMigratePresenterImpl presenter(household);
        ASSERT_TRUE(presenter.chooseTarget(trip));
        EXPECT_EQ(QCoro::waitFor(presenter.startMigrate()), MigrateResult::Failed);
        EXPECT_FALSE(presenter.loading()) << "the start button works again";
        EXPECT_EQ(toasts.texts, QStringList{QString::fromUtf8(failure.toast)});
        EXPECT_EQ(bookOf(1), household.bookId);
        // The events are not cleared between the rounds, so this covers both failures.
        EXPECT_FALSE(events.contains(QStringLiteral("refresh")));
    }
}

}  // namespace
