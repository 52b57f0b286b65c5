#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class SortFilter;
class Installment;

// The installment module ("installment/..."). Make one per call.
class InstallmentAPI {
public:
    // "installment/list": sends the sort filter's value ("type,1"
    // ascending or "type,0" descending); the data is a QList<Installment>.
    QCoro::Task<APIResult> list(const QString& userId, const SortFilter& sortFilter);
    QCoro::Task<APIResult> remove(const QString& userId, qint64 installmentId);
    // "installment/config": whether the plan and its fee count in the
    // totals, sent as 1 or 0. The data, as for prepayment and submit, is an
    // InstallmentSubmitBean.
    QCoro::Task<APIResult> config(const QString& userId, qint64 installmentId, bool inCount, bool feeInCount);
    // "installment/prepay": prepayment is the data the prepayment preview built.
    QCoro::Task<APIResult> prepayment(const QString& userId, const nlohmann::ordered_json& prepayment);
    QCoro::Task<APIResult> submit(const QString& userId, const Installment& installment);
};
