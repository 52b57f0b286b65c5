// The recurring bill list: local first, the server when the table is empty
// or the last load is over 2 hours old, the sort order and its setting.
#include "cycle/repeattask/repeat_task_list_presenter_impl.h"

#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "repeat_task_test_support.h"

namespace {

using namespace repeattest;

class RepeatListRecordingView final : public RepeatTaskListView {
public:
    void onGetList(const std::optional<QList<RepeatTask>>& tasks) override {
        if (!tasks) {
            calls << QStringLiteral("none");
            return;
        }
        QStringList remarks;
        for (const RepeatTask& t : *tasks) remarks << (t.data ? t.data->remark.value_or(QString()) : QString());
        calls << remarks.join(QLatin1Char(','));
    }
    QStringList calls;
};

class RepeatTaskListPresenterTest : public RepeatServerTest {
protected:
    // Four tasks on the server whose columns order them differently.
    void serverTasks() {
        const struct {
            const char* remark;
            qint64 createtime;
            int status;
            int count;
            int type;
        } rows[] = {
            {"rent", 1000, 1, 12, 0},
            {"salary", 3000, 0, 2, 1},
            {"savings", 2000, -1, 30, 2},
            {"card", 4000, -3, 7, 3},
        };
        for (const auto& row : rows) {
            RepeatTask task = repeatTaskOf(row.type, RepeatConfig::kMonth, {"1"}, 10, QString::fromLatin1(row.remark));
            task.createInSec = row.createtime;
            task.status = row.status;
            task.count = row.count;
            serverTask(task);
        }
    }
    int listRequests() { return int(requestsOf("repeat_task/list").size()); }
};

TEST_F(RepeatTaskListPresenterTest, RefreshReadsTheTableFirstAndTheServerWhenEmptyOrStale) {
    RepeatListRecordingView view;
    {
        // Nothing stored: the empty table, then the server's tasks.
        serverTasks();
        RepeatTaskListPresenterImpl presenter(&view);
        QCoro::waitFor(presenter.startRefresh());
        EXPECT_EQ(view.calls, (QStringList{"", "card,salary,savings,rent"}));
        EXPECT_EQ(listRequests(), 1);
        EXPECT_TRUE(presenter.loadedLocally());
        // A later refresh goes straight to the server.
        view.calls.clear();
        QCoro::waitFor(presenter.startRefresh());
        EXPECT_EQ(view.calls, QStringList{"card,salary,savings,rent"});
        EXPECT_EQ(listRequests(), 2);
        // After a local refresh the table is read first, and within the
        // lifetime that is all.
        QCoro::waitFor(presenter.refreshLocal());
        view.calls.clear();
        QCoro::waitFor(presenter.startRefresh());
        EXPECT_EQ(view.calls, QStringList{"card,salary,savings,rent"});
        EXPECT_EQ(listRequests(), 2);
    }
    {
        // A new page within 2 hours: local only.
        _nowMs += RepeatTaskListPresenterImpl::kRefreshLifetimeMs - 1000;
        RepeatTaskListPresenterImpl presenter(&view);
        view.calls.clear();
        QCoro::waitFor(presenter.startRefresh());
        EXPECT_EQ(view.calls, QStringList{"card,salary,savings,rent"});
        EXPECT_EQ(listRequests(), 2);
    }
    {
        // Past the lifetime: the table at once, then the server.
        _nowMs += 2000;
        RepeatTaskListPresenterImpl presenter(&view);
        view.calls.clear();
        QCoro::waitFor(presenter.startRefresh());
        EXPECT_EQ(view.calls, (QStringList{"card,salary,savings,rent", "card,salary,savings,rent"}));
        EXPECT_EQ(listRequests(), 3);
    }
    {
        // A failed load hands none and keeps the table and the record.
        _nowMs += 3 * RepeatTaskListPresenterImpl::kRefreshLifetimeMs;
        failPath("repeat_task/list");
        RepeatTaskListPresenterImpl presenter(&view);
        view.calls.clear();
        QCoro::waitFor(presenter.startRefresh());
        EXPECT_EQ(view.calls, (QStringList{"card,salary,savings,rent", "none"}));
        EXPECT_EQ(RepeatTaskDao().listAll().size(), 4);
        EXPECT_EQ(toasts.texts.value(toasts.texts.size() - 1), QStringLiteral("busy"));
    }
}

TEST_F(RepeatTaskListPresenterTest, AnEmptyTableAlwaysAsksAndAnEmptyReplyEmptiesOnlyThisUsersTasks) {
    RepeatListRecordingView view;
    // Another user's task stored on this device stays.
    RepeatTask other = repeatTaskOf(0, RepeatConfig::kDay, {}, 5, QStringLiteral("other"));
    other.taskId = 77;
    other.userId = QStringLiteral("someone");
    RepeatTaskDao().insertOrReplace(other);
    // A task of ours stored locally that the server no longer has.
    RepeatTask gone = repeatTaskOf(0, RepeatConfig::kDay, {}, 5, QStringLiteral("gone"));
    gone.taskId = 78;
    gone.userId = kRepeatUser;
    RepeatTaskDao().insertOrReplace(gone);
    functions::recordExpire(QString::fromLatin1(RepeatTaskListPresenterImpl::kRefreshKey));

    RepeatTaskListPresenterImpl presenter(&view);
    QCoro::waitFor(presenter.startRefresh());
    EXPECT_EQ(view.calls, QStringList{"gone"});
    EXPECT_EQ(listRequests(), 0);
    view.calls.clear();
    QCoro::waitFor(presenter.startRefresh());
    EXPECT_EQ(view.calls, QStringList{""});
    EXPECT_EQ(listRequests(), 1);
    ASSERT_EQ(RepeatTaskDao().listAll().size(), 1);
    EXPECT_EQ(RepeatTaskDao().listAll().first()->taskId, 77);

    // Just recorded, but the table is empty: the server is asked again.
    RepeatTaskListPresenterImpl reopened(&view);
    view.calls.clear();
    QCoro::waitFor(reopened.startRefresh());
    EXPECT_EQ(view.calls, (QStringList{"", ""}));
    EXPECT_EQ(listRequests(), 2);
}

TEST_F(RepeatTaskListPresenterTest, SortOrdersByItsColumnAndKeepsTheSetting) {
    serverTasks();
    RepeatListRecordingView view;
    RepeatTaskListPresenterImpl presenter(&view);
    // Without a stored order: newest first.
    EXPECT_EQ(presenter.sortFilter().getValue(), "0,0");
    QCoro::waitFor(presenter.startRefresh());
    const int asked = listRequests();
    const struct {
        int column;
        bool asc;
        const char* order;
        const char* stored;
    } cases[] = {
        {1, false, "rent,salary,savings,card", "1,0"},
        {1, true, "card,savings,salary,rent", "1,1"},
        {2, true, "salary,card,rent,savings", "2,1"},
        {3, false, "card,savings,salary,rent", "3,0"},
        {0, true, "rent,savings,salary,card", "0,1"},
        {9, false, "card,salary,savings,rent", "9,0"},  // unknown: create time
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        view.calls.clear();
        QCoro::waitFor(presenter.sort(c.column, c.asc));
        EXPECT_EQ(view.calls, QStringList{QString::fromLatin1(c.order)});
        EXPECT_EQ(KV::getUserString(QString::fromLatin1(RepeatTaskListPresenterImpl::kSortKey)),
                  std::optional<QString>(QString::fromLatin1(c.stored)));
    }
    EXPECT_EQ(listRequests(), asked);  // sorting never asks the server
    // A new presenter reads the stored order.
    QCoro::waitFor(presenter.sort(2, false));
    RepeatTaskListPresenterImpl reopened(&view);
    EXPECT_EQ(reopened.sortFilter().getValue(), "2,0");
}

TEST_F(RepeatTaskListPresenterTest, MenuTapsFlipTheCurrentColumnAndKeepTheDirectionForAnother) {
    const struct {
        int type;
        bool asc;
        int tapped;
        const char* next;
    } cases[] = {
        {0, false, 1, "1,0"}, {1, false, 1, "1,1"}, {1, true, 1, "1,0"}, {1, true, 3, "3,1"}, {3, true, 0, "0,1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RepeatTaskListPresenterImpl::nextSort(SortFilter(c.type, c.asc), c.tapped).getValue(), c.next);
}

TEST_F(RepeatTaskListPresenterTest, ResultsAfterThePresenterIsGoneAreDropped) {
    serverTasks();
    RepeatListRecordingView view;
    auto presenter = std::make_unique<RepeatTaskListPresenterImpl>(&view);
    QCoro::Task<> running = presenter->startRefresh();
    presenter.reset();
    QCoro::waitFor(std::move(running));
    EXPECT_EQ(view.calls, QStringList{""});
}

}  // namespace
