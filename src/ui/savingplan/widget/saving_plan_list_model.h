#pragma once

#include <QAbstractListModel>
#include <QList>

#include "bean/saving_plan.h"
#include "bean/saving_transaction.h"

// The plans of a list, one row each; rows move one at a time (the sort
// page's drag). The display role is the plan's name.
class SavingPlanListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setPlans(const QList<SavingPlan>& plans);
    const QList<SavingPlan>& plans() const { return _plans; }
    const SavingPlan* planAt(int row) const;
    static const SavingPlan* planOf(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationChild) override;

private:
    QList<SavingPlan> _plans;
};

// The deposits of a plan (made and scheduled), one row each.
class SavingTransactionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setTransactions(const QList<SavingTransaction>& list);
    const QList<SavingTransaction>& transactions() const { return _list; }
    static const SavingTransaction* transactionOf(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<SavingTransaction> _list;
};
