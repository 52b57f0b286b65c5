#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/saving_plan.h"
#include "savingplan/deposit/saving_plan_deposit_bill_info.h"

// What the deposit page sends and stores: one deposit into a plan, with the
// transfer bill of its bill info when one is given.
class SavingPlanDepositPresenterImpl {
public:
    explicit SavingPlanDepositPresenterImpl(SavingPlan plan);
    ~SavingPlanDepositPresenterImpl();
    SavingPlanDepositPresenterImpl(const SavingPlanDepositPresenterImpl&) = delete;
    SavingPlanDepositPresenterImpl& operator=(const SavingPlanDepositPresenterImpl&) = delete;

    const SavingPlan& plan() const { return _plan; }

    // The amount of the field's text (0 for an empty one).
    static double amountOf(const QString& text);
    // The toast that stops a save, or none: the amount must be above 0 and
    // no image may still be uploading.
    static std::optional<QString> checkDeposit(double amount, bool imagesUploading);

    // "saving/deposit" with the trimmed remark (left out when empty) and the
    // bill map ("{}" without bill info). On a 200 the deposit and its bill
    // are stored in one transaction; after the commit the bill events
    // ("bill.main_refresh_local", "asset.refresh_force", only with a bill),
    // the home counter and the plan's deposit counter follow. True when the
    // deposit was made.
    QCoro::Task<bool> doSave(double amount, QString remark, qint64 time,
                             std::optional<SavingPlanDepositBillInfo> billInfo);
    bool isSaving() const { return _saving; }

private:
    SavingPlan _plan;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
