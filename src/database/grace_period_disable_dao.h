#pragma once

#include "bean/grace_period_disable.h"
#include "database/base_dao.h"

// The table "grace_period_disable": the credit cards whose interest-free
// period is switched off, for every user of the installation. The settings
// replace it whole (saveAll with clearing first).
class GracePeriodDisableDao : public BaseDao<GracePeriodDisable> {
public:
    QString getTableName() const override { return QStringLiteral("grace_period_disable"); }
    // Throws for a row without an integer "id".
    Ptr parseFromDB(const DbRow& row) const override;
};
