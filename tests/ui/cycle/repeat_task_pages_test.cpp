// The recurring bill list, the tab page with the installments, and a
// task's bill records, in a window against zelto-server: what they show,
// what taps and keys open, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "asset/asset_list_presenter_impl.h"
#include "asset/choose_asset_presenter_impl.h"
#include "bean/billlist/range_bill_lists.h"
#include "core/eventbus/event_names.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/parser/repeat_task_submit_bean.h"
#include "core/platform/url_launcher.h"
#include "cycle/repeattask/repeat_task_amounts.h"
#include "database/bill_dao.h"
#include "database/repeat_task_dao.h"
#include "support/bill_fixtures.h"
#include "support/recording_toasts.h"
#include "support/window_click.h"
#include "ui/base/app_pages.h"
#include "ui/base/placeholder_page.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/repeat_task_repeat_picker.h"
#include "ui/cycle/repeattask/submit/repeat_task_submit_page.h"
#include "core/config/user_api_configs.h"
#include "database/asset_dao.h"
#include "ui/asset/submit/choose_asset_sheet_widget.h"
#include "ui/book/choose/choose_book_sheet.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/option_item.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_dialog_react.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_refresh_controls.h"
#include "utils/repeat_task_utils.h"

namespace {

// Drives the recurring bill pages as a user would, in a real window against a local server, with a
// fixed clock, recorded toasts and a faked link launcher. Tests put tasks on the server or write
// rows straight into the local tables, open a page, step its start delays by hand and flush, then
// read widgets, models, tables and the requests the server received. The helpers here share that
// state: the expected number of tasks must be set before the recurring bill tab is opened, because
// opening waits for exactly that many rows and one more.
class RepeatTaskPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        // A fatal failure in the base only leaves the base's own SetUp, so without this check the
        // code below would go on to use a server that may not have started.
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        UrlLauncher::install(&launcher);
        // Wednesday 15 May 2024, 10:00.
        setNow(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        // The server runs the tasks by the same day.
        ASSERT_EQ(_server->call("POST", QStringLiteral("__control/clock"),
                                QByteArray::fromStdString(Json{{"ms", now().toMSecsSinceEpoch()}}.dump()))
                      .status,
                  200);
    }
    // SetUp handed out pointers to members of this fixture. They are taken back here, before the
    // members are destroyed, and this also runs when SetUp itself failed.
    void TearDown() override {
        UrlLauncher::install(nullptr);
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

    // Builds a task that has no id yet. The fee's sign carries meaning: positive is a fee,
    // negative a coupon. The pages show the money plus the size of the fee, so 995 with -5 reads
    // 1000.00 and 100 with 2 reads 102.00.
    static RepeatTask taskOf(int type, const QString& kind, const QStringList& values, double money, double fee,
                             int status, const QString& remark) {
        RepeatTask task;
        task.type = type;
        task.status = status;
        task.count = 3;
        RepeatTaskData data;
        data.start = QStringLiteral("2024-05-01");
        data.repeat.type = kind;
        data.repeat.value = values;
        data.money = money;
        data.fee = fee;
        data.bookid = -1;
        data.remark = remark;
        task.data = data;
        return task;
    }
    // Submits the task as user u1, blocks until the answer is there and returns the server's copy,
    // which carries the task id that later lookups need. When the answer holds no task, the test
    // is marked failed and the argument comes back, so the caller can go on without a null.
    RepeatTask serverTask(const RepeatTask& task) {
        const APIResult made = QCoro::waitFor(RepeatTaskAPI().submit(QStringLiteral("u1"), task));
        const auto* bean = made.dataAs<RepeatTaskSubmitBean>();
        EXPECT_TRUE(bean && bean->task);
        return bean && bean->task ? *bean->task : task;
    }
    // A running monthly rent with a coupon, a paused weekly transfer with a
    // fee, and a finished daily income.
    void serverTasks() {
        // The creation times fall from 3000 to 1000, so newest first gives rent, transfer, salary
        // as rows 0, 1 and 2.
        RepeatTask rent = taskOf(0, RepeatConfig::kMonth, {"17"}, 995, -5, 1, QStringLiteral("Rent"));
        rent.createInSec = 3000;
        RepeatTask transfer = taskOf(2, RepeatConfig::kWeek, {"5"}, 100, 2, 0, QStringLiteral("To savings"));
        transfer.createInSec = 2000;
        RepeatTask salary = taskOf(1, RepeatConfig::kDay, {}, 50, 0, -1, QString());
        salary.createInSec = 1000;
        // Appended in this order, so tasks[0] is the rent and tasks[1] the transfer; the
        // screenshot test relies on these positions.
        for (const RepeatTask& task : {rent, transfer, salary}) tasks.append(serverTask(task));
    }
    template <typename T>
    T* top() const {
        // The last visible match wins, and null means none is visible. Tests therefore also use
        // this to see that a page has closed, even if its widget has not been deleted yet.
        T* found = nullptr;
        for (T* w : window->findChildren<T*>())
            if (w->isVisible()) found = w;
        return found;
    }
    // The tab page on the recurring bills, loaded.
    RepeatTaskTabPage* openTabs(int index = 1) {
        app_pages::openRepeat(window.get(), index);
        flush();
        RepeatTaskTabPage* page = top<RepeatTaskTabPage>();
        EXPECT_TRUE(page);
        // EXPECT does not leave the function, so a missing page is returned as null for the
        // caller's own ASSERT to stop on.
        if (!page) return page;
        // The installment tab has its own start delay and no row count to wait for, so _expected
        // plays no part on this path.
        if (index != 1) {
            delays.advance(InstallmentListPage::kStartDelayMs);
            flush();
            return page;
        }
        delays.advance(RepeatTaskListPage::kPresenterDelayMs);
        // The model ends with a tips row, so three tasks make four rows and an empty table still
        // makes one.
        EXPECT_TRUE(waitFor([this, page] { return page->repeatTaskList()->model()->rowCount() == _expected + 1; }));
        flush();
        return page;
    }
    // The server answers the next request to the path with an error.
    void failPathOnce(const char* path) {
        // The error is scripted for one request only, so a later request to the same path gets the
        // normal answer. The ASSERT leaves just this helper, not the test that called it.
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    }
    void closeAll() {
        while (topRoute()) topRoute()->close();
        // Open sheets and dialogs are closed before any page is popped. The loop ends at the root
        // page, and also when a pop is refused, so it cannot spin on a page that stays.
        while (nav()->pageCount() > 1 && nav()->pop()) {}
        flush();
    }

    RecordingToastSink toasts;
    FakeUrlLauncher launcher;
    // The server's copies of the submitted tasks, in the order they were submitted.
    QList<RepeatTask> tasks;
    // Tasks the list should show, without the tips row. Set it before openTabs(1); a wrong number
    // makes the wait there fail.
    int _expected = 0;
};

TEST_F(RepeatTaskPagesTest, ListShowsEveryTaskWithItsTextsAndOpensItsPages) {
    serverTasks();
    _expected = 3;
    RepeatTaskTabPage* tabs = openTabs();
    ASSERT_TRUE(tabs);
    RepeatTaskListPage* list = tabs->repeatTaskList();
    RepeatTaskListModel* model = list->model();
    // Three tasks in rows 0 to 2 and the tips in row 3.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(model->isTipsRow(3));
    // Newest first; the sort button waits for a fourth task.
    EXPECT_EQ(model->taskAt(0)->data->remark, QStringLiteral("Rent"));
    EXPECT_FALSE(list->sortButton()->isVisible());
    EXPECT_TRUE(list->addButton()->isVisible());

    // The expected texts follow from the fixture. With the clock at 15 May, the monthly rule on
    // day 17 next runs on Friday 17 May. The paused transfer has no next run to show, while the
    // finished income says it will not run again.
    const struct {
        int row;
        const char* title;
        const char* money;
        const char* bracket;
        const char* next;  // "" for none
        const char* badge;
        const char* glyph;  // "" for the category's picture
    } rows[] = {
        {0, "Expense", "1000.00", "(Coupon5.00)", "Will execute again on 2024-05-17(Fri)", "In Progress", ""},
        {1, "Transfer", "102.00", "(Fee2.00)", "", "Suspended", "swap_horiz"},
        {2, "Income", "50.00", "", "Do Not Run Anymore", "Completed", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        const RepeatTask& task = *model->taskAt(r.row);
        EXPECT_EQ(repeat_task_amounts::titleOf(task), r.title);
        const auto amount = repeat_task_amounts::amountLine(task);
        EXPECT_EQ(amount.money, r.money);
        EXPECT_EQ(amount.bracket, r.bracket);
        // A missing text and an empty one both compare as "" here.
        EXPECT_EQ(repeat_task_amounts::nextRunText(task).value_or(QString()), r.next);
        EXPECT_EQ(repeat_task_amounts::statusBadge(task.status).text, r.badge);
        const AppIcons::Resolved picture = RepeatTaskItemWidget::pictureOf(task);
        if (*r.glyph) {
            EXPECT_EQ(picture.glyph, r.glyph);
        }
        EXPECT_TRUE(picture.isPicture());
    }
    EXPECT_EQ(repeat_task_amounts::ruleLine(*model->taskAt(1)).isEmpty(), false);

    // The records button opens the task's bills; the rest of the card its form.
    QListView* view = list->listView();
    // visualRect is in the viewport's coordinates, so the clicks go to the viewport and not to the
    // view around it. The rectangle is reused after the first page is popped, as the list has not
    // changed in between.
    const QRect first = view->visualRect(model->index(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RepeatTaskItemWidget::recordsButtonRect(first).center());
    flush();
    ASSERT_TRUE(top<RepeatTaskDetailPage>());
    nav()->pop();
    flush();
    EXPECT_FALSE(top<RepeatTaskDetailPage>());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RepeatTaskItemWidget::cardRect(first).topLeft() + QPoint(20, 20));
    flush();
    // The root page, the tab page and the page the card opened.
    EXPECT_EQ(nav()->pageCount(), 3);
    nav()->pop();
    flush();
    // By keys: Down, then the Menu key opens the second task's bills.
    view->setFocus();
    // Starts from the first row, so that Down lands on the second.
    view->setCurrentIndex(model->index(0));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Menu);
    flush();
    ASSERT_TRUE(top<RepeatTaskDetailPage>());
}

TEST_F(RepeatTaskPagesTest, SortMenuFromFourTasksAndReloadOnTaskChanges) {
    serverTasks();
    RepeatTask card = taskOf(3, RepeatConfig::kByStep, {"10"}, 300, 0, -3, QStringLiteral("Card"));
    // Older than the other three, so the card task takes row 3 under the default order.
    card.createInSec = 500;
    tasks.append(serverTask(card));
    _expected = 4;
    RepeatTaskTabPage* tabs = openTabs();
    ASSERT_TRUE(tabs);
    RepeatTaskListPage* list = tabs->repeatTaskList();
    EXPECT_TRUE(list->sortButton()->isVisible());
    EXPECT_EQ(RepeatTaskItemWidget::pictureOf(*list->model()->taskAt(3)).glyph, "credit_card");

    QMenu* menu = list->showSortMenu();
    ASSERT_TRUE(menu);
    flush();
    QList<QAction*> columns;
    // Entries without data, such as separators, are not sort columns and are left out of the
    // count.
    for (QAction* action : menu->actions())
        if (action->data().isValid()) columns.append(action);
    ASSERT_EQ(columns.size(), 4);
    // Bold marks the column in force, which is the first one until another is picked.
    EXPECT_TRUE(columns[0]->font().bold());
    columns[1]->trigger();  // Status, descending
    flush();
    // The statuses are 1, 0, -1 and -3, so descending puts the running rent first and ascending
    // puts the card first.
    EXPECT_EQ(list->model()->taskAt(0)->data->remark, QStringLiteral("Rent"));
    EXPECT_EQ(list->presenter()->sortFilter().getValue(), "1,0");
    // Picking the column that is already in force flips its direction. The filter's second number
    // goes from 0 to 1 while the first, the column, stays at 1.
    list->onSortPicked(1);  // again: ascending
    EXPECT_EQ(list->model()->taskAt(0)->data->remark, QStringLiteral("Card"));
    EXPECT_EQ(list->presenter()->sortFilter().getValue(), "1,1");
    menu->close();

    // A task changed elsewhere: the list reads the table again, not the server.
    const int asked = int(requestsTo("repeat_task/list", 1).size());
    RepeatTask stored = *list->model()->taskAt(0);
    stored.data->remark = QStringLiteral("Card, renamed");
    // Written past the page, straight into the table, so only the event below can make the list
    // show the new remark.
    RepeatTaskDao().insertOrReplace(stored);
    eventBus().sendEvent(QString(EventNames::repeatTaskRefreshLoc));
    flush();
    EXPECT_EQ(list->model()->taskAt(0)->data->remark, QStringLiteral("Card, renamed"));
    EXPECT_EQ(int(requestsTo("repeat_task/list", asked).size()), asked);
}

TEST_F(RepeatTaskPagesTest, TabPageBuildsEachTabWhenFirstShownAndRefreshesTheShownOne) {
    serverTasks();
    _expected = 3;
    RepeatTaskTabPage* tabs = openTabs(1);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(tabs->segment(1)->isChecked());
    EXPECT_FALSE(tabs->segment(0)->isChecked());
    // A tab that has not been shown has no widget yet, so tab() gives null for it.
    EXPECT_FALSE(tabs->tab(0));
    RepeatTaskListPage* list = tabs->repeatTaskList();

    // The refresh button asks the shown list; its spinner stops with the
    // result, also when the server refused.
    const int asked = int(requestsTo("repeat_task/list", 1).size());
    // Scripted before the button is used, so that it is this refresh that gets the error.
    failPathOnce("repeat_task/list");
    tabs->refreshButton()->callbackOnClick();
    EXPECT_TRUE(tabs->refreshButton()->refreshing());
    ASSERT_TRUE(waitFor([tabs] { return !tabs->refreshButton()->refreshing(); }));
    EXPECT_EQ(int(requestsTo("repeat_task/list", asked + 1).size()), asked + 1);
    // A refused refresh keeps the rows already shown: three tasks and the tips.
    EXPECT_EQ(list->model()->rowCount(), 4);

    // Choosing the shown segment does nothing; the other builds its tab once.
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(tabs->tab(0));
    QTest::mouseClick(tabs->segment(0), Qt::LeftButton);
    flush();
    EXPECT_EQ(tabs->currentIndex(), 0);
    QWidget* installments = tabs->tab(0);
    ASSERT_TRUE(installments);
    EXPECT_TRUE(installments->isVisible());
    EXPECT_TRUE(tabs->segment(0)->isChecked());
    QTest::mouseClick(tabs->segment(1), Qt::LeftButton);
    QTest::mouseClick(tabs->segment(0), Qt::LeftButton);
    // Going back and forth gives the same widgets as before, so a tab is kept when hidden and its
    // pointer stays usable.
    EXPECT_EQ(tabs->tab(0), installments);
    EXPECT_EQ(tabs->repeatTaskList(), list);
    // Refreshed before its start delay has passed, the installment tab
    // starts at once and its stored plans (none) stop the spinner.
    auto* plans = qobject_cast<InstallmentListPage*>(installments);
    ASSERT_TRUE(plans);
    EXPECT_FALSE(plans->listView()->isVisible());
    tabs->refresh();
    EXPECT_TRUE(plans->listView()->isVisible());
    EXPECT_FALSE(tabs->refreshButton()->refreshing());
    // Started, it asks the server, and the spinner turns until the answer.
    delays.advance(InstallmentListPage::kStartDelayMs);
    // Counted after the start delay has run out, so that what the tab asks on starting is not
    // taken for the refresh that follows.
    const int listed = int(requestsTo("installment/list", 1).size());
    tabs->refresh();
    EXPECT_TRUE(tabs->refreshButton()->refreshing());
    ASSERT_TRUE(waitFor([tabs] { return !tabs->refreshButton()->refreshing(); }));
    EXPECT_EQ(int(requestsTo("installment/list", listed + 1).size()), listed + 1);
}

TEST_F(RepeatTaskPagesTest, HelpFollowsTheShownTabAndOpensOnlyWebAddresses) {
    KV::saveSysString(QStringLiteral("apiconfa_instalment_url"), QStringLiteral("https://docs.example/install"));
    KV::saveSysString(QStringLiteral("apiconfa_repeattask_url"), QStringLiteral("https://docs.example/repeat"));
    RepeatTaskTabPage* tabs = openTabs(0);
    ASSERT_TRUE(tabs);
    // openHelp takes the address of the shown tab: the installment address at index 0, the
    // recurring bill address at index 1. The two launches must come in that order.
    tabs->openHelp();
    tabs->_setCurrentPage(1);
    tabs->openHelp();
    flush();
    ASSERT_EQ(launcher.launched.size(), 2);
    EXPECT_EQ(launcher.launched[0].toString(), "https://docs.example/install");
    EXPECT_EQ(launcher.launched[1].toString(), "https://docs.example/repeat");
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ztgoto://x/open_setting"}) {
        // The address is read again at each call, so replacing the stored value is enough and the
        // page need not be reopened. Tab 1 is still shown here, so this is the key that openHelp
        // looks up.
        KV::saveSysString(QStringLiteral("apiconfa_repeattask_url"), QString::fromLatin1(refused));
        EXPECT_TRUE(RepeatTaskTabPage::helpUrl(1).isEmpty()) << refused;
        tabs->openHelp();
        flush();
    }
    EXPECT_EQ(launcher.launched.size(), 2);
    // Still the root and the tab page: the address with the app's own scheme has not opened a page
    // inside the app either.
    EXPECT_EQ(nav()->pageCount(), 2);
}

