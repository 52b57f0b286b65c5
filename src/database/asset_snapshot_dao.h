#pragma once

#include <QString>
#include <QtGlobal>

#include "bean/asset_snapshot.h"
#include "database/base_dao.h"

// The table "asset_snapshot": the balances of assets at given moments,
// keyed by "dataid".
class AssetSnapshotDao : public BaseDao<AssetSnapshot> {
public:
    QString getTableName() const override { return QStringLiteral("asset_snapshot"); }
    QString getPKName() const override { return QStringLiteral("dataid"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The user's snapshots of the asset from time 0 to endTime (both
    // included), each with the asset attached; stored order.
    List loadByAsset(const QString& userId, const Asset& asset, qint64 endTime) const;
    // Replaces the user's stored snapshots with a list from the server, in
    // one transaction; other users' snapshots stay.
    void saveUserList(const QString& userId, const List& snapshots) const;
};
