#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "core/network/api/api_result.h"

class AssetSnapshot;

// The asset-line module ("assetline/..."): the monthly snapshots of the
// assets. Make one per call.
class AssetLineAPI {
public:
    // "assetline/list" and "assetline/submit": the data is a
    // QList<AssetSnapshot>.
    QCoro::Task<APIResult> list(const QString& userId);
    // "assetline/init": the data is the time from which asset records start.
    QCoro::Task<APIResult> init(const QString& userId);
    QCoro::Task<APIResult> submit(const QString& userId, const QList<AssetSnapshot>& snapshots);
    QCoro::Task<APIResult> reset(const QString& userId, const QStringList& snapshotIds);
};
