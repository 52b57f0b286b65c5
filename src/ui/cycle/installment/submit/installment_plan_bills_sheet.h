#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QStyledItemDelegate>

#include "bean/bill.h"
#include "bean/installment.h"
#include "ui/widget/model_list_sheet.h"

// The rows of the plan sheet: the plan's totals, then one row a period.
class InstallmentPlanBillsModel : public QAbstractListModel {
    Q_OBJECT
public:
    InstallmentPlanBillsModel(const Installment& plan, QList<Bill> bills, QDateTime now, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Installment& plan() const { return _plan; }
    const QList<Bill>& bills() const { return _bills; }
    // Whether the period's bill is still ahead (after now).
    bool isAhead(int billIndex) const;

private:
    Installment _plan;
    QList<Bill> _bills;
    QDateTime _now;
};

class InstallmentPlanBillsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Every bill a plan will make, computed on the spot and never stored: the
// title "Billing Plan" (with the note of the 120-row limit), the plan's
// principal, interest and their sum, and a row a period whose number is in
// the accent colour while the period is still ahead.
class InstallmentPlanBillsSheet : public ModelListSheet {
    Q_OBJECT
public:
    explicit InstallmentPlanBillsSheet(const Installment& plan, QWidget* parent = nullptr);

    // Opens the sheet (a dialog on desktop-wide windows).
    static void show(QWidget* context, const Installment& plan);

    InstallmentPlanBillsModel* planModel() const { return _model; }

private:
    InstallmentPlanBillsModel* _model;
};
