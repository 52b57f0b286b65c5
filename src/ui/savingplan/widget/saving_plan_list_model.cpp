/*
 * Two flat list models hold their own copies of saving plans and of transactions, and serve them
 * to Qt views. Each setter swaps the whole list inside a model reset, so views drop their old
 * indexes. The static lookups lead from an index back to the record behind it, and data() answers
 * from that record. The pointers they give point into the stored list, so they must not be kept
 * across a later set or move.
 */
#include "ui/savingplan/widget/saving_plan_list_model.h"

#include "utils/date_utils.h"

void SavingPlanListModel::setPlans(const QList<SavingPlan>& plans) {
    beginResetModel();
    _plans = plans;
    endResetModel();
}

const SavingPlan* SavingPlanListModel::planAt(int row) const {
    return row >= 0 && row < _plans.size() ? &_plans[row] : nullptr;
}

// An invalid index has no model and a proxy's index has the proxy as its model; the cast gives
// null for both, and so does this lookup.
const SavingPlan* SavingPlanListModel::planOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const SavingPlanListModel*>(index.model());
    return model ? model->planAt(index.row()) : nullptr;
}

// A valid parent is a row, and rows have no children, which keeps the model flat.
int SavingPlanListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_plans.size()); }

QVariant SavingPlanListModel::data(const QModelIndex& index, int role) const {
    const SavingPlan* plan = planAt(index.row());
    if (!plan) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return plan->name;
    return {};
}

bool SavingPlanListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                   const QModelIndex& destinationParent, int destinationChild) {
    if (count != 1 || sourceParent.isValid() || destinationParent.isValid()) return false;
    // A destination equal to the list's size is allowed: it means behind the last row.
    if (sourceRow < 0 || sourceRow >= _plans.size() || destinationChild < 0 || destinationChild > _plans.size())
        return false;
    // Before itself or before its next neighbour, the row would stay where it is; beginMoveRows
    // refuses such a move as well.
    if (destinationChild == sourceRow || destinationChild == sourceRow + 1) return false;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow, destinationParent, destinationChild)) return false;
    // Qt names the row to insert before, counted while the moved row is still in place, but
    // QList::move wants the final position. Moving row 1 before row 4 becomes move(1, 3); moving
    // row 3 before row 1 stays move(3, 1).
    _plans.move(sourceRow, destinationChild > sourceRow ? destinationChild - 1 : destinationChild);
    endMoveRows();
    return true;
}

void SavingTransactionListModel::setTransactions(const QList<SavingTransaction>& list) {
    beginResetModel();
    _list = list;
    endResetModel();
}

const SavingTransaction* SavingTransactionListModel::transactionOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const SavingTransactionListModel*>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->_list.size()) return nullptr;
    return &model->_list[index.row()];
}

int SavingTransactionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_list.size());
}

QVariant SavingTransactionListModel::data(const QModelIndex& index, int role) const {
    const SavingTransaction* t = transactionOf(index);
    if (!t) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return date_utils::formatMoney(t->amount) + QLatin1Char(' ') + date_utils::time2Date(t->time);
    return {};
}
