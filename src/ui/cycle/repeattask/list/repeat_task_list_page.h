#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/eventbus/base_state.h"
#include "cycle/repeattask/repeat_task_list_presenter_impl.h"

class QListView;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class RepeatTaskListModel;
class ScrollHideViewWrapper;

// The user's recurring bills: one card per task and the tips after them,
// with the bottom bar ("+ Add", and the sort button from 4 tasks on) that
// slides away while the list scrolls down. A tap on a card (or Enter)
// opens the task's form; its records button (or the Menu key) the bills it
// made. Reloads from the table after every change of a task.
class RepeatTaskListPage : public QWidget, public RepeatTaskListView, public BaseState {
    Q_OBJECT
public:
    static constexpr int kPresenterDelayMs = 250;
    static constexpr int kSortButtonFrom = 4;

    // `onLoaded` runs every time a result reaches the list.
    explicit RepeatTaskListPage(std::function<void()> onLoaded = {}, QWidget* parent = nullptr);
    ~RepeatTaskListPage() override;

    void onGetList(const std::optional<QList<RepeatTask>>& tasks) override;
    std::optional<EventMap> initEventBus() override;

    // Nothing before the presenter exists.
    void startRefresh();
    void startAdd();
    void openTask(int row);
    void openRecords(int row);
    // The sort menu, and what a tap on one of its columns does.
    QMenu* showSortMenu();
    void onSortPicked(int column);

    RepeatTaskListPresenterImpl* presenter() const { return _presenter.get(); }
    QListView* listView() const { return _list; }
    RepeatTaskListModel* model() const { return _model; }
    QWidget* bottomBar() const { return _bar; }
    QPushButton* sortButton() const { return _sortButton; }
    QPushButton* addButton() const { return _addButton; }
    bool bottomBarVisible() const { return _barVisible; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setBarVisible(bool visible);
    void _placeBar(bool animate);

    std::function<void()> _onLoaded;
    std::unique_ptr<RepeatTaskListPresenterImpl> _presenter;
    QListView* _list = nullptr;
    RepeatTaskListModel* _model = nullptr;
    QWidget* _bar = nullptr;
    QPushButton* _sortButton = nullptr;
    QPushButton* _addButton = nullptr;
    ScrollHideViewWrapper* _scrollHide = nullptr;
    QPropertyAnimation* _barAnimation = nullptr;
    QPointer<QMenu> _sortMenu;
    bool _barVisible = true;
};
