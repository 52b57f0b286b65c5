#pragma once

#include <QAbstractListModel>
#include <QList>

#include "bean/repeat_task.h"

// The recurring bills of the list, one row each, and after them one row
// of tips (the only row while there are no tasks).
class RepeatTaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setTasks(const QList<RepeatTask>& tasks);
    const QList<RepeatTask>& tasks() const { return _tasks; }
    // The task of a row; none for the tips row.
    const RepeatTask* taskAt(int row) const;
    bool isTipsRow(int row) const { return row == _tasks.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<RepeatTask> _tasks;
};
