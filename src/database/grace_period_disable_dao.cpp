/*
 * Turns rows into shared records; listing and saving come from the base class.
 */
#include "database/grace_period_disable_dao.h"

#include "database/dao_row_reader.h"

GracePeriodDisableDao::Ptr GracePeriodDisableDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(GracePeriodDisable::fromJson(row));
}
