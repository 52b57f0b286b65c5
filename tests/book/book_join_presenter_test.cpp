// Joining a book by its invitation code, against zelto-server: the code's
// checks, the look-up, the join with the code that found the book, and the
// codes' lifetime and owner rule on the server.
#include <gtest/gtest.h>

#include "book/book_join_presenter_impl.h"
#include "book_list_test_fixture.h"
#include "core/snyc/data_syncer_v2.h"

namespace {

using booktest::kBookUser;
using BookJoinLookUp = BookJoinPresenterImpl::LookUp;
using BookJoinResult = BookJoinPresenterImpl::Join;

// Takes two users through an invitation: the owner creates a book and asks for a code, then u2
// logs in, looks the code up and joins. A look-up leaves the found book in the presenter, and join
// works from that book and its code, so the look-up has to come first. A successful join also
// starts a sync in the background, which is why the fixture resets the syncer around each test and
// keeps the event loop running while it waits.
class BookJoinTest : public booktest::BookListFixture {
protected:
    void SetUp() override {
        BookListFixture::SetUp();
        if (HasFatalFailure()) return;
        // The syncer is one instance for the whole process, so state from an earlier test would
        // carry over without this reset.
        DataSyncerV2::resetForTests();
    }
    void TearDown() override {
        // A sync a join started ends here, not in the next test.
        waitFor([] { return !DataSyncerV2::instance().isSyncing(); });
        // The reset comes after the wait, when no sync is using the instance, and before the base
        // fixture takes down what a sync would need.
        DataSyncerV2::resetForTests();
        BookListFixture::TearDown();
    }
    // A book of u1 and a fresh code for it; then u2 is logged in.
    QString sharedBookCode(qint64* bookId) {
        *bookId = serverBook(QStringLiteral("Household"));
        // The code has to be requested while the owner is still logged in, since the server gives
        // codes to the owner alone. The switch to u2 follows.
        const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(kBookUser, *bookId));
        EXPECT_TRUE(code.dataAs<QString>());
        // The function returns a value and can't stop the test with a fatal assertion, so a
        // missing code becomes an empty text and the failure is recorded by the line before.
        const QString text = code.dataAs<QString>() ? *code.dataAs<QString>() : QString();
        switchUser(QStringLiteral("u2"));
        return text;
    }
    // The order matters: both singletons are reset first, then the login is made, and init runs
    // last so that the book manager starts with the new user in place.
    void switchUser(const QString& id) {
        AccountManager::resetForTests();
        BookManager::resetForTests();
        login(id);
        BookManager::instance().init();
    }
    // Keeps the event loop running so that replies can arrive, until the condition holds or five
    // seconds have passed. The condition is asked once more at the end, so one met right at the
    // deadline still counts.
    static bool waitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(5000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        return condition();
    }
    BookJoinLookUp lookUp(BookJoinPresenterImpl& presenter, const QString& text) {
        return QCoro::waitFor(presenter.lookUp(text));
    }
};

TEST_F(BookJoinTest, ShortCodesAreRefusedHereAndLongerOnesAreSentTrimmed) {
    // An unset toast means that the text is not compared, and an unset sent value means that no
    // request may go out.
    struct Case {
        QString typed;
        BookJoinLookUp result;
        std::optional<QString> toast;
        std::optional<std::string> sent;
    } cases[] = {
        {QStringLiteral("   "), BookJoinLookUp::Empty, QStringLiteral("Please enter the invitation code"), std::nullopt},
        {QStringLiteral(" 1234567 "), BookJoinLookUp::TooShort, QStringLiteral("Invitation code should be 8 digits"), std::nullopt},
        {QStringLiteral(" 12345678 "), BookJoinLookUp::NotFound, std::nullopt, "12345678"},
        {QStringLiteral("123456789"), BookJoinLookUp::NotFound, std::nullopt, "123456789"},
    };
    for (const Case& c : cases) {
        // With the server reset for every case, the request count of one below covers this case
        // alone.
        ASSERT_TRUE(_server->reset());
        toasts.texts.clear();
        BookJoinPresenterImpl presenter;
        // The length is counted after trimming: " 1234567 " is nine characters as typed but seven
        // digits, so it is too short. Nine digits pass, because the local check has a lower limit
        // of eight and leaves the rest to the server.
        EXPECT_EQ(lookUp(presenter, c.typed), c.result) << c.typed.toStdString();
        const QList<Json> sent = requestsTo("book/infobycode");
        if (c.toast) {
            EXPECT_EQ(toasts.texts, QStringList{*c.toast});
        }
        if (!c.sent) {
            // Codes refused locally end here. The checks that follow are for codes that reached
            // the server and were not found.
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0]["form"].value("v", std::string()), *c.sent);
        EXPECT_FALSE(presenter.foundBook());
        EXPECT_FALSE(presenter.lookingUp());
        // The server's reason shows.
        EXPECT_EQ(toasts.texts.size(), 1);
    }
}

