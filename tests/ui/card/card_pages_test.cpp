// The card list, the card form and the sort page in a window, against
// zelto-server: what they show, keyboard use, and their pictures in the
// four looks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "card/card_manage_presenter_impl.h"
#include "core/network/api/card_api.h"
#include "core/platform/url_launcher.h"
#include "database/card_dao.h"
#include "support/recording_toasts.h"
#include "ui/base/app_pages.h"
#include "ui/base/overlay_route.h"
#include "ui/card/list/card_list_model.h"
#include "ui/card/list/card_manage.h"
#include "ui/card/sort/card_sort_page.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/widget/process_button.h"
#include "ui/widget/reorderable_list_view.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/sheet_title_widget.h"
#include "ui/widget/tips_sheets.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/zt_simple_dialog.h"
#include "ui/widget/growing_text_edit.h"

namespace {

// Drives the card list, the form and the sort page in a window, with a test server answering and
// the local database behind them. serverCards puts three cards on the server and notes their ids,
// and openList then opens the page and waits until they have loaded. Toasts, launched links and
// copied text are caught by members of the fixture, so the tests can compare them. Server replies
// arrive later, so tests use waitFor before reading a result, flush() after input, and
// delays.advance() to move waiting steps on.
class CardPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before anything is installed.
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        UrlLauncher::install(&launcher);
        // The hook holds this fixture's pointer and collects copied texts in order. TearDown has
        // to clear it before the fixture is gone.
        CardManagePresenterImpl::setClipboardForTests([this](const QString& text) { clipboard.append(text); });
    }
    void TearDown() override {
        // The clipboard hook, launcher and toast sink point at members of this fixture, so they
        // are released before the base class takes the window and server down.
        CardManagePresenterImpl::setClipboardForTests({});
        UrlLauncher::install(nullptr);
        ToastSink::install(window ? window->toastLayer() : nullptr);
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Cards on the server for u1: two debit cards and a credit card.
    void serverCards() {
        // An id of -1 marks a card the server has yet to number. Type 0 is a debit card and type 1
        // a credit card; the third card has no bank, owner or remark, which covers the null
        // fields.
        const Json cards[] = {
            {{"id", -1}, {"userid", "u1"}, {"type", 0}, {"cardno", "6222020200112233445"}, {"bank", "Harbour Bank"},
             {"owner", "Li Wei"}, {"remark", "Salary"}, {"createtime", nullptr}, {"sort", 0}},
            {{"id", -1}, {"userid", "u1"}, {"type", 1}, {"cardno", "4392250012345678"}, {"bank", "Lakeside Credit"},
             {"owner", "Li Wei"}, {"remark", nullptr}, {"createtime", nullptr}, {"sort", 0}},
            {{"id", -1}, {"userid", "u1"}, {"type", 0}, {"cardno", "6217000011112222333"}, {"bank", nullptr},
             {"owner", nullptr}, {"remark", nullptr}, {"createtime", nullptr}, {"sort", 0}},
        };
        for (const Json& card : cards) {
            // The server's answer carries the new id, so ids follows the order of the array:
            // ids[1] is the credit card.
            const APIResult made = QCoro::waitFor(CardAPI().submit(QStringLiteral("u1"), card));
            ASSERT_TRUE(made.dataAs<Card>());
            ids.append(made.dataAs<Card>()->id);
        }
        // The cards were all sent with sort 0, so their order is set explicitly. Tests that pick a
        // card by row depend on it.
        ASSERT_TRUE(QCoro::waitFor(CardAPI().reorder(QStringLiteral("u1"), ids)).isSuccess());
    }

    template <typename T>
    T* top() const {
        // findChildren also returns hidden widgets, hence the visibility test. The result is null
        // when none is shown, which tests use to see that a page or sheet has closed.
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Waits for at least one card, so it suits tests that called serverCards; those with an empty
    // list open the page themselves. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value, and callers test the pointer.
    CardManage* openList() {
        app_pages::openCardManage(window.get());
        flush();
        delays.advance(250);
        CardManage* page = top<CardManage>();
        EXPECT_TRUE(page);
        EXPECT_TRUE(waitFor([page] { return page && page->loaded() && !page->presenter().allCards().isEmpty(); }));
        flush();
        return page;
    }
    // Null when no route is open or when the top one holds another kind of panel.
    ZTDialogReact* alert() const { return topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr; }
    ZTSimpleDialog* choices() const { return topRoute() ? topRoute()->findChild<ZTSimpleDialog*>() : nullptr; }

    RecordingToastSink toasts;
    FakeUrlLauncher launcher;
    QStringList clipboard;
    QList<qint64> ids;
};

TEST_F(CardPagesTest, TheListFiltersCopiesAndDeletesByKeyboard) {
    serverCards();
    // Marks the sort guide as already seen, so that its sheet does not open over the list and take
    // the keys.
    KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
    CardManage* page = openList();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bodyState(), QStringLiteral("list"));
    EXPECT_EQ(page->model()->rowCount(), 3);
    EXPECT_EQ(page->chipTexts(), (QStringList{"All(3)", "Debit Card(2)", "Credit Card(1)"}));

    // The credit-card chip, then back to all.
    page->_changeType(1);
    // Type 1 leaves the single credit card; -1 stands for no filter.
    EXPECT_EQ(page->model()->rowCount(), 1);
    page->_changeType(-1);
    EXPECT_EQ(page->model()->rowCount(), 3);

    // Down and Enter open the second card's options; "Copy All" copies it.
    page->listView()->setFocus();
    // Starts on row 0, so that Down lands on row 1, the Lakeside credit card. It stays the current
    // row for the Delete key below.
    page->listView()->setCurrentIndex(page->model()->index(0));
    QTest::keyClick(page->listView(), Qt::Key_Down);
    QTest::keyClick(page->listView(), Qt::Key_Return);
    flush();
    ZTSimpleDialog* options = choices();
    ASSERT_TRUE(options);
    QStringList texts;
    for (ZTSimpleDialogOption* option : options->options()) texts.append(option->text());
    // Compares the first four options and leaves open what follows them.
    EXPECT_EQ(texts.mid(0, 4), (QStringList{"Copy Card Number", "Copy All", "Edit", "Delete"}));
    options->options()[1]->tap();
    flush();
    EXPECT_FALSE(topRoute());
    // The copied number has no grouping spaces, lines are joined with \r\n, and the card's null
    // remark gets no line.
    EXPECT_EQ(clipboard, QStringList{"Card Number: 4392250012345678\r\nBank: Lakeside Credit\r\nCard Holder: Li Wei"});

    // Delete asks; cancel keeps the card, confirm deletes it.
    QTest::keyClick(page->listView(), Qt::Key_Delete);
    flush();
    ASSERT_TRUE(alert());
    QTest::mouseClick(alert()->cancelButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(page->model()->rowCount(), 3);
    QTest::keyClick(page->listView(), Qt::Key_Delete);
    flush();
    ASSERT_TRUE(alert());
    QTest::mouseClick(alert()->confirmButton(), Qt::LeftButton);
    // The row goes after the server has answered, so this waits instead of reading the count at
    // once.
    ASSERT_TRUE(waitFor([page] { return page->model()->rowCount() == 2; }));
    // The two cards left are both debit cards, and no chips are shown for them.
    EXPECT_TRUE(page->chipTexts().isEmpty());
    // One request for two presses of Delete: the cancelled one sent nothing.
    EXPECT_EQ(requestsTo("usercard/delete", 1).size(), 1);
    EXPECT_FALSE(CardDao().findById(SqlValue(ids[1])));

    // The usage guide goes to the browser.
    page->_gotoUserGuide();
    ASSERT_EQ(launcher.launched.size(), 1);
    EXPECT_TRUE(launcher.launched[0].toString().endsWith(QLatin1String("/plugin/card_manage.html")));
}

TEST_F(CardPagesTest, TheSortGuideShowsOnceConfirmed) {
    serverCards();
    CardManage* page = openList();
    ASSERT_TRUE(page);
    // The guide flag is not set in this test, so the sheet appears once the delays have moved on
    // by another 300.
    delays.advance(300);
    flush();
    SimpleTipsSheet* guide = top<SimpleTipsSheet>();
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->messageLabel()->text().contains(QLatin1String("Long press the card list, drag up and down to reorder the cards")));
    QTest::mouseClick(guide->confirmButton()->button(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("show_user_card_sort_guide2")));
    EXPECT_FALSE(top<SimpleTipsSheet>());
}

