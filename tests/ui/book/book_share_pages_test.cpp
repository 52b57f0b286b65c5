// The invitation code sheet, the join page and the clear and delete pages in
// a window, against zelto-server: a code per opening and its copy, a join by
// keyboard, a clear after the confirmation code, and their pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/functions/clipboard.h"
#include "core/functions/confirmed_work.h"
#include "core/network/api/book_api.h"
#include "database/book_dao.h"
#include "generated/l10n/s.h"
#include "support/recording_toasts.h"
#include "ui/base/zelto_dialog.h"
#include "ui/book/clear/clear_book_page.h"
#include "ui/book/delete/delete_book_page.h"
#include "ui/book/invite/book_invite_code_sheet.h"
#include "ui/book/join/join_book_page.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/server_picker_fixture.h"
#include "book_window_fixture.h"
#include "ui/widget/tips_sheets.h"
#include "utils/crash/catcher.h"

namespace {

// Stands in for the system clipboard and keeps every text it is given, oldest first. Tests can
// therefore count the copies as well as read the latest one, which shows when a click copied
// nothing.
class BookShareFakeClipboard final : public Clipboard {
public:
    void setText(const QString& value) override { copied.append(value); }
    // An empty list has no last element, so the check has to come before last().
    QString text() const override { return copied.isEmpty() ? QString() : copied.last(); }
    QStringList copied;
};

// Puts the fake clipboard in place for each test on top of BookWindowFixture. Books are made on
// the server with ownBook(), and the pages are then driven through their own widgets, or through a
// presenter or start method where a sheet in between is not what is being tested.
class BookSharePagesTest : public BookWindowFixture {
protected:
    void SetUp() override {
        BookWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        Clipboard::install(&clipboard);
    }
    void TearDown() override {
        // The installed clipboard is a member of this fixture, so the global pointer is reset
        // before that member goes away.
        Clipboard::install(nullptr);
        BookWindowFixture::TearDown();
    }
    // Creates a book for u1 on the server and returns its id, or 0 if the answer held no book. The
    // failure is recorded with EXPECT because a function that returns a value can't use ASSERT.
    qint64 ownBook(const char* name) {
        const APIResult made = QCoro::waitFor(BookAPI().submit(QStringLiteral("u1"), Json{{"name", name}, {"cover", "-"}}));
        EXPECT_TRUE(made.dataAs<Book>());
        return made.dataAs<Book>() ? made.dataAs<Book>()->bookId : 0;
    }

