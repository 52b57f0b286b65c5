/*
 * Reads one asset's balance snapshots within a time range and swaps a user's whole stored set for
 * a new one.
 */
#include "database/asset_snapshot_dao.h"

#include "database/dao_row_reader.h"

AssetSnapshotDao::Ptr AssetSnapshotDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(AssetSnapshot::fromJson(row));
}

AssetSnapshotDao::List AssetSnapshotDao::loadByAsset(const QString& userId, const Asset& asset, qint64 endTime) const {
    QueryOptions options;
    options.whereEquals = false;
    List snapshots = listAll({QStringLiteral("userid=?"), QStringLiteral("assetid=?"), QStringLiteral("time>=?"),
                              QStringLiteral("time<=?")},
                             {userId, asset.assetId, 0, endTime}, options);
    // The row is matched by asset id alone; the full asset comes from the caller, so no asset
    // query is needed.
    for (const Ptr& snapshot : snapshots) snapshot->asset = asset;
    return snapshots;
}

void AssetSnapshotDao::saveUserList(const QString& userId, const List& snapshots) const {
    replaceAll({QStringLiteral("userid")}, {userId}, snapshots);
}
