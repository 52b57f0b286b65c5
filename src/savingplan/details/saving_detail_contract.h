#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "bean/saving_plan.h"
#include "bean/saving_transaction.h"

// The view of a saving plan's detail page.
class SavingDetailView {
public:
    virtual ~SavingDetailView() = default;
    // The loaded plan (with its saved amount) and its deposits merged with
    // the schedule.
    virtual void onGetData(const SavingPlan& plan, const QList<SavingTransaction>& list) = 0;
    // Reload the page with the plan read again from the database.
    virtual void refreshDetailPage() = 0;
    // Show the congratulation of a level ("title;;body").
    virtual void showLevelAlert(const QString& text) = 0;
};

class SavingDetailPresenter {
public:
    virtual ~SavingDetailPresenter() = default;
    virtual QCoro::Task<> loadData(SavingPlan plan, bool depositRefresh, bool loadPlan) = 0;
    virtual QCoro::Task<bool> cancelDeposit(SavingTransaction deposit) = 0;
    virtual QCoro::Task<bool> deletePlan(QString planId, bool deleteBills) = 0;
};
