// The book detail and the migrate page in a window, against zelto-server:
// the rows by the user's rights, the members from the server with removal,
// hiding by the switch, the pages the rows open (by keyboard too), a
// migration through the confirmation code and the success dialog, and their
// pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/api/book_api.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "support/recording_toasts.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/detail/book_detail_page.h"
#include "utils/date_utils.h"
#include "ui/book/member/book_member_item_widget.h"
#include "ui/book/migrate/migrate_book_page.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/category/manage/category_manage_page.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"
#include "book_window_fixture.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_tap_surface.h"

namespace {

// Adds to the book window fixture a syncer that starts fresh in each test, and helpers that set up
// a shared book on the server, open its detail page and pass the confirmation code. Server calls
// made directly run to their end through QCoro::waitFor, while changes made through the pages are
// awaited with waitFor, because the answer arrives later through the event loop.
class BookDetailPagesTest : public BookWindowFixture {
protected:
    void SetUp() override {
        // Reset before the base set-up, so that whatever the fixture starts meets a new syncer.
        DataSyncerV2::resetForTests();
        BookWindowFixture::SetUp();
    }
    void TearDown() override {
        // A sync a migration started ends before the syncer goes.
        EXPECT_TRUE(waitFor([] { return !DataSyncerV2::instance().isSyncing(); }));
        // The window and the rest of the fixture go before the syncer, which pages may still refer
        // to until then.
        BookWindowFixture::TearDown();
        DataSyncerV2::resetForTests();
    }
    // A book of u1 that u2 joined, as the server lists it for u1, stored.
    Book sharedBook(const char* name) {
        // Runs the whole way a shared book comes about: u1 creates it, fetches an invite code, and
        // u2 joins with that code.
        const APIResult made = QCoro::waitFor(
            BookAPI().submit(QStringLiteral("u1"), Json{{"name", name}, {"cover", "-"}, {"typename", "Family"}}));
        // Stays 0 when the server sent no book back, which then leads to the "not listed" failure
        // below.
        const qint64 id = made.dataAs<Book>() ? made.dataAs<Book>()->bookId : 0;
        const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(QStringLiteral("u1"), id));
        EXPECT_TRUE(QCoro::waitFor(BookAPI().joinBookByCode(QStringLiteral("u2"), *code.dataAs<QString>())).isSuccess());
        // Listed again after the join, so that the result carries what the server filled in, such
        // as the creation time, and not just the fields submitted above.
        const APIResult listed = QCoro::waitFor(BookAPI().list(QStringLiteral("u1"), -1));
        for (const Book& b : *listed.dataAs<QList<Book>>())
            if (b.bookId == id) {
                // Stored locally as well, since tests look the book up in the database to see it
                // hidden or removed.
                BookDao().insertOrReplace(b);
                return b;
            }
        // Records the failure without leaving the helper, which must still return a book.
        ADD_FAILURE() << "not listed";
        return Book(id, QStringLiteral("u1"));
    }
    // For books with at least two members. The rows come from the server after the page is up, so
    // it waits for them; a timeout is not reported here, and tests that rely on the rows check
    // their number themselves.
    BookDetailPage* openDetail(const Book& book) {
        BookDetailPage::show(window.get(), book);
        flush();
        BookDetailPage* page = top<BookDetailPage>();
        EXPECT_TRUE(page);
        if (page) waitFor([page] { return page->memberRows().size() >= 2; });
        return page;
    }
    // Types the code the dialog shows and presses Enter.
    void enterConfirmCode() {
        auto* dialog = top<TextFieldAlertDialog>();
        ASSERT_TRUE(dialog);
        const QString message = dialog->findChild<QLabel*>(QStringLiteral("TextFieldAlertMessage"))->text();
        // The code is the last four characters of the dialog's message, so the code must stay at
        // the end of that text.
        QTest::keyClicks(dialog->field()->editor(), message.right(4));
        QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
        flush();
    }
};

