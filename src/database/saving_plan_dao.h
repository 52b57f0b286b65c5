#pragma once

#include <QString>

#include "bean/saving_plan.h"
#include "database/base_dao.h"

// The table "saving_plan", keyed by "planid", with the plans' deposits in
// "saving_transaction".
class SavingPlanDao : public BaseDao<SavingPlan> {
public:
    QString getTableName() const override { return QStringLiteral("saving_plan"); }
    QString getPKName() const override { return QStringLiteral("planid"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // Replaces the logged-in user's plans and deposits with the server's
    // list (the deposits each plan carries), in one transaction; other
    // users' rows stay. True once written.
    bool savePlans(const List& plans) const;
    // The user's plans by sort, then newest first, each with its saved
    // amount.
    List listAllPlans(const QString& userId) const;
    // The sum of the user's deposits into the plan; 0 without any.
    double getSavedAmount(const QString& userId, const QString& planId) const;
};