TEST_F(RepeatTaskPagesTest, DetailListsTheUsersBillsOfThePackAndFollowsBillChanges) {
    RepeatTask task = taskOf(0, RepeatConfig::kMonth, {"1"}, 30, 0, 1, QStringLiteral("Gym"));
    task.taskId = 5;
    task.packId = 9001;
    // Seconds at 08:00 local time on 1 May. The other bills are placed around it in steps of 86400
    // seconds, so the first one falls 30 days earlier.
    const qint64 may = fixtures::localTime(2024, 5, 1, 8);
    Bill first = fixtures::bill(1, 0, 30, may - 30 * 86400);
    Bill second = fixtures::bill(2, 0, 30, may);
    Bill gone = fixtures::bill(3, 0, 30, may + 86400);
    // Each of the last three bills fails exactly one condition: this one is deleted, the next
    // belongs to another user and the last to another pack. Only bills 1 and 2 may be listed.
    gone.status = Bill::kStatusDeleted;
    Bill otherUser = fixtures::bill(4, 0, 30, may);
    otherUser.userid = QStringLiteral("someone");
    Bill otherPack = fixtures::bill(5, 0, 30, may);
    // Looped over by pointer, so that the pack id is set on the bills themselves and not on
    // copies.
    for (Bill* b : {&first, &second, &gone, &otherUser}) b->packId = 9001;
    otherPack.packId = 9002;
    for (const Bill& b : {first, second, gone, otherUser, otherPack}) BillDao().insertOrReplace(b);

    RepeatTaskDetailPage::open(window.get(), task);
    flush();
    RepeatTaskDetailPage* page = top<RepeatTaskDetailPage>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bodyState(), "list");
    ASSERT_EQ(page->list()->items.size(), 3);  // the header and two bills, newest first
    EXPECT_EQ(page->list()->billCount(), 2);
    const BillListModel* rows = page->listView()->billModel();
    EXPECT_EQ(rows->rowAt(0).group->getTitle(), "Bill Records(2 txns)");
    // Row 0 is the header, so bills start at row 1, and bill 2 comes before the older bill 1.
    EXPECT_EQ(rows->billRowAt(1).bill.id, 2);
    EXPECT_EQ(rows->billRowAt(2).bill.id, 1);
    EXPECT_TRUE(rows->optionsAt(1).fullDate);

    // A bill deleted elsewhere, then a sync that brought a new one.
    BillDao().deleteById(SqlValue(qint64(2)));
    eventBus().sendEvent(QString(EventNames::billDelete));
    EXPECT_EQ(page->list()->billCount(), 1);
    EXPECT_EQ(rows->rowAt(0).group->getTitle(), "Bill Records(1 txns)");
    Bill pulled = fixtures::bill(6, 0, 30, may + 2 * 86400);
    pulled.packId = 9001;
    BillDao().insertOrReplace(pulled);
    eventBus().sendEvent(QString(EventNames::billOnSyncSuccess));
    EXPECT_EQ(page->list()->billCount(), 2);
    nav()->pop();
    flush();

    // No bills yet, or no pack id at all: only the empty view.
    for (const std::optional<qint64> pack : {std::optional<qint64>(1234), std::optional<qint64>()}) {
        task.packId = pack;
        RepeatTaskDetailPage::open(window.get(), task);
        flush();
        page = top<RepeatTaskDetailPage>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->bodyState(), "empty");
        EXPECT_TRUE(page->list()->items.isEmpty());
        nav()->pop();
        flush();
    }
}

