#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class SavingPlan;

// The saving-plan module ("saving/..."): plans, their deposits and order.
// Make one per call.
class SavingPlanAPI {
public:
    // "saving/deposit": billInfo is the bill data of the deposit ({} when it
    // makes no bill); the data is a SavingPlanDepositResult or none.
    QCoro::Task<APIResult> deposit(const QString& userId, const QString& planId, double amount, const QString& remark,
                                   qint64 time, const nlohmann::ordered_json& billInfo);
    // "saving/list": the data is a QList<SavingPlan>.
    QCoro::Task<APIResult> list(const QString& userId);
    QCoro::Task<APIResult> reorder(const QString& userId, const QStringList& planIds);
    // "saving/canceldeposit": depositId empty when the deposit has none.
    QCoro::Task<APIResult> cancelDeposit(const QString& userId, const QString& depositId);
    // "saving/delete": deleteBills, sent as 1 or 0, deletes the plan's bills
    // too. The data is an integer or none.
    QCoro::Task<APIResult> remove(const QString& userId, const QString& planId, bool deleteBills);
    // "saving/submit": the data is the SavingPlan or none.
    QCoro::Task<APIResult> submit(const QString& userId, const SavingPlan& plan);
};
