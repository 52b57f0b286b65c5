// A shared book between two accounts, each on a device (a home and database)
// of its own, through the stand-in server's sync: what one member pushes the
// other pulls, and a removed member neither receives nor writes the book.
#include "sync_test_support.h"

#include <QTemporaryDir>

#include "core/kv/kv.h"
#include "book/book_list_presenter_impl.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"

namespace synctest {
namespace {

const QString kOwner = QStringLiteral("u1");
const QString kMember = QStringLiteral("u2");

class SharedBookSyncClientTest : public SyncFixture {
protected:
    void TearDown() override {
        qputenv("ZELTO_HOME", _home.path().toUtf8());
        SyncFixture::TearDown();
    }
    // Opens the account's own device: its home, preferences and database.
    void use(const QString& userId) {
        resetSync();
        listenForSyncEvents();
        KV::resetForTests();
        qputenv("ZELTO_HOME", (userId == kOwner ? _ownerHome : _memberHome).path().toUtf8());
        KV::init();
        login(userId);
        dataSyncerV2().dataPuller().setFirstPullPause(0, 2);
        _toasts.texts.clear();
    }
    void sync() {
        _nowMs += 60000;
        ASSERT_TRUE(run(dataSyncerV2().startSync()));
    }
    // A sync and what the application runs after each one.
    void syncAndRenewBooks() {
        sync();
        QCoro::waitFor(BookListPresenterImpl::refreshAfterSync());
    }
    static void store(qint64 id, const QString& userId, qint64 book, double money = 12.5, int status = Bill::kStatusChanged) {
        Bill b = makeBill(id, userId, status, book);
        b.money = money;
        BillDao().saveAll({std::make_shared<Bill>(b)});
    }
    static std::optional<Bill> local(qint64 id) {
        const BillDao::Ptr found = BillDao().findById(id);
        return found ? std::optional<Bill>(*found) : std::nullopt;
    }

    QTemporaryDir _ownerHome, _memberHome;
};

TEST_F(SharedBookSyncClientTest, TwoMembersSyncEachOthersBillsUntilOneIsRemoved) {
    use(kOwner);
    const APIResult made = QCoro::waitFor(BookAPI().submit(kOwner, json{{"name", "Household"}}));
    ASSERT_TRUE(made.dataAs<Book>());
    const qint64 shared = made.dataAs<Book>()->bookId;
    store(1, kOwner, shared);
    store(2, kOwner, -1);
    sync();
    const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(kOwner, shared));
    ASSERT_TRUE(code.dataAs<QString>());

    // The member joins and his next sync brings the book's bills, not the
    // owner's default book.
    use(kMember);
    ASSERT_TRUE(QCoro::waitFor(BookAPI().joinBookByCode(kMember, *code.dataAs<QString>())).isSuccess());
    sync();
    ASSERT_TRUE(local(1));
    EXPECT_EQ(local(1)->userid, kOwner);
    EXPECT_EQ(local(1)->bookId, shared);
    EXPECT_EQ(local(1)->status, Bill::kStatusSynced);
    EXPECT_FALSE(local(2));
    store(11, kMember, shared, 4.0);
    sync();

    // Both ways: a new bill, an edit and a delete.
    use(kOwner);
    sync();
    ASSERT_TRUE(local(11));
    EXPECT_EQ(local(11)->money, 4.0);
    store(1, kOwner, shared, 30.0);
    sync();
    use(kMember);
    sync();
    ASSERT_TRUE(local(1));
    EXPECT_EQ(local(1)->money, 30.0);
    store(11, kMember, shared, 4.0, Bill::kStatusDeleted);
    sync();
    EXPECT_FALSE(local(11));
    use(kOwner);
    sync();
    EXPECT_FALSE(local(11));

    // The owner removes the member: the book's later bills stay away from
    // him, and his bills for it are refused and kept, the rest synced.
    ASSERT_TRUE(QCoro::waitFor(BookAPI().removeMember(kOwner, shared, kMember)).isSuccess());
    store(3, kOwner, shared);
    sync();
    use(kMember);
    store(12, kMember, shared);
    store(13, kMember, -1);
    sync();
    EXPECT_FALSE(local(3));
    ASSERT_TRUE(local(12));
    EXPECT_EQ(local(12)->status, Bill::kStatusChanged);
    ASSERT_TRUE(local(13));
    EXPECT_EQ(local(13)->status, Bill::kStatusSynced);
    ASSERT_EQ(_toasts.texts.size(), 1) << _toasts.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(_toasts.texts[0].contains(QStringLiteral("not a member"))) << _toasts.texts[0].toStdString();
    use(kOwner);
    sync();
    EXPECT_FALSE(local(12));
    EXPECT_FALSE(local(13));
    EXPECT_TRUE(local(3));
}


// Who is in a book reaches each device with its next sync, without a manual
// refresh of the books: the owner's stored book list learns of the member
// who joined, and the member whom the owner removed loses the book (it was
// his current book: the default book takes its place) and hears it go.
TEST_F(SharedBookSyncClientTest, ASyncRenewsTheBooksOfTheOwnerAndOfARemovedMember) {
    use(kOwner);
    const APIResult made = QCoro::waitFor(BookAPI().submit(kOwner, json{{"name", "Household"}}));
    ASSERT_TRUE(made.dataAs<Book>());
    const qint64 shared = made.dataAs<Book>()->bookId;
    store(1, kOwner, shared);
    syncAndRenewBooks();
    const auto storedBook = [shared]() -> std::optional<Book> {
        const BookDao::Ptr found = BookDao().findById(shared);
        return found ? std::optional<Book>(*found) : std::nullopt;
    };
    ASSERT_TRUE(storedBook());
    EXPECT_EQ(storedBook()->membercount, 1);
    const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(kOwner, shared));
    ASSERT_TRUE(code.dataAs<QString>());

    use(kMember);
    ASSERT_TRUE(QCoro::waitFor(BookAPI().joinBookByCode(kMember, *code.dataAs<QString>())).isSuccess());
    syncAndRenewBooks();
    ASSERT_TRUE(storedBook()) << "the joined book is among the member's books after his sync";
    ASSERT_TRUE(BookManager::instance().switchBook(*storedBook(), false));
    ASSERT_TRUE(local(1));

    use(kOwner);
    syncAndRenewBooks();
    ASSERT_TRUE(storedBook());
    EXPECT_EQ(storedBook()->membercount, 2) << "the owner's books count the new member";

    ASSERT_TRUE(QCoro::waitFor(BookAPI().removeMember(kOwner, shared, kMember)).isSuccess());
    use(kMember);
    ASSERT_EQ(BookManager::instance().getCurrentBookId(), shared);
    QList<qint64> deleted;
    int refreshes = 0;
    eventBus().addListener(EventNames::bookDelete, EventBus::makeListener([&deleted](const QVariant& arg) {
        deleted.append(arg.toList().value(0).toLongLong());
    }));
    eventBus().addListener(EventNames::bookRefreshLocal,
                           EventBus::makeListener([&refreshes](const QVariant&) { ++refreshes; }));
    syncAndRenewBooks();
    EXPECT_FALSE(storedBook()) << "the book left the member's books";
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
    EXPECT_EQ(deleted, QList<qint64>{shared});
    EXPECT_GE(refreshes, 1);
    // His next sync asks for the book no more and is refused nothing.
    _toasts.texts.clear();
    syncAndRenewBooks();
    EXPECT_TRUE(_toasts.texts.isEmpty()) << _toasts.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(deleted.size() == 1);
}

}  // namespace
}  // namespace synctest
