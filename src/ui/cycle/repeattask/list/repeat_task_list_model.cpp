/*
 * Serves the tasks as a flat list with one extra row at the end, for which taskAt gives null and
 * data gives nothing.
 */
#include "ui/cycle/repeattask/list/repeat_task_list_model.h"

#include "cycle/repeattask/repeat_task_amounts.h"

void RepeatTaskListModel::setTasks(const QList<RepeatTask>& tasks) {
    beginResetModel();
    _tasks = tasks;
    endResetModel();
}

// The pointer leads into _tasks, so it must not be kept across setTasks.
const RepeatTask* RepeatTaskListModel::taskAt(int row) const {
    return row >= 0 && row < _tasks.size() ? &_tasks[row] : nullptr;
}

int RepeatTaskListModel::rowCount(const QModelIndex& parent) const {
    // Three tasks give 4 rows and none gives 1; a valid parent has no children.
    return parent.isValid() ? 0 : int(_tasks.size()) + 1;
}

QVariant RepeatTaskListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const RepeatTask* task = taskAt(index.row());
    if (!task) return {};
    const repeat_task_amounts::AmountLine amount = repeat_task_amounts::amountLine(*task);
    return repeat_task_amounts::titleOf(*task) + QLatin1Char(' ') + amount.money + amount.bracket;
}
