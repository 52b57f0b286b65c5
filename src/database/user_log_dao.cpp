#include "database/user_log_dao.h"

#include "database/dao_row_reader.h"

UserLogDao::Ptr UserLogDao::parseFromDB(const DbRow& row) const { return sharedRecordOf(UserLog::fromJson(row)); }
