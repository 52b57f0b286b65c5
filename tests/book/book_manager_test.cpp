// The current book: restoring, switching, deleting and hiding.
#include <gtest/gtest.h>

#include <QDir>

#include "account/account_fixture.h"
#include "bean/user_budget.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/qt_printers.h"
#include "utils/current_book.h"

namespace {

using accounttest::AccountFixture;

// The choice is stored per user: the key starts with the user id, whereas the logged-out test
// looks for the key without it.
const QString kStoredId = QStringLiteral("u1_key_current_bookid");

class BookManagerTest : public AccountFixture {
protected:
    // Both managers start before anyone logs in, so a test begins logged out and the login itself
    // brings back the stored book.
    void SetUp() override {
        AccountFixture::SetUp();
        accountManager().init();
        bookManager().init();
        recordEvents({QStringLiteral("book.switch"), QStringLiteral("book.delete"), QStringLiteral("book_refresh_local")});
    }

    static Book book(qint64 id, const char* owner, const char* name = "B") {
        Book b(id, QString::fromUtf8(owner));
        b.name = QString::fromUtf8(name);
        return b;
    }

    void loginU1() {
        login(makeUser(QStringLiteral("u1")), QStringLiteral("t"));
        // Drops what the login announced, so tests can compare the whole of _events with what they
        // cause themselves.
        _events.clear();
    }
};

// Without a user the four changing calls are refused and leave no trace: no event, no toast and no
// stored key. The book in use is the built-in default with id -1 and no owner.
TEST_F(BookManagerTest, LoggedOutStaysInTheDefaultBook) {
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    EXPECT_EQ(bookManager().currentBook()->userid, QString());
    EXPECT_EQ(bookManager().currentBook()->name, QStringLiteral("初始账本"));

    const Book trip = book(42, "u1");
    EXPECT_FALSE(bookManager().switchBook(trip));
    // The id equals the current one, -1, so the refusal comes from the missing login and not from
    // a different book.
    EXPECT_FALSE(bookManager().updateCurrentBook(book(-1, "", "Renamed")));
    EXPECT_FALSE(bookManager().deleteBook(-1));
    EXPECT_FALSE(bookManager().hideBook(-1));
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    EXPECT_EQ(bookManager().currentBook()->name, QStringLiteral("初始账本"));
    EXPECT_TRUE(_events.isEmpty());
    EXPECT_TRUE(_toasts.texts.isEmpty());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("key_current_bookid")));
}

