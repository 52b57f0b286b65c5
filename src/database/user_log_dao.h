#pragma once

#include <QString>

#include "bean/user_log.h"
#include "database/base_dao.h"

// The local operation log "user_log". Entries are written with
// insertOrReplace and never changed.
class UserLogDao : public BaseDao<UserLog> {
public:
    QString getTableName() const override { return QStringLiteral("user_log"); }
    Ptr parseFromDB(const DbRow& row) const override;
};
