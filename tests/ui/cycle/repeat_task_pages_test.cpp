// The recurring bill list, the tab page with the installments, and a
// task's bill records, in a window against zelto-server: what they show,
// what taps and keys open, and their pictures in the four looks.
#include <gtest/gtest.h>

#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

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
#include "ui/base/app_pages.h"
#include "ui/base/placeholder_page.h"
#include "ui/bill/list/bill_list_model.h"
#include "ui/bill/list/bill_list_view.h"
#include "ui/cycle/repeat_task_tab_page.h"
#include "ui/cycle/repeattask/detail/repeat_task_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/widget/server_picker_fixture.h"
#include "ui/widget/zt_refresh_controls.h"

namespace {

class RepeatTaskPagesTest : public ServerPickerFixture {
protected:
    void SetUp() override {
        ServerPickerFixture::SetUp();
        if (HasFatalFailure()) return;
        ToastSink::install(&toasts);
        UrlLauncher::install(&launcher);
        // Wednesday 15 May 2024, 10:00.
        setNow(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
    }
    void TearDown() override {
        UrlLauncher::install(nullptr);
        ToastSink::install(nullptr);
        ServerPickerFixture::TearDown();
    }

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
    RepeatTask serverTask(const RepeatTask& task) {
        const APIResult made = QCoro::waitFor(RepeatTaskAPI().submit(QStringLiteral("u1"), task));
        const auto* bean = made.dataAs<RepeatTaskSubmitBean>();
        EXPECT_TRUE(bean && bean->task);
        return bean && bean->task ? *bean->task : task;
    }
    // A running monthly rent with a coupon, a paused weekly transfer with a
    // fee, and a finished daily income.
    void serverTasks() {
        RepeatTask rent = taskOf(0, RepeatConfig::kMonth, {"17"}, 995, -5, 1, QStringLiteral("Rent"));
        rent.createInSec = 3000;
        RepeatTask transfer = taskOf(2, RepeatConfig::kWeek, {"5"}, 100, 2, 0, QStringLiteral("To savings"));
        transfer.createInSec = 2000;
        RepeatTask salary = taskOf(1, RepeatConfig::kDay, {}, 50, 0, -1, QString());
        salary.createInSec = 1000;
        for (const RepeatTask& task : {rent, transfer, salary}) tasks.append(serverTask(task));
    }
    template <typename T>
    T* top() const {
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
        if (!page || index != 1) return page;
        delays.advance(RepeatTaskListPage::kPresenterDelayMs);
        EXPECT_TRUE(waitFor([this, page] { return page->repeatTaskList()->model()->rowCount() == _expected + 1; }));
        flush();
        return page;
    }
    // The server answers the next request to the path with an error.
    void failPathOnce(const char* path) {
        ASSERT_TRUE(_server->script({{"path", path}, {"ec", 500}, {"em", "busy"}, {"times", 1}}));
    }
    void closeAll() {
        while (topRoute()) topRoute()->close();
        while (nav()->pageCount() > 1 && nav()->pop()) {}
        flush();
    }

    RecordingToastSink toasts;
    FakeUrlLauncher launcher;
    QList<RepeatTask> tasks;
    int _expected = 0;
};

TEST_F(RepeatTaskPagesTest, ListShowsEveryTaskWithItsTextsAndOpensItsPages) {
    serverTasks();
    _expected = 3;
    RepeatTaskTabPage* tabs = openTabs();
    ASSERT_TRUE(tabs);
    RepeatTaskListPage* list = tabs->repeatTaskList();
    RepeatTaskListModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(model->isTipsRow(3));
    // Newest first; the sort button waits for a fourth task.
    EXPECT_EQ(model->taskAt(0)->data->remark, QStringLiteral("Rent"));
    EXPECT_FALSE(list->sortButton()->isVisible());
    EXPECT_TRUE(list->addButton()->isVisible());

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
    const QRect first = view->visualRect(model->index(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RepeatTaskItemWidget::recordsButtonRect(first).center());
    flush();
    ASSERT_TRUE(top<RepeatTaskDetailPage>());
    nav()->pop();
    flush();
    EXPECT_FALSE(top<RepeatTaskDetailPage>());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RepeatTaskItemWidget::cardRect(first).topLeft() + QPoint(20, 20));
    flush();
    EXPECT_EQ(nav()->pageCount(), 3);
    nav()->pop();
    flush();
    // By keys: Down, then the Menu key opens the second task's bills.
    view->setFocus();
    view->setCurrentIndex(model->index(0));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Menu);
    flush();
    ASSERT_TRUE(top<RepeatTaskDetailPage>());
}

TEST_F(RepeatTaskPagesTest, SortMenuFromFourTasksAndReloadOnTaskChanges) {
    serverTasks();
    RepeatTask card = taskOf(3, RepeatConfig::kByStep, {"10"}, 300, 0, -3, QStringLiteral("Card"));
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
    for (QAction* action : menu->actions())
        if (action->data().isValid()) columns.append(action);
    ASSERT_EQ(columns.size(), 4);
    EXPECT_TRUE(columns[0]->font().bold());
    columns[1]->trigger();  // Status, descending
    flush();
    EXPECT_EQ(list->model()->taskAt(0)->data->remark, QStringLiteral("Rent"));
    EXPECT_EQ(list->presenter()->sortFilter().getValue(), "1,0");
    list->onSortPicked(1);  // again: ascending
    EXPECT_EQ(list->model()->taskAt(0)->data->remark, QStringLiteral("Card"));
    EXPECT_EQ(list->presenter()->sortFilter().getValue(), "1,1");
    menu->close();

    // A task changed elsewhere: the list reads the table again, not the server.
    const int asked = int(requestsTo("repeat_task/list", 1).size());
    RepeatTask stored = *list->model()->taskAt(0);
    stored.data->remark = QStringLiteral("Card, renamed");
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
    EXPECT_FALSE(tabs->tab(0));
    RepeatTaskListPage* list = tabs->repeatTaskList();

    // The refresh button asks the shown list; its spinner stops with the
    // result, also when the server refused.
    const int asked = int(requestsTo("repeat_task/list", 1).size());
    failPathOnce("repeat_task/list");
    tabs->refreshButton()->callbackOnClick();
    EXPECT_TRUE(tabs->refreshButton()->refreshing());
    ASSERT_TRUE(waitFor([tabs] { return !tabs->refreshButton()->refreshing(); }));
    EXPECT_EQ(int(requestsTo("repeat_task/list", asked + 1).size()), asked + 1);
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
    EXPECT_EQ(tabs->tab(0), installments);
    EXPECT_EQ(tabs->repeatTaskList(), list);
    // A tab with nothing to refresh stops the spinner at once.
    advanceMs(5000);
    QTest::qWait(0);
    tabs->refresh();
    EXPECT_FALSE(tabs->refreshButton()->refreshing());
}

TEST_F(RepeatTaskPagesTest, HelpFollowsTheShownTabAndOpensOnlyWebAddresses) {
    KV::saveSysString(QStringLiteral("apiconfa_instalment_url"), QStringLiteral("https://docs.example/install"));
    KV::saveSysString(QStringLiteral("apiconfa_repeattask_url"), QStringLiteral("https://docs.example/repeat"));
    RepeatTaskTabPage* tabs = openTabs(0);
    ASSERT_TRUE(tabs);
    tabs->openHelp();
    tabs->_setCurrentPage(1);
    tabs->openHelp();
    flush();
    ASSERT_EQ(launcher.launched.size(), 2);
    EXPECT_EQ(launcher.launched[0].toString(), "https://docs.example/install");
    EXPECT_EQ(launcher.launched[1].toString(), "https://docs.example/repeat");
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ztgoto://x/open_setting"}) {
        KV::saveSysString(QStringLiteral("apiconfa_repeattask_url"), QString::fromLatin1(refused));
        EXPECT_TRUE(RepeatTaskTabPage::helpUrl(1).isEmpty()) << refused;
        tabs->openHelp();
        flush();
    }
    EXPECT_EQ(launcher.launched.size(), 2);
    EXPECT_EQ(nav()->pageCount(), 2);
}

