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

    // "syncv2/pull": one page of the bills changed on the server since the
    // last-change times; the result's data is a SyncResultPull.
    QCoro::Task<APIResult> pull(const QString& userId, qint64 bookId, const nlohmann::ordered_json& lastTimes,
                                int pageOffset, const std::optional<QString>& pageSign);
    // "tag/list": the user's tag groups with their tags (silent); the
    // result's data is a QList<TagGroup>.
    QCoro::Task<APIResult> listTags(const QString& userId, qint64 lastTime);

    // The "v" field of a push: {"bills": {"changelist": "<JSON text of the
    // changed bills>", "dellist": [ids]}}, each list only when not empty.
    static nlohmann::ordered_json pushBody(const QList<Bill>& changes, const QList<Bill>& deletes);
};