TEST_F(RepeatTaskPagesTest, NewTransferWithAFeeIsCheckedSavedAndListed) {
    // Saved before the form is built; the form's time row is checked further down with this
    // setting on.
    ASSERT_TRUE(UserApiConfigs::saveConfigs(UserApiConfigs::Json{{"billtimeon", 1}}));
    Asset bank;
    bank.assetId = 101;
    bank.name = QStringLiteral("Bank");
    Asset card = bank;
    card.assetId = 102;
    card.name = QStringLiteral("Card");
    AssetDao().insertOrReplace(bank);
    AssetDao().insertOrReplace(card);
    // Notes the list's refresh as just done, before the page opens, so that the test starts from
    // the empty local table.
    functions::recordExpire(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey));
    _expected = 0;
    RepeatTaskTabPage* tabs = openTabs();
    ASSERT_TRUE(tabs);
    QTest::mouseClick(tabs->repeatTaskList()->addButton(), Qt::LeftButton);
    flush();
    RepeatTaskSubmitPage* form = top<RepeatTaskSubmitPage>();
    ASSERT_TRUE(form);
    // Only a stored task can be paused, so a new form has no such button.
    EXPECT_FALSE(form->pauseButton());
    EXPECT_EQ(form->rowText("type"), "Expense");
    EXPECT_EQ(form->rowText("end"), "Never End");
    EXPECT_TRUE(form->row("time"));
    // value() gives an empty string for an index out of range, so this also works before the first
    // toast, when the index is -1.
    const auto lastToast = [this] { return toasts.texts.value(toasts.texts.size() - 1); };

    // Save at once, and the type before a book: refused with their texts.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // Save names the first thing that is missing: the start date here, and the amount later, once
    // everything else is filled in.
    EXPECT_EQ(lastToast(), "Please select a start date");
    form->_showTypePicker();
    flush();
    EXPECT_EQ(lastToast(), "Please select an account book first");
    // The refusal opens nothing, so there is no type sheet left to close.
    EXPECT_FALSE(topRoute());

    // The start by its sheet (today), the rule by the picker, by keys.
    form->row("start")->setFocus();
    QTest::keyClick(form->row("start"), Qt::Key_Return);
    flush();
    DatePickerWidget* date = top<DatePickerWidget>();
    ASSERT_TRUE(date);
    // The earliest day on offer is the fixture's today, and confirming without scrolling takes
    // that day.
    EXPECT_EQ(date->minDate().date(), QDate(2024, 5, 15));
    QTest::mouseClick(date->confirmButton(), Qt::LeftButton);
    flush();
    EXPECT_EQ(form->rowText("start"), "2024-05-15");
    form->_showRepeatPicker();
    flush();
    RepeatTaskRepeatPicker* picker = top<RepeatTaskRepeatPicker>();
    ASSERT_TRUE(picker);
    picker->selectKind(RepeatConfig::kDay);
    picker->confirm();
    flush();
    EXPECT_EQ(form->rowText("repeat"), "Daily");
    // Choice 2 ends the task after a number of runs and opens a dialog for that number. The 3
    // typed there becomes the end's count.
    form->_onEndChosen(2);
    flush();
    ASSERT_TRUE(topRoute());
    QTest::keyClicks(topRoute()->findChild<QLineEdit*>(), QStringLiteral("3"));
    QTest::keyClick(topRoute()->findChild<QLineEdit*>(), Qt::Key_Return);
    flush();
    EXPECT_FALSE(topRoute());
    EXPECT_EQ(form->rowText("end"), repeat_task_utils::getRepeatEnd(form->presenter().state().end));
    EXPECT_EQ(form->presenter().state().end->count, 3);

    // Book, then transfer, then the accounts: the same one twice is refused.
    form->_showBookPicker();
    flush();
    ASSERT_TRUE(top<ChooseBookState>());
    topRoute()->close();
    flush();
    // Set directly in the presenter's state, which does not redraw the form, so rebuild() must
    // follow before the rows are read.
    form->presenter().state().book = Book::newDefaultBook();
    form->rebuild();
    EXPECT_NE(form->rowText("book"), "Please select");
    // The argument is the position in the type picker, not the task's type: position 3 is the
    // transfer, which is stored as type 2.
    form->_onTypeChosen(3);
    flush();
    EXPECT_EQ(form->rowText("type"), "Transfer");
    ASSERT_TRUE(form->row("second"));
    // The flag picks the row: false for the account paid from, true for the one paid into. An
    // accepted account returns nothing, a refused one returns the text to show.
    EXPECT_EQ(form->presenter().chooseAccount(false, bank), std::nullopt);
    EXPECT_EQ(form->presenter().chooseAccount(true, bank).value_or(QString()),
              "Transfer in and out accounts cannot be the same");
    form->showAssetPicker(true);
    flush();
    ASSERT_TRUE(top<ChooseAssetSheetWidget>());
    topRoute()->close();
    flush();
    // The refused pick left the second account unset, so another account can still be chosen for
    // it.
    EXPECT_EQ(form->presenter().chooseAccount(true, card), std::nullopt);
    form->rebuild();
    EXPECT_EQ(form->rowText("first"), "Bank");
    EXPECT_EQ(form->rowText("second"), "Card");
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_EQ(lastToast(), "Please enter an amount");

    // The amount dialog by keys: 1001 with a fee of 1.
    form->_showMoneyDialog();
    flush();
    BillMoneyInputDialog* money = top<BillMoneyInputDialog>();
    ASSERT_TRUE(money);
    QTest::keyClicks(money->totalField()->lineEdit(), QStringLiteral("1001"));
    // Return in the total leaves the dialog open for the fee; Return in the fee field accepts both
    // and closes it.
    QTest::keyClick(money->totalField()->lineEdit(), Qt::Key_Return);
    QTest::keyClicks(money->feeField()->lineEdit(), QStringLiteral("1"));
    QTest::keyClick(money->feeField()->lineEdit(), Qt::Key_Return);
    flush();
    ASSERT_FALSE(top<BillMoneyInputDialog>());
    // The total includes the fee, so 1001 with a fee of 1 takes 1001.00 from Bank and brings
    // 1000.00 to Card. The request below stores these as money 1000 and fee 1.
    EXPECT_EQ(form->rowText("money"), "1001.00");
    EXPECT_EQ(form->rowText("first"), "Bank(-1001.00)");
    EXPECT_EQ(form->rowText("second"), "Card(+1000.00)");
    EXPECT_EQ(form->hintText(), "Fee 1.00, Actual transfer out 1001.00, Transfer in 1000.00");

    // Enter in the remark saves; the page closes and the list shows the task.
    QTest::keyClicks(form->remarkField()->lineEdit(), QStringLiteral("Savings"));
    QTest::keyClick(form->remarkField()->lineEdit(), Qt::Key_Return);
    // Saving goes through the server, so the page closes only once the answer has come, and this
    // has to be waited for.
    ASSERT_TRUE(waitFor([this] { return !top<RepeatTaskSubmitPage>(); }));
    // The task travels as JSON text inside the form field v, so it is parsed a second time.
    const Json v = Json::parse(requestsTo("repeat_task/submit", 1).last()["form"]["v"].get<std::string>());
    EXPECT_EQ(v["data"]["money"], 1000.0);
    EXPECT_EQ(v["data"]["fee"], 1.0);
    // The time is sent without leading zeros, so 10:00 becomes "10:0".
    EXPECT_EQ(v["data"]["time"], "10:0");
    EXPECT_EQ(v["data"]["end"]["count"], 3);
    RepeatTaskListPage* list = tabs->repeatTaskList();
    // The new task and the tips row.
    ASSERT_TRUE(waitFor([list] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(list->model()->taskAt(0)->data->remark, QStringLiteral("Savings"));
    EXPECT_EQ(repeat_task_amounts::amountLine(*list->model()->taskAt(0)).money, "1001.00");
}

TEST_F(RepeatTaskPagesTest, EachRowOfTheFormOpensItsDialogAtTheFirstClick) {
    auto* form = new RepeatTaskSubmitPage(std::nullopt);
    nav()->push(form);
    flush();
    // Typed into the remark first, so the click also takes the focus away.
    for (const QString& name : {QStringLiteral("book"), QStringLiteral("money"), QStringLiteral("start"),
                               QStringLiteral("repeat"), QStringLiteral("book"), QStringLiteral("money")}) {
        SCOPED_TRACE(name.toStdString());
        // Looked up again in each round, so that no pointer is kept across a dialog, after which
        // the form may have rebuilt its rows.
        auto* remarkRow = form->findChild<OptionEditItem*>(QStringLiteral("RepeatTaskRemark"));
        ASSERT_TRUE(remarkRow && remarkRow->lineEdit());
        QLineEdit* remark = remarkRow->lineEdit();
        remark->setFocus();
        QTest::keyClicks(remark, QStringLiteral("x"));
        QWidget* row = form->row(name);
        ASSERT_TRUE(row);
        // The click is aimed at the row's place in the window, so the row has to be scrolled into
        // view first.
        form->findChild<QScrollArea*>()->ensureWidgetVisible(row);
        flush();
        clickInWindow(row);
        flush();
        // Book and money come round twice in the list, so the first click must also work after
        // earlier dialogs have been opened and closed.
        ASSERT_TRUE(topRoute()) << "no dialog after one click";
        topRoute()->close();
        flush();
    }
}

TEST_F(RepeatTaskPagesTest, EachAccountPickClosesItsSheetAndTheSameAccountTwiceIsRefused) {
    Asset bank(QStringLiteral("u1"));
    bank.assetId = 101;
    bank.name = QStringLiteral("Bank");
    Asset card = bank;
    card.assetId = 102;
    card.name = QStringLiteral("Card");
    AssetDao().insertOrReplace(bank);
    AssetDao().insertOrReplace(card);
    // The stored accounts are fresh: the sheet lists them without the server.
    functions::recordExpire(QLatin1String(AssetListState::kRefreshKey));
    // The sheet's layout is a stored choice of the user. It is fixed to the list here because the
    // picks below go by position in its items.
    KV::saveUserInt(QStringLiteral("choose_asset_mode"), ChooseAssetPresenterImpl::kModeList);
    auto* form = new RepeatTaskSubmitPage(std::nullopt);
    nav()->push(form);
    flush();
    // Called directly, this skips the check in _showTypePicker that asks for a book first, so no
    // book is needed in this test.
    form->_onTypeChosen(3);
    flush();
    ASSERT_TRUE(form->row("second"));
    // Read from the form while no second account is chosen, as the text to expect for as long as
    // the row stays unset.
    const QString unset = form->rowText("second");
    // Picks the named account in the sheet of the row; false without a sheet.
    const auto pickIn = [this, form](bool second, const QString& name) {
        form->showAssetPicker(second);
        flush();
        ChooseAssetSheetWidget* sheet = top<ChooseAssetSheetWidget>();
        if (!sheet || !waitFor([sheet] { return !sheet->loading(); })) return false;
        // Items without an asset are passed over. A name that is not in the sheet taps nothing and
        // still returns true, so the checks after the call have to catch it.
        for (int i = 0; i < sheet->items().size(); ++i)
            if (sheet->items().at(i).asset && sheet->items().at(i).asset->name == name) sheet->tapItem(i);
        flush();
        return true;
    };
    // The steps share one form and build on each other. In the last one Card is picked for the
    // first row while the second already holds it, so the first row must keep Bank.
    const struct {
        bool second;
        const char* account;
        const char* first;
        const char* secondText;  // none: still unset
        const char* toast;       // none: no toast
    } steps[] = {
        {false, "Bank", "Bank", nullptr, nullptr},
        {true, "Bank", "Bank", nullptr, "Transfer in and out accounts cannot be the same"},
        {true, "Card", "Bank", "Card", nullptr},
        {false, "Card", "Bank", "Card", "Transfer in and out accounts cannot be the same"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.second ? "second " : "first ") + step.account);
        // Only toasts after this position belong to the step, so an empty rest means that the pick
        // was accepted without a word.
        const qsizetype toastsBefore = toasts.texts.size();
        ASSERT_TRUE(pickIn(step.second, QString::fromLatin1(step.account)));
        EXPECT_FALSE(top<ChooseAssetSheetWidget>()) << "a pick closes the sheet, refused or not";
        EXPECT_EQ(form->rowText("first"), QString::fromLatin1(step.first));
        EXPECT_EQ(form->rowText("second"), step.secondText ? QString::fromLatin1(step.secondText) : unset);
        EXPECT_EQ(toasts.texts.mid(toastsBefore),
                  step.toast ? QStringList{QString::fromLatin1(step.toast)} : QStringList());
    }
    // Closed without a pick: the row keeps its account.
    form->showAssetPicker(false);
    flush();
    ASSERT_TRUE(top<ChooseAssetSheetWidget>());
    topRoute()->close();
    flush();
    EXPECT_EQ(form->rowText("first"), QStringLiteral("Bank"));
    // The state is checked as well as the text, so a refused or cancelled pick cannot have changed
    // the stored account behind the row.
    EXPECT_EQ(form->presenter().state().first->assetId, 101);
    EXPECT_EQ(form->presenter().state().second->assetId, 102);
}