// A stored id counts if its row exists and the user owns it or is its memberId. Book 42 of u2 is
// restored for u1 when memberId is u1, but with memberId u3 the result is -1. With nothing stored,
// the user's own row for book -1 is preferred to the built-in default.
TEST_F(BookManagerTest, LoginRestoresTheStoredBookTheUserMayUse) {
    struct Case {
        const char* name;
        std::optional<qint64> storedId;
        std::optional<Book> row;
        std::optional<QString> memberId;
        qint64 expected;
        const char* expectedName;
    };
    const Case cases[] = {
        {"nothing stored, no row", std::nullopt, std::nullopt, std::nullopt, -1, "初始账本"},
        {"nothing stored, the user's default book row", std::nullopt, book(-1, "u1", "Mine"), std::nullopt, -1, "Mine"},
        {"another user's default book row", std::nullopt, book(-1, "u2", "Theirs"), std::nullopt, -1, "初始账本"},
        {"stored own book", 42, book(42, "u1", "Trip"), std::nullopt, 42, "Trip"},
        {"stored shared book", 42, book(42, "u2", "Shared"), QStringLiteral("u1"), 42, "Shared"},
        {"stored book of someone else", 42, book(42, "u2", "Other"), QStringLiteral("u3"), -1, "初始账本"},
        {"stored book is gone", 42, std::nullopt, std::nullopt, -1, "初始账本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset, the new home and KV::init come in this order, so a case sees neither the
        // stored id nor the rows of the one before.
        resetAll();
        TestHome home;
        KV::init();
        accountManager().init();
        // The id and the row must be in place before the login below, which is when they are read.
        if (c.storedId) KV::saveSysInt(kStoredId, *c.storedId);
        if (c.row) {
            Book row = *c.row;
            row.memberId = c.memberId;
            BookDao().insertOrReplace(row);
        }
        login(makeUser(QStringLiteral("u1")), QStringLiteral("t"));
        EXPECT_EQ(bookManager().getCurrentBookId(), c.expected);
        // The user's default row and the built-in default share the id -1, so the name is what
        // tells them apart.
        EXPECT_EQ(bookManager().currentBook()->name, QString::fromUtf8(c.expectedName));
        // Closed while home still exists, since home is destroyed at the end of this pass.
        DBProvider::db().close();
    }
}

TEST_F(BookManagerTest, UnreadableStoredStateFallsBackToTheDefaultBook) {
    KV::saveSysString(kStoredId, QStringLiteral("42"));  // not an integer
    // The row is present and belongs to u1, so the wrong type of the stored value is the one
    // reason left for ending at -1.
    BookDao().insertOrReplace(book(42, "u1"));
    loginU1();
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);

    // A database that cannot be opened.
    accountManager().onLogout();
    DBProvider::db().close();
    QFile::remove(_home.file(QStringLiteral("zeltoapp.db")));
    // A directory now has the name of the database file, so opening it fails at the next login.
    ASSERT_TRUE(QDir(_home.path()).mkpath(QStringLiteral("zeltoapp.db")));
    // A proper integer this time, so the restore gets past the preference and on to the database.
    KV::saveSysInt(kStoredId, 42);
    EXPECT_NO_THROW(loginU1());
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    EXPECT_TRUE(logger::capturedLines().join(QLatin1Char('\n')).contains(QStringLiteral("current book cannot be read")));
}

TEST_F(BookManagerTest, SwitchingStoresAnnouncesAndToasts) {
    loginU1();
    const Book trip = book(42, "u1", "Trip");
    QString seenInListener;
    // Reads the manager while the event is being delivered, which proves that the new book is
    // already current when listeners hear of it. Had the listener not run, the string would stay
    // empty and the check would fail.
    eventBus().addListener(QStringLiteral("book.switch"), EventBus::makeListener([&](const QVariant&) {
        seenInListener = QString::number(bookManager().getCurrentBookId());
    }));

    EXPECT_TRUE(bookManager().switchBook(trip));
    EXPECT_EQ(seenInListener, QStringLiteral("42"));
    EXPECT_EQ(bookManager().currentBook()->name, QStringLiteral("Trip"));
    EXPECT_EQ(KV::getSysInt(kStoredId), 42);
    EXPECT_EQ(_events, QStringList({QStringLiteral("book.switch:-")}));
    EXPECT_EQ(_toasts.texts, QStringList({S::current().book_switch_done()}));

    // The current book again: nothing, not even the record changes.
    EXPECT_FALSE(bookManager().switchBook(book(42, "u1", "Renamed")));
    EXPECT_EQ(bookManager().currentBook()->name, QStringLiteral("Trip"));
    EXPECT_EQ(_events.size(), 1);
    EXPECT_EQ(_toasts.texts.size(), 1);

    // Silently, but still announced.
    EXPECT_TRUE(bookManager().switchBook(book(43, "u1"), false));
    EXPECT_EQ(_events.size(), 2);
    EXPECT_EQ(_toasts.texts.size(), 1);
    EXPECT_EQ(KV::getSysInt(kStoredId), 43);

    // The record is replaced when the ids match: 43 takes the name "Fresh", while 42 is no longer
    // current and is refused.
    EXPECT_TRUE(bookManager().updateCurrentBook(book(43, "u1", "Fresh")));
    EXPECT_EQ(bookManager().currentBook()->name, QStringLiteral("Fresh"));
    EXPECT_FALSE(bookManager().updateCurrentBook(book(42, "u1", "Other")));
    EXPECT_EQ(bookManager().getCurrentBookId(), 43);
}

