#pragma once

#include <QAbstractListModel>
#include <QList>

#include "bean/installment.h"

// The plans of the installment list, then one row for the tips.
class InstallmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Qt::UserRole: true on the tips row.
    static constexpr int kTipsRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void setPlans(const QList<Installment>& plans);
    const QList<Installment>& plans() const { return _plans; }
    // The plan of the row; nullptr for the tips row.
    const Installment* planAt(int row) const;

private:
    QList<Installment> _plans;
};