TEST_F(BookDetailPagesTest, TheOwnerSeesEveryRowAndRemovesAMember) {
    openWindow(QSize(420, 800));
    const Book household = sharedBook("Household");
    BookDetailPage* page = openDetail(household);
    ASSERT_TRUE(page);
    // Only the owner has this row; the member test below checks that it is missing.
    ASSERT_TRUE(page->hideRow());
    EXPECT_FALSE(page->hideSwitch()->value());
    EXPECT_EQ(page->typeValue()->text(), "Family");
    EXPECT_EQ(page->createTimeValue()->text(), date_utils::time2DateTimeNoSecond(household.createtimeInSec));
    EXPECT_FALSE(page->createTimeValue()->text().isEmpty());
    ASSERT_EQ(page->memberRows().size(), 2);
    // The owner comes first and has no button, so the owner cannot be removed. The second row is
    // u2, whom the owner may remove.
    EXPECT_TRUE(page->memberRows()[0]->showsOwnerLabel());
    EXPECT_FALSE(page->memberRows()[0]->actionButton());
    ASSERT_TRUE(page->memberRows()[1]->actionButton());
    EXPECT_EQ(page->memberRows()[1]->actionButton()->text(), "Remove");

    QTest::mouseClick(page->memberRows()[1]->actionButton(), Qt::LeftButton);
    flush();
    auto* confirm = top<ZTDialogReact>();
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    // The row goes only after the server has answered, so the count is awaited instead of read at
    // once.
    ASSERT_TRUE(waitFor([page] { return page->memberRows().size() == 1; }));
    EXPECT_EQ(page->shownMembers().size(), 1);
    // Removing a member uses the same server call as quitting, and it must go out exactly once.
    EXPECT_EQ(requestsTo("book/quit", 1).size(), 1);

    // The switch hides the book.
    QTest::mouseClick(page->hideSwitch(), Qt::LeftButton);
    // Wait for the request first, then check that the switch and the stored book have both
    // followed.
    ASSERT_TRUE(waitFor([] { return !requestsTo("book/visible", 1).isEmpty(); }));
    EXPECT_TRUE(page->hideSwitch()->value());
    EXPECT_FALSE(BookDao().findById(household.bookId)->isVisible());
}

// A member who joins while the owner looks at the book's detail shows once
// a sync has finished, without a pull on the page.
TEST_F(BookDetailPagesTest, AFinishedSyncBringsAMemberWhoJoinedMeanwhile) {
    openWindow(QSize(420, 800));
    const Book household = sharedBook("Household");
    BookDetailPage* page = openDetail(household);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->memberRows().size(), 2);
    // u3 joins directly through the server API, so the open page has no way of noticing it by
    // itself.
    const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(QStringLiteral("u1"), household.bookId));
    ASSERT_TRUE(code.dataAs<QString>());
    ASSERT_TRUE(QCoro::waitFor(BookAPI().joinBookByCode(QStringLiteral("u3"), *code.dataAs<QString>())).isSuccess());
    // Gives the page a chance to react, so that the unchanged count below means something.
    flush();
    EXPECT_EQ(page->memberRows().size(), 2) << "nothing asks before the sync";
    // Sent by hand in place of a real sync; the page must answer it by fetching the members again,
    // which takes the rows from 2 to 3.
    eventBus().sendEvent(EventNames::billOnSyncSuccess, QVariantList{0});
    EXPECT_TRUE(waitFor([page] { return page->memberRows().size() == 3; }));
}

TEST_F(BookDetailPagesTest, TheDefaultBookShowsNoCreationTime) {
    openWindow(QSize(420, 800));
    // Shown directly and not through openDetail(), which would wait for two member rows.
    BookDetailPage::show(window.get(), Book::newDefaultBook());
    flush();
    BookDetailPage* page = top<BookDetailPage>();
    ASSERT_TRUE(page);
    // This book has no creation time, and formatting a zero time would give a date in 1970, so the
    // field stays empty.
    EXPECT_EQ(page->createTimeValue()->text(), QString()) << "not 1970-01-01";
}

