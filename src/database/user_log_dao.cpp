/*
 * Turns a log row into a shared record, or null.
 */
#include "database/user_log_dao.h"

UserLogDao::Ptr UserLogDao::parseFromDB(const DbRow& row) const {
    std::optional<UserLog> log = UserLog::fromJson(row);
    return log ? std::make_shared<UserLog>(std::move(*log)) : nullptr;
}