TEST_F(CardPagesTest, TheFormChecksGroupsAndSavesByKeyboard) {
    CardManage* page = nullptr;
    app_pages::openCardManage(window.get());
    flush();
    delays.advance(250);
    page = top<CardManage>();
    ASSERT_TRUE(page);
    // Besides the loaded flag, this waits for the first list request, so that the card expected
    // later comes from the reload after saving and not from a late first load.
    ASSERT_TRUE(waitFor([page] { return page->loaded() && requestsTo("usercard/mycards", 1).size() == 1; }));
    page->_addCard();
    flush();
    CardSubmitPage* form = top<CardSubmitPage>();
    ASSERT_TRUE(form);

    // Saving the empty form: the messages in order, the focus in the last
    // field that failed.
    form->bankField()->setFocus();
    // Three spaces count as an empty name. Both required fields fail, and the card number, being
    // the later one, gets the focus.
    QTest::keyClicks(form->bankField(), QStringLiteral("   "));
    form->_onSave();
    EXPECT_EQ(form->fieldErrors(), (QStringList{"Name cannot be empty", "Card No. cannot be empty", "", ""}));
    EXPECT_TRUE(form->cardNoField()->hasFocus());
    EXPECT_TRUE(requestsTo("usercard/submit", 0).isEmpty());

    // Typed digits are grouped; Enter moves on, Enter in the remark saves.
    form->bankField()->clear();
    form->bankField()->setFocus();
    QTest::keyClicks(form->bankField(), QStringLiteral("Harbour Bank"));
    QTest::keyClick(form->bankField(), Qt::Key_Return);
    EXPECT_TRUE(form->cardNoField()->hasFocus());
    QTest::keyClicks(form->cardNoField(), QStringLiteral("6222020200112233445"));
    // The 19 digits split into four groups of four and a last one of three.
    EXPECT_EQ(form->cardNoField()->text(), QStringLiteral("6222 0202 0011 2233 445"));
    QTest::keyClick(form->cardNoField(), Qt::Key_Return);
    EXPECT_TRUE(form->ownerField()->hasFocus());
    QTest::keyClick(form->ownerField(), Qt::Key_Tab);
    EXPECT_TRUE(form->remarkField()->hasFocus());
    QTest::keyClicks(form->remarkField(), QStringLiteral("Salary"));
    QTest::keyClick(form->remarkField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !top<CardSubmitPage>(); }));
    const QList<Json> sent = requestsTo("usercard/submit", 1);
    ASSERT_EQ(sent.size(), 1);
    // The card travels as JSON inside the form value "v". Its number goes out without the spaces
    // shown in the field, and id -1 says it is new.
    const Json v = Json::parse(sent[0]["form"].value("v", std::string()));
    EXPECT_EQ(v.value("cardno", std::string()), "6222020200112233445");
    EXPECT_EQ(v.value("id", 0), -1);
    // The list reloads on "card.submit".
    ASSERT_TRUE(waitFor([page] { return page->model()->rowCount() == 1; }));
    EXPECT_EQ(page->model()->cardAt(0)->bank, QStringLiteral("Harbour Bank"));

    // Others keep letters; back to a debit card regroups the digits.
    CardSubmitPage::show(window.get(), std::nullopt);
    flush();
    form = top<CardSubmitPage>();
    ASSERT_TRUE(form);
    form->setType(4);
    // Type 4 leaves the text as typed. Going back to type 0 drops the letters, the hyphen and the
    // space; the remaining 1234 is a single group, so no space is added.
    QTest::keyClicks(form->cardNoField(), QStringLiteral("AB-12 34"));
    EXPECT_EQ(form->cardNoField()->text(), QStringLiteral("AB-12 34"));
    form->setType(0);
    EXPECT_EQ(form->cardNoField()->text(), QStringLiteral("1234"));
    QTest::keyClick(form, Qt::Key_Escape);
    flush();
}

