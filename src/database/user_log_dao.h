#pragma once

#include "bean/user_log.h"
#include "database/base_dao.h"

// The table "user_log": the local log of what the user did; entries are
// written with insertOrReplace and listed newest first.
class UserLogDao : public BaseDao<UserLog> {
public:
    QString getTableName() const override { return QStringLiteral("user_log"); }
    Ptr parseFromDB(const DbRow& row) const override;
};
