#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class Bill;

// The bill module ("bill/..."): refunds and the push of the bill sync.
// Make one per call.
class BillAPI {
public:
    // "bill/refund2": refund holds "money", "time", "images" and, when set,
    // "remark", "billid", "assetid", "currency", "tags". The data is the
    // QList<Bill> the refund changed or made.
    QCoro::Task<APIResult> refund(const QString& userId, qint64 billId, const nlohmann::ordered_json& refund);
    // "bill/syncall": pushes changed and deleted bills; the data is a
    // SyncDataAll.
    QCoro::Task<APIResult> syncAll(const QString& userId, const QList<Bill>& changes, const QList<Bill>& deletes);

    // The "v" field of a push: {"bills": {"changelist": "<JSON text of the
    // changed bills>", "dellist": [ids]}}, each list only when not empty.
    static nlohmann::ordered_json pushBody(const QList<Bill>& changes, const QList<Bill>& deletes);
};