    BookShareFakeClipboard clipboard;
};

TEST_F(BookSharePagesTest, EveryOpeningShowsAFreshCodeThatACopyTakes) {
    const qint64 id = ownBook("Household");
    QStringList codes;
    // Two openings are needed to compare codes: the sheet has to ask for a new one each time and
    // not keep the first.
    for (int opening = 0; opening < 2; ++opening) {
        BookInviteCodeSheet::show(window.get(), id);
        flush();
        BookInviteCodeSheet* sheet = top<BookInviteCodeSheet>();
        ASSERT_TRUE(sheet);
        // Before the code is there a copy does nothing.
        if (sheet->state() == BookInviteCodeSheet::State::Loading) sheet->_onClick();
        // The code may already be there after the flush, in which case the early click is skipped.
        // Either way nothing new has been copied: the count is 0 in the first round and 1 in the
        // second, left over from the round before.
        EXPECT_TRUE(clipboard.copied.size() == opening);
        ASSERT_TRUE(waitFor([sheet] { return sheet->state() != BookInviteCodeSheet::State::Loading; }));
        ASSERT_EQ(sheet->state(), BookInviteCodeSheet::State::Shown);
        EXPECT_EQ(sheet->codeLabel()->text().size(), 8);
        codes.append(sheet->codeLabel()->text());
        QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
        EXPECT_EQ(clipboard.text(), codes.last());
        EXPECT_TRUE(toasts.texts.contains(S::current().common_copied()));
        topRoute()->close();
        flush();
    }
    // One request for each opening, so the second code did come from the server.
    EXPECT_EQ(requestsTo("book/invitecode", 2).size(), 2);
    EXPECT_NE(codes[0], codes[1]);

    // A refused code shows the load error and copies nothing.
    ASSERT_TRUE(_server->script({{"path", "book/invitecode"}, {"ec", 400}, {"em", "No"}, {"times", 1}}));
    // The scripted refusal is limited to one request, and this opening is the one that uses it up.
    BookInviteCodeSheet::show(window.get(), id);
    flush();
    BookInviteCodeSheet* sheet = top<BookInviteCodeSheet>();
    ASSERT_TRUE(waitFor([sheet] { return sheet->state() != BookInviteCodeSheet::State::Loading; }));
    EXPECT_EQ(sheet->state(), BookInviteCodeSheet::State::LoadError);
    EXPECT_EQ(sheet->codeLabel()->text(), "Load Error!");
    sheet->_onClick();
    // Still the two copies from the loop. A click in the error state must not put the error text
    // on the clipboard.
    EXPECT_EQ(clipboard.copied.size(), 2);
}

TEST_F(BookSharePagesTest, AJoinByKeyboardShowsTheBookAndClosesThePage) {
    const qint64 id = ownBook("Household");
    // The code is fetched while u1 is still signed in, since it is u1's book that the second
    // account will join.
    const APIResult code = QCoro::waitFor(BookAPI().getInviteCode(QStringLiteral("u1"), id));
    ASSERT_TRUE(code.dataAs<QString>());
    // The second account.
    AccountManager::resetForTests();
    User user;
    user.id = QStringLiteral("u2");
    user.platform = User::kPlatformEmail;
    // The sign-in has two steps, and afterLogin() follows only once onPreLogin() has accepted the
    // user.
    ASSERT_TRUE(AccountManager::instance().onPreLogin(user, QStringLiteral("tok2")));
    AccountManager::instance().afterLogin();

    openWindow(QSize(420, 800));
    // The sink is installed after the window is opened, so that the toasts checked below arrive in
    // this list.
    ToastSink::install(&toasts);
    JoinBookPage::start(window.get());
    flush();
    JoinBookPage* page = top<JoinBookPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->codeField());
    page->codeField()->setFocus();
    // Seven of the eight characters are typed first. The page must refuse them with a toast and
    // show no book.
    QTest::keyClicks(page->codeField(), code.dataAs<QString>()->left(7));
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(toasts.texts.contains("Invitation code should be 8 digits"));
    EXPECT_FALSE(page->showsBook());
    // Types just the eighth character. The field still holds the first seven, so this also checks
    // that the refusal did not clear it.
    QTest::keyClicks(page->codeField(), code.dataAs<QString>()->mid(7));
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([page] { return page->showsBook(); }));
    EXPECT_TRUE(page->bookCard()->isVisible());
    QTest::mouseClick(page->joinButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !top<JoinBookPage>(); }));
    // The joined book is in the local store as soon as the page has closed, but joining does not
    // switch to it: the current book stays the default one.
    EXPECT_TRUE(BookDao().findById(id));
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
}

TEST_F(BookSharePagesTest, TheGuideSheetListsWhereCodesComeFrom) {
    JoinBookPage::start(window.get());
    flush();
    JoinBookPage* page = top<JoinBookPage>();
    ASSERT_TRUE(page);
    page->guideButton()->click();
    flush();
    auto* guide = top<IndexTipsListSheet>();
    ASSERT_TRUE(guide);
    // One line view for each of the three entries in the guide.
    EXPECT_EQ(guide->lineViews().size(), 3);
}