TEST_F(CardPagesTest, LoggedOutTheListAsksNoServerAndAddOpensNothing) {
    AccountManager::instance().onLogout();
    app_pages::openCardManage(window.get());
    flush();
    delays.advance(250);
    CardManage* page = top<CardManage>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([page] { return page->loaded(); }));
    EXPECT_EQ(page->bodyState(), QStringLiteral("empty"));
    page->_addCard();
    flush();
    EXPECT_FALSE(top<CardSubmitPage>());
    // value() gives an empty string for a bad index, so a missing toast fails the comparison
    // instead of reading outside the list.
    EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("Please log in first"));
    EXPECT_TRUE(requestsTo("usercard/mycards", 0).isEmpty());
}

TEST_F(CardPagesTest, TheSortPageMovesByKeyboardAndSavesOnAccepted) {
    serverCards();
    KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
    CardManage* list = openList();
    ASSERT_TRUE(list);
    CardSortPage::open(window.get());
    flush();
    CardSortPage* sort = top<CardSortPage>();
    ASSERT_TRUE(sort);
    ASSERT_EQ(sort->model()->rowCount(), 3);
    EXPECT_EQ(sort->actionState(), QStringLiteral("none"));
    sort->list()->setFocus();
    // Row 2 moves up with two presses, to 1 and then to 0, so the order becomes third, first,
    // second card.
    sort->list()->setCurrentIndex(sort->model()->index(2, 0));
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(sort->list(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(sort->model()->cardAt(0)->id, ids[2]);
    EXPECT_EQ(sort->actionState(), QStringLiteral("save"));

    // A refused order is kept all the same and the page closes.
    ASSERT_TRUE(_server->script({{"path", "usercard/reorder"}, {"times", 1}, {"ec", 500}, {"em", "busy"}}));
    sort->save();
    ASSERT_TRUE(waitFor([this] { return !top<CardSortPage>(); }));
    const QList<qint64> order{ids[2], ids[0], ids[1]};
    // The list page lies beneath the sort page and updates after it closes. The row count is
    // tested first, so that cardAt(0) is not read while the list is empty.
    ASSERT_TRUE(waitFor([list, &order] {
        return list->model()->rowCount() == 3 && list->model()->cardAt(0)->id == order[0];
    }));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list->model()->cardAt(i)->id, order[i]);
}

TEST_F(CardPagesTest, ScreenshotsOfTheCardPages) {
    serverCards();
    KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
    const auto closeAll = [this] {
        while (topRoute()) topRoute()->close();
        // Stops when pop() refuses as well as when no page is left, so a page that stays cannot
        // keep the loop running.
        while (nav()->pageCount() > 0 && nav()->pop()) {}
        flush();
    };
    const auto openPage = [this] {
        app_pages::openCardManage(window.get());
        flush();
        delays.advance(250);
        // Waits on the card pages found in the window, since a picture taken before the cards
        // arrive would show an unfinished list.
        for (CardManage* page : window->findChildren<CardManage*>())
            waitFor([page] { return page->loaded() && !page->presenter().allCards().isEmpty(); });
        flush();
    };
    renderLooks(QStringLiteral("card_list"), openPage, closeAll);
    renderLooks(QStringLiteral("card_form"), [&] {
        openPage();
        // The form is filled from the local database, so openPage comes first and waits for the
        // list to load.
        CardSubmitPage::show(window.get(), *CardDao().findById(SqlValue(ids[0])));
        flush();
        if (CardSubmitPage* form = top<CardSubmitPage>()) {
            // Four lines of text, one more than the field shows, so the picture includes the
            // scrolled state.
            form->remarkField()->setText(QStringLiteral("Salary account\nstatement on the 5th\nkept at home\nfourth line"));
            // At most three lines high; the rest scrolls.
            EXPECT_EQ(form->remarkField()->shownLines(), 3);
        }
    }, closeAll);
    renderLooks(QStringLiteral("card_form_errors"), [&] {
        CardSubmitPage::show(window.get(), std::nullopt);
        flush();
        // Saving the untouched form brings up its error messages. It needs no stored card, so the
        // list is not opened here.
        if (CardSubmitPage* form = top<CardSubmitPage>()) form->_onSave();
        flush();
    }, closeAll);
    renderLooks(QStringLiteral("card_sort"), [&] {
        openPage();
        CardSortPage::open(window.get());
        flush();
        // The same move as the two Ctrl+Up presses in the sort test, so the picture shows a
        // changed order that has not been saved.
        if (CardSortPage* sort = top<CardSortPage>()) sort->list()->moveRow(2, 0);
        flush();
    }, closeAll);
}

}  // namespace