TEST_F(BookDetailPagesTest, AMemberIsRefusedTheOwnersRowsAndQuitsTheBook) {
    // Made while u1 is still logged in; the account changes to u2 only afterwards.
    const Book household = sharedBook("Household");
    AccountManager::resetForTests();
    User user;
    user.id = QStringLiteral("u2");
    user.platform = User::kPlatformEmail;
    ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("tok2")));
    AccountManager::instance().afterLogin();
    openWindow(QSize(420, 800));
    ToastSink::install(&toasts);
    Book joined = household;
    // The book was listed for u1, so the copy handed to the page names u2 as the member looking at
    // it, while u1 stays its owner.
    joined.memberId = QStringLiteral("u2");
    BookDetailPage* page = openDetail(joined);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->hideRow());
    const struct {
        OptionItem* row;
        const char* toast;
    } refused[] = {
        {page->editRow(), "Cannot modify other people's account books for now"},
        {page->migrateRow(), "Only the owner of the ledger can migrate"},
        {page->clearRow(), "Only the owner of the book can clear bills"},
        {page->deleteRow(), "Cannot delete books owned by others"},
    };
    for (const auto& r : refused) {
        QTest::mouseClick(r.row, Qt::LeftButton);
        flush();
        // Reads the latest message. With an index of -1, value() gives an empty string, so a
        // missing toast fails the comparison instead of crashing.
        EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), r.toast);
    }
    page->inviteRow()->tap();
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), "Only the creator of the account book can invite members");
    // The refusal must also keep the migrate page from opening, not just show its message.
    EXPECT_FALSE(top<MigrateBookPage>());

    ASSERT_EQ(page->memberRows().size(), 2);
    // The second row is u2's own, so its button offers to quit where the owner would see one to
    // remove.
    ASSERT_TRUE(page->memberRows()[1]->actionButton());
    EXPECT_EQ(page->memberRows()[1]->actionButton()->text(), "Quit");
    QTest::mouseClick(page->memberRows()[1]->actionButton(), Qt::LeftButton);
    flush();
    QTest::mouseClick(top<ZTDialogReact>()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !top<BookDetailPage>(); })) << "the page closes on its book.delete";
    // Quitting also deletes the local copy, so the book is no longer offered.
    EXPECT_FALSE(BookDao().findById(household.bookId));
}

TEST_F(BookDetailPagesTest, RowsOpenTheirPagesByKeyboardAndEscapeComesBack) {
    // In a window this wide the detail is a dialog, so a page opened from it could end up hidden
    // underneath; hence the checks for an overlay route.
    openWindow(QSize(1200, 700));
    const Book household = sharedBook("Household");
    BookDetailPage* page = openDetail(household);
    ASSERT_TRUE(page);
    page->clearRow()->setFocus();
    // Return, Space and the keypad's Enter are each used once in this test, since a focused row
    // must react to all three.
    QTest::keyClick(page->clearRow(), Qt::Key_Return);
    flush();
    ClearBookPage* clear = top<ClearBookPage>();
    ASSERT_TRUE(clear);
    EXPECT_TRUE(OverlayRoute::of(clear)) << "above the detail dialog, not below it";
    EXPECT_EQ(clear->bookValue()->text(), "Household");
    // Escape must close only the topmost page and leave the detail open.
    QTest::keyClick(clear, Qt::Key_Escape);
    flush();
    EXPECT_FALSE(top<ClearBookPage>());

    page->categoriesRow()->setFocus();
    QTest::keyClick(page->categoriesRow(), Qt::Key_Space);
    flush();
    ASSERT_TRUE(top<CategoryManagePage>());
    EXPECT_TRUE(OverlayRoute::of(top<CategoryManagePage>())) << "above the detail dialog, not below it";
    topRoute()->close();
    flush();
    // The same object as at the start: the detail stayed open under the others and was not built
    // anew.
    ASSERT_EQ(top<BookDetailPage>(), page);

    // The permission sheet has its three tiles.
    QTest::mouseClick(page->permissionButton(), Qt::LeftButton);
    flush();
    auto* sheet = top<TileTipsListSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->lineViews().size(), 3);
    QTest::keyClick(sheet, Qt::Key_Escape);
    flush();

    page->migrateRow()->setFocus();
    QTest::keyClick(page->migrateRow(), Qt::Key_Enter);
    flush();
    MigrateBookPage* migrate = top<MigrateBookPage>();
    ASSERT_TRUE(migrate);
    // The source is filled in from the book the row belongs to, while the target is left for the
    // user to choose.
    EXPECT_EQ(migrate->sourceValue()->text(), "Household");
    EXPECT_TRUE(migrate->targetValue()->text().isEmpty());
}