TEST_F(RepeatTaskPagesTest, EditedTaskLoadsItsDataPausesResumesAndDeletes) {
    Asset bank;
    bank.assetId = 101;
    bank.name = QStringLiteral("Bank");
    AssetDao().insertOrReplace(bank);
    RepeatTask rent = taskOf(0, RepeatConfig::kMonth, {"17"}, 995, -5, 1, QStringLiteral("Rent"));
    rent.data->fromid = 101;
    rent.data->time = QStringLiteral("9:5");
    tasks.append(serverTask(rent));
    // Submitting only put the task on the server. It is written to the local table by hand,
    // because the checks after pausing and deleting read it from there.
    RepeatTaskDao().insertOrReplace(tasks.first());
    RepeatTaskSubmitPage::open(window.get(), tasks.first());
    flush();
    RepeatTaskSubmitPage* form = top<RepeatTaskSubmitPage>();
    ASSERT_TRUE(form);
    // The account is looked up only after the load delay, so its row is still unset here, while
    // the amount and time come straight from the task.
    EXPECT_EQ(form->rowText("first"), "Please select");
    // The coupon is added back: 995 and 5 make 1000.00. The account row later shows the 995.00
    // that is really paid.
    EXPECT_EQ(form->rowText("money"), "1000.00");
    // A stored "9:5" is padded to two digits for the form.
    EXPECT_EQ(form->presenter().state().time, QStringLiteral("09:05"));
    delays.advance(RepeatTaskSubmitPage::kLoadDelayMs);
    flush();
    EXPECT_EQ(form->rowText("first"), "Bank(-995.00)");
    EXPECT_EQ(form->hintText(), "Coupon 5.00, Actual Expense 995.00");
    ASSERT_TRUE(form->pauseButton());
    EXPECT_EQ(form->pauseButton()->label(), "Suspend");

    // Pausing asks first; resuming does not.
    form->_startToggle();
    flush();
    // The cast tells the confirm dialog from any other open sheet, and gives null when nothing is
    // open.
    ZTDialogReact* ask = topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr;
    ASSERT_TRUE(ask);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    // The status alone is not enough: the next toggle should start only after the running one has
    // ended.
    ASSERT_TRUE(waitFor([form] { return form->presenter().task()->status == 0 && !form->presenter().state().toggling; }));
    flush();
    EXPECT_EQ(form->pauseButton()->label(), "Suspended");
    // The local table must hold the paused status too, not only the form.
    EXPECT_EQ(RepeatTaskDao().findById(SqlValue(*tasks.first().taskId))->status, 0);
    form->_startToggle();
    EXPECT_FALSE(topRoute() && qobject_cast<ZTDialogReact*>(topRoute()->panel()));
    ASSERT_TRUE(waitFor([form] { return form->presenter().task()->status == 1 && !form->presenter().state().toggling; }));

    // Delete asks in the error colour, then closes the page.
    form->_startDelete();
    flush();
    ask = topRoute() ? qobject_cast<ZTDialogReact*>(topRoute()->panel()) : nullptr;
    ASSERT_TRUE(ask);
    QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return !top<RepeatTaskSubmitPage>(); }));
    // The row has to be gone from the local table as well, not just from the screen.
    EXPECT_FALSE(RepeatTaskDao().findById(SqlValue(*tasks.first().taskId)));
}