TEST_F(RepeatTaskPagesTest, DetailListsTheUsersBillsOfThePackAndFollowsBillChanges) {
    RepeatTask task = taskOf(0, RepeatConfig::kMonth, {"1"}, 30, 0, 1, QStringLiteral("Gym"));
    task.taskId = 5;
    task.packId = 9001;
    const qint64 may = fixtures::localTime(2024, 5, 1, 8);
    Bill first = fixtures::bill(1, 0, 30, may - 30 * 86400);
    Bill second = fixtures::bill(2, 0, 30, may);
    Bill gone = fixtures::bill(3, 0, 30, may + 86400);
    gone.status = Bill::kStatusDeleted;
    Bill otherUser = fixtures::bill(4, 0, 30, may);
    otherUser.userid = QStringLiteral("someone");
    Bill otherPack = fixtures::bill(5, 0, 30, may);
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

TEST_F(RepeatTaskPagesTest, ScreenshotsOfTheListAndTabPage) {
    serverTasks();
    _expected = 3;
    renderLooks(QStringLiteral("repeat_list"), [this] { openTabs(1); }, [this] { closeAll(); });
    renderLooks(QStringLiteral("repeat_tab_installments"), [this] { openTabs(0); }, [this] { closeAll(); });
    RepeatTask task = tasks.first();
    task.packId = 77;
    for (qint64 id = 1; id <= 3; ++id) {
        Bill b = fixtures::bill(id, 0, 995, fixtures::localTime(2024, int(id), 17, 8));
        b.packId = 77;
        b.remark = QStringLiteral("Rent");
        BillDao().insertOrReplace(b);
    }
    renderLooks(QStringLiteral("repeat_detail"), [this, task] { RepeatTaskDetailPage::open(window.get(), task); },
                [this] { closeAll(); });
}

}  // namespace
