#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "bean/repeat_task.h"
#include "core/eventbus/base_state.h"

class BillListView;
class EmptyListHintWidget;
class QStackedWidget;
class RangeBillListSingleGroup;

// The bills one recurring bill has made: the user's bills with its pack id,
// newest first, in one group "Bill Records(N txns)", or the empty view.
// Loads again on every bill change and after a sync.
class RepeatTaskDetailPage : public QWidget, public BaseState {
    Q_OBJECT
public:
    explicit RepeatTaskDetailPage(RepeatTask task, QWidget* parent = nullptr);
    ~RepeatTaskDetailPage() override;

    static void open(QWidget* context, const RepeatTask& task);

    std::optional<EventMap> initEventBus() override;
    void load();

    // The group header's title for a number of bills.
    static QString groupTitle(int count);
    const RangeBillListSingleGroup* list() const { return _list.get(); }
    BillListView* listView() const { return _view; }
    // What the body shows: "list" or "empty".
    QString bodyState() const;

private:
    RepeatTask _task;
    std::unique_ptr<RangeBillListSingleGroup> _list;
    QStackedWidget* _stack = nullptr;
    BillListView* _view = nullptr;
    EmptyListHintWidget* _empty = nullptr;
};