// The records read the current book and the user through the seams the
// managers install, never the managers themselves.
TEST_F(BookManagerTest, RecordsSeeTheCurrentBookThroughItsSeam) {
    loginU1();
    ASSERT_TRUE(bookManager().switchBook(book(42, "u1"), false));
    EXPECT_EQ(CurrentBook::current().currentBookId(), 42);
    const UserBudget total = UserBudget::newFullBudget(DateFilter::create(2024, 3), 80);
    EXPECT_EQ(total.bookId, 42);
    EXPECT_EQ(total.userid, QStringLiteral("u1"));

    // Resetting the manager must also take effect behind the seam, so a new budget goes back to
    // book -1 and does not keep 42.
    BookManager::resetForTests();
    EXPECT_EQ(CurrentBook::current().currentBookId(), -1);
    EXPECT_EQ(UserBudget::newFullBudget(DateFilter::create(2024, 3), 80).bookId, -1);
}

TEST_F(BookManagerTest, DeletingTheCurrentBookFallsBackThenAnnounces) {
    loginU1();
    QList<qint64> forgotten;
    // Writes into the same list as the event recorder, so the comparison below also fixes when the
    // sync is told: after the switch to the default book and before the delete is announced.
    BookManager::setSyncBookForgetter([&](qint64 id) {
        forgotten.append(id);
        _events.append(QStringLiteral("sync forgets ") + QString::number(id));
    });
    const Book trip = book(42, "u1");
    BookDao().insertOrReplace(trip);
    ASSERT_TRUE(bookManager().switchBook(trip, false));
    _events.clear();

    // The row is removed first, then the manager is told.
    BookDao().deleteById(42);
    EXPECT_TRUE(bookManager().deleteBook(42));
    EXPECT_EQ(_events, QStringList({QStringLiteral("book.switch:-"), QStringLiteral("sync forgets 42"),
                                    QStringLiteral("book.delete:[42]"), QStringLiteral("book_refresh_local:-")}));
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    // The fallback is stored as -1, so the next login does not look for the deleted book.
    EXPECT_EQ(KV::getSysInt(kStoredId), -1);

    // Another book: the current one stays.
    _events.clear();
    // Book 7 is neither current nor stored, yet the call succeeds and announces the delete; just
    // the switch event is absent.
    EXPECT_TRUE(bookManager().deleteBook(7));
    EXPECT_EQ(_events, QStringList({QStringLiteral("sync forgets 7"), QStringLiteral("book.delete:[7]"),
                                    QStringLiteral("book_refresh_local:-")}));
    EXPECT_EQ(forgotten, QList<qint64>({42, 7}));
    EXPECT_TRUE(_toasts.texts.isEmpty());
}

TEST_F(BookManagerTest, HidingTheCurrentBookFallsBack) {
    loginU1();
    ASSERT_TRUE(bookManager().switchBook(book(42, "u1"), false));
    _events.clear();

    // Hiding a book that is not current succeeds without doing anything here, because the
    // manager's part is to leave a hidden book.
    EXPECT_TRUE(bookManager().hideBook(7));
    EXPECT_EQ(bookManager().getCurrentBookId(), 42);
    EXPECT_TRUE(_events.isEmpty());

    EXPECT_TRUE(bookManager().hideBook(42));
    EXPECT_EQ(bookManager().getCurrentBookId(), -1);
    // For a logged-in user the default book carries the user's id, unlike the ownerless one used
    // when logged out.
    EXPECT_EQ(bookManager().currentBook()->userid, QStringLiteral("u1"));
    EXPECT_EQ(_events, QStringList({QStringLiteral("book.switch:-")}));
    EXPECT_EQ(KV::getSysInt(kStoredId), -1);
    EXPECT_TRUE(_toasts.texts.isEmpty());
}

}  // namespace