TEST_F(RepeatTaskPagesTest, ScreenshotsOfTheListAndTabPage) {
    serverTasks();
    _expected = 3;
    // Each picture takes an opener and a closer. The closer goes back to the root page, so every
    // look starts from the same state.
    renderLooks(QStringLiteral("repeat_list"), [this] { openTabs(1); }, [this] { closeAll(); });
    renderLooks(QStringLiteral("repeat_tab_installments"), [this] { openTabs(0); }, [this] { closeAll(); });
    RepeatTask task = tasks.first();
    // Set only on this local copy, to tie the task to the three bills stored below with the same
    // pack id.
    task.packId = 77;
    for (qint64 id = 1; id <= 3; ++id) {
        // The id doubles as the month, giving bills on 17 January, February and March.
        Bill b = fixtures::bill(id, 0, 995, fixtures::localTime(2024, int(id), 17, 8));
        b.packId = 77;
        b.remark = QStringLiteral("Rent");
        BillDao().insertOrReplace(b);
    }
    RepeatTask transfer = tasks[1];
    // Points the transfer at the Bank account stored below, so that the edit form has a name to
    // show.
    transfer.data->fromid = 101;
    Asset bank;
    bank.assetId = 101;
    bank.name = QStringLiteral("Bank");
    AssetDao().insertOrReplace(bank);
    renderLooks(QStringLiteral("repeat_form_new"), [this] { RepeatTaskSubmitPage::open(window.get(), std::nullopt); },
                [this] { closeAll(); });
    renderLooks(QStringLiteral("repeat_form_edit"), [this, transfer] {
        RepeatTaskSubmitPage::open(window.get(), transfer);
        flush();
        // Without stepping past the load delay, the picture would show the account row still
        // unset.
        delays.advance(RepeatTaskSubmitPage::kLoadDelayMs);
    }, [this] { closeAll(); });
    renderLooks(QStringLiteral("repeat_detail"), [this, task] { RepeatTaskDetailPage::open(window.get(), task); },
                [this] { closeAll(); });
}

}  // namespace
