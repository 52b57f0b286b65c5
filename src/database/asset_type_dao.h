#pragma once

#include "bean/asset_type_wrapper.h"
#include "database/base_dao.h"

// The table "asset_type": the server's list of asset types and their group
// titles, for every user. It has no key: it is listed and replaced whole.
class AssetTypeDao : public BaseDao<AssetTypeWrapper> {
public:
    QString getTableName() const override { return QStringLiteral("asset_type"); }
    Ptr parseFromDB(const DbRow& row) const override;
};