TEST_F(BookSharePagesTest, TheClearPageAsksForTheBookThenTheCodeBeforeItClears) {
    const qint64 id = ownBook("Household");
    // A local object that carries the server's id. It is handed straight to the presenter, which
    // takes the place of picking it in the sheet.
    Book household(id, QStringLiteral("u1"));
    household.name = QStringLiteral("Household");
    ClearBookPage::start(window.get());
    flush();
    ClearBookPage* page = top<ClearBookPage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->bookRow());
    // Starting without a book has to end in a toast; no confirmation may come up yet.
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(toasts.texts.contains("Please select a ledger to clear"));
    ASSERT_TRUE(page->presenter().chooseBook(household));
    // Both ends of the range are set through the presenter, which skips the date sheets.
    page->presenter().chooseStart(QDate(2025, 6, 1));
    page->presenter().chooseEnd(QDate(2025, 6, 30));
    page->_showConfirmDialog();
    flush();
    auto* dialog = top<TextFieldAlertDialog>();
    ASSERT_TRUE(dialog);
    const QString message = dialog->findChild<QLabel*>(QStringLiteral("TextFieldAlertMessage"))->text();
    // The code to type is the last four characters of the dialog's own message. If the wording
    // ever puts something after the code, this line has to change with it.
    QTest::keyClicks(dialog->field()->editor(), message.right(4));
    QTest::keyClick(dialog->field()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !top<ClearBookPage>(); }));
    // The page closed after exactly one clear request, sent only once the code had been confirmed.
    EXPECT_EQ(requestsTo("data/clearbook", 1).size(), 1);
}

// The delete page closed while "book/delete" runs: the book goes from the
// device as from the server, and the program leaves it.
TEST_F(BookSharePagesTest, TheDeletePageClosedMidRequestStillDeletesTheBookHere) {
    const qint64 id = ownBook("Household");
    Book household(id, QStringLiteral("u1"));
    household.name = QStringLiteral("Household");
    // The book is stored locally and made current, so that there is a local row to remove and a
    // current book to leave. Without these two steps the last two checks would hold even if
    // nothing had been done.
    BookDao().insertOrReplace(household);
    ASSERT_TRUE(BookManager::instance().switchBook(household, false));
    DeleteBookPage::start(window.get(), household);
    flush();
    DeleteBookPage* page = top<DeleteBookPage>();
    ASSERT_TRUE(page);
    // The delay of 300 ms keeps the request open long enough for the pages to be closed while it
    // runs.
    ASSERT_TRUE(_server->script({{"path", "book/delete"}, {"delay_ms", 300}, {"times", 1}}));
    // QPointer turns null when the page is destroyed. From the closing loops on, the raw page
    // pointer must not be used.
    const QPointer<DeleteBookPage> watched(page);
    // The deletion is started but not awaited, so the test goes on while the request is under way.
    Catcher::guard(page->_startDelete());
    // Shows that the work is really running before anything is closed; otherwise the test would
    // not cover a close in mid-request.
    ASSERT_EQ(ConfirmedWork::running(), 1);
    while (topRoute()) topRoute()->close();
    while (nav()->pageCount() > 0 && nav()->pop()) {}
    flush();
    ASSERT_TRUE(waitFor([&watched] { return watched.isNull(); }));
    // The work outlives the page, so its end is awaited separately. Only then are the local row
    // and the current book settled.
    ASSERT_TRUE(waitFor([] { return ConfirmedWork::running() == 0; }));
    EXPECT_EQ(requestsTo("book/delete", 1).size(), 1);
    EXPECT_FALSE(BookDao().findById(id));
    // The deleted book was the current one, so the program has to fall back to the default book.
    EXPECT_EQ(BookManager::instance().getCurrentBookId(), Book::kDefaultBookId);
}

TEST_F(BookSharePagesTest, ScreenshotsOfTheSharePages) {
    const qint64 id = ownBook("Household");
    Book household(id, QStringLiteral("u1"));
    household.name = QStringLiteral("Household");
    const auto closeAll = [this] {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    };
    renderLooks(QStringLiteral("book_invite"), [&] {
        BookInviteCodeSheet::show(window.get(), id);
        flush();
        // Waits for the code, so that the picture does not catch the loading state.
        waitFor([this] { return top<BookInviteCodeSheet>()->state() != BookInviteCodeSheet::State::Loading; });
    }, closeAll);
    renderLooks(QStringLiteral("book_join"), [&] {
        JoinBookPage::start(window.get());
        flush();
    }, closeAll);
    renderLooks(QStringLiteral("book_clear"), [&] {
        ClearBookPage::start(window.get(), household);
        flush();
        // Only the start of the range is set, so the picture has one date filled in.
        top<ClearBookPage>()->presenter().chooseStart(QDate(2025, 6, 1));
    }, closeAll);
    renderLooks(QStringLiteral("book_delete"), [&] {
        DeleteBookPage::start(window.get(), household);
        flush();
    }, closeAll);
}

}  // namespace