TEST_F(BookJoinTest, AJoinStoresTheBookReloadsTheListsAndSyncsButKeepsTheCurrentBook) {
    qint64 bookId = 0;
    const QString code = sharedBookCode(&bookId);
    ASSERT_EQ(code.size(), 8);
    BookJoinPresenterImpl presenter;
    // Typed in lower case with spaces around it, the code still finds the book, so the server's
    // match ignores case.
    ASSERT_EQ(lookUp(presenter, QStringLiteral(" ") + code.toLower() + QStringLiteral(" ")), BookJoinLookUp::Found);
    ASSERT_TRUE(presenter.foundBook());
    EXPECT_EQ(presenter.foundBook()->bookId, bookId);
    EXPECT_EQ(presenter.foundBook()->name, QStringLiteral("Household"));
    EXPECT_FALSE(BookDao().findById(bookId)) << "only a join stores it";

    events.clear();
    EXPECT_EQ(QCoro::waitFor(presenter.join()), BookJoinResult::Joined);
    const QList<Json> joins = requestsTo("book/addbycode");
    ASSERT_EQ(joins.size(), 1);
    // The join sends the trimmed text of the look-up, still in lower case, and not a form taken
    // from the found book.
    EXPECT_EQ(joins[0]["form"].value("v", std::string()), code.toLower().toStdString());
    EXPECT_EQ(joins[0]["form"].value("uid", std::string()), "u2");
    const BookDao::Ptr stored = BookDao().findById(bookId);
    ASSERT_TRUE(stored);
    // The owner and u2 make two, so the stored row is the book as it stands after the join.
    EXPECT_EQ(stored->membercount, 2);
    EXPECT_EQ(events, QStringList{QStringLiteral("book_refresh_local")});
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
    // The sync runs on after join has returned, so its first request is waited for rather than
    // expected at once.
    EXPECT_TRUE(waitFor([] { return !requestsTo("syncv2/pull").isEmpty(); }));
}

TEST_F(BookJoinTest, AFailedJoinKeepsTheFoundBookForAnotherTry) {
    qint64 bookId = 0;
    const QString code = sharedBookCode(&bookId);
    BookJoinPresenterImpl presenter;
    ASSERT_EQ(lookUp(presenter, code), BookJoinLookUp::Found);
    // A single failure is scripted. The second join below then succeeds on the same presenter
    // without a new look-up.
    ASSERT_TRUE(_server->script({{"path", "book/addbycode"}, {"ec", 500}, {"em", "Try later"}, {"times", 1}}));
    EXPECT_EQ(QCoro::waitFor(presenter.join()), BookJoinResult::Failed);
    EXPECT_TRUE(presenter.foundBook());
    EXPECT_FALSE(presenter.joining());
    EXPECT_FALSE(BookDao().findById(bookId));
    EXPECT_TRUE(toasts.texts.contains(QStringLiteral("Try later")));
    EXPECT_EQ(QCoro::waitFor(presenter.join()), BookJoinResult::Joined);
    // A presenter that has looked nothing up has no book to join, and says so with a result of its
    // own.
    EXPECT_EQ(QCoro::waitFor(BookJoinPresenterImpl().join()), BookJoinResult::NoBook);
}

TEST_F(BookJoinTest, AnExpiredCodeFindsNothingAndEachRequestGivesAFreshCode) {
    // The server's clock is set before the code is made, so the code's age depends on the clock
    // set here and not on how long the test takes.
    ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArrayLiteral(R"({"ms":1773140400000})")).status, 200);
    qint64 bookId = 0;
    const QString code = sharedBookCode(&bookId);
    // Back to the owner for a second code, which must differ from the first even though the book
    // is the same.
    switchUser(kBookUser);
    const APIResult again = QCoro::waitFor(BookAPI().getInviteCode(kBookUser, bookId));
    ASSERT_TRUE(again.dataAs<QString>());
    EXPECT_NE(*again.dataAs<QString>(), code);
    switchUser(QStringLiteral("u2"));
    // The clock moves on by 300000 ms, which is five minutes, and by then the first code is no
    // longer accepted.
    ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"), QByteArrayLiteral(R"({"ms":1773140700000})")).status, 200);
    BookJoinPresenterImpl presenter;
    EXPECT_EQ(lookUp(presenter, code), BookJoinLookUp::NotFound);
    // A member who is not the owner is given no code.
    EXPECT_FALSE(QCoro::waitFor(BookAPI().getInviteCode(QStringLiteral("u2"), bookId)).isSuccess());
}

}  // namespace
