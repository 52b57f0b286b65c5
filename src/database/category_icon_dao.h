#pragma once

#include <QString>
#include <optional>

#include "bean/category_icon.h"
#include "database/base_dao.h"

// The category icon catalog, table "category_icon".
//
// Calls are synchronous; a failing statement throws DbError, so an empty
// result always means "no rows". A row that cannot be read is skipped and
// logged.
class CategoryIconDao : public BaseDao<CategoryIcon> {
public:
    QString getTableName() const override { return QStringLiteral("category_icon"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The icons whose name contains the keyword (taken literally, wildcards
    // included); every icon for none or an empty keyword. Stored order.
    List getAll(const std::optional<QString>& keyword = std::nullopt) const;
};
