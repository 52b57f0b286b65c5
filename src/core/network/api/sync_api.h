#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "core/network/api/api_result.h"

// The endpoints of the bill sync.
class SyncApi {
public:
    // "bill/syncall": pushes changed and deleted bills; the result's data is
    // a SyncDataAll.
    QCoro::Task<APIResult> syncAll(const QString& userId, const QList<Bill>& changes, const QList<Bill>& deletes);

    // The "v" field of a push: {"bills": {"changelist": "<JSON text of the
    // changed bills>", "dellist": [ids]}}, each list only when not empty.
    static nlohmann::ordered_json pushBody(const QList<Bill>& changes, const QList<Bill>& deletes);
};
