#pragma once

#include <QString>

#include "bean/tag_group.h"
#include "database/base_dao.h"

// The tag group table "bill_tag_groups". Every call works on the logged-in
// user's groups (the empty user id while logged out).
//
// Calls are synchronous; a failing statement throws DbError, so an empty
// result always means "no rows". A row that cannot be read is skipped and
// logged.
class TagGroupDao : public BaseDao<TagGroup> {
public:
    QString getTableName() const override { return QStringLiteral("bill_tag_groups"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The user's groups in tag order, those the filter (when given) accepts.
    List listAllOfUser(const Filter& filter = {}) const;
    // The user's group with the name; null when there is none.
    Ptr findByName(const QString& name) const;
};
