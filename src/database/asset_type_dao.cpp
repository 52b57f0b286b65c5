/*
 * Builds a shared asset type record from a database row.
 */
#include "database/asset_type_dao.h"

#include "database/dao_row_reader.h"

AssetTypeDao::Ptr AssetTypeDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(AssetTypeWrapper::fromJson(row));
}
