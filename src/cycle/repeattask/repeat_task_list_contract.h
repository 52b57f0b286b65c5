#pragma once

#include <QList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/repeat_task.h"

// The view of the recurring bill list.
class RepeatTaskListView {
public:
    virtual ~RepeatTaskListView() = default;
    // The tasks to show; none: a server load failed and the list stays. The
    // view calls its loaded callback either way.
    virtual void onGetList(const std::optional<QList<RepeatTask>>& tasks) = 0;
};

// What the list page asks of its presenter.
class RepeatTaskListPresenter {
public:
    virtual ~RepeatTaskListPresenter() = default;
    virtual QCoro::Task<> startRefresh() = 0;
    // The next startRefresh reads the local table first.
    virtual QCoro::Task<> refreshLocal() = 0;
    virtual QCoro::Task<> sort(int column, bool asc) = 0;
};