TEST_F(BookDetailPagesTest, AMigrationRunsThroughTheCodeAndTheSuccessDialog) {
    openWindow(QSize(420, 800));
    ToastSink::install(&toasts);
    const Book household = sharedBook("Household");
    Bill moved;
    moved.id = 1;
    moved.bookId = household.bookId;
    moved.userid = QStringLiteral("u1");
    moved.money = 5;
    moved.time = 1749900000;
    // Marked as synced, because a bill still waiting would bring up the other dialog instead of
    // the code, as the next test shows.
    moved.status = Bill::kStatusSynced;
    BillDao().insertOrReplace(moved);
    MigrateBookPage::start(window.get(), household);
    flush();
    MigrateBookPage* page = top<MigrateBookPage>();
    ASSERT_TRUE(page);
    // A first try without a target must stop at the message and not reach the code.
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(toasts.texts.contains("Please select the target ledger"));
    EXPECT_FALSE(top<TextFieldAlertDialog>());
    // Chosen on the presenter, past the picker, so the page does not know yet; refresh() makes it
    // show the new target.
    ASSERT_TRUE(page->presenter().chooseTarget(Book::newDefaultBook()));
    page->refresh();
    EXPECT_FALSE(page->targetValue()->text().isEmpty());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    flush();
    enterConfirmCode();
    ASSERT_TRUE(waitFor([this] { return top<ZTDialogReact>() != nullptr; }));
    // By the time the success dialog is up, the migrated bill must be gone from the local table
    // under its old id.
    EXPECT_FALSE(BillDao().findById(1));
    auto* done = top<ZTDialogReact>();
    // The migration is already done, so the dialog offers nothing to cancel, and confirming it
    // closes the page.
    EXPECT_FALSE(done->cancelButton());
    QTest::mouseClick(done->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !top<MigrateBookPage>(); }));
}

TEST_F(BookDetailPagesTest, UnsyncedBillsShowTheirDialogInsteadOfTheCode) {
    const Book household = sharedBook("Household");
    // The status is left at its default, which counts as not yet synced; that is what blocks the
    // migration.
    Bill waiting;
    waiting.id = 1;
    waiting.bookId = household.bookId;
    waiting.userid = QStringLiteral("u1");
    BillDao().insertOrReplace(waiting);
    MigrateBookPage::start(window.get(), household);
    flush();
    MigrateBookPage* page = top<MigrateBookPage>();
    ASSERT_TRUE(page);
    // A target is set, so that the unsynced bill is the only thing left to stop the migration.
    ASSERT_TRUE(page->presenter().chooseTarget(Book::newDefaultBook()));
    page->_showConfirmDialog();
    flush();
    EXPECT_FALSE(top<TextFieldAlertDialog>());
    auto* dialog = top<ZTDialogReact>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->cancelButton());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_FALSE(top<ZTDialogReact>());
    // The server must not have been asked to merge, since the waiting bill is not there yet.
    EXPECT_TRUE(requestsTo("data/mergebook", 0).isEmpty());
}

TEST_F(BookDetailPagesTest, ScreenshotsOfTheDetailAndMigratePages) {
    const Book household = sharedBook("Household");
    const auto closeAll = [this] {
        while (topRoute()) topRoute()->close();
        // Overlays are closed first, then pages are popped until none is left or one refuses to
        // go, which keeps the loop from running forever.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    };
    renderLooks(QStringLiteral("book_detail"), [&] { openDetail(household); }, closeAll);
    renderLooks(QStringLiteral("book_migrate"), [&] {
        MigrateBookPage::start(window.get(), household);
        flush();
        // Sets a target so that the picture shows both books filled in.
        top<MigrateBookPage>()->presenter().chooseTarget(Book::newDefaultBook());
        top<MigrateBookPage>()->refresh();
    }, closeAll);
}

}  // namespace
