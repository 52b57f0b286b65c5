/*
 * Serves the plans as a flat list with one extra row at the end, which planAt marks by returning
 * null.
 */
#include "ui/cycle/installment/list/installment_list_model.h"

#include "ui/cycle/installment/list/installment_item_widget.h"

int InstallmentListModel::rowCount(const QModelIndex& parent) const {
    // Three plans give 4 rows, and an empty list still gives 1.
    return parent.isValid() ? 0 : int(_plans.size()) + 1;
}

QVariant InstallmentListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Installment* plan = planAt(index.row());
    if (role == kTipsRole) return plan == nullptr;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return plan ? InstallmentItemWidget::titleOf(*plan) : InstallmentItemWidget::tipsText();
    return {};
}

void InstallmentListModel::setPlans(const QList<Installment>& plans) {
    // The reset makes views drop their current index.
    beginResetModel();
    _plans = plans;
    endResetModel();
}

const Installment* InstallmentListModel::planAt(int row) const {
    // Points into _plans, so don't keep it across setPlans.
    return row >= 0 && row < _plans.size() ? &_plans[row] : nullptr;
}
