#pragma once

#include <QString>

#include "bean/saving_transaction.h"
#include "database/base_dao.h"

// The table "saving_transaction": the deposits of saving plans, keyed by
// "transid".
class SavingTransactionDao : public BaseDao<SavingTransaction> {
public:
    QString getTableName() const override { return QStringLiteral("saving_transaction"); }
    QString getPKName() const override { return QStringLiteral("transid"); }
    Ptr parseFromDB(const DbRow& row) const override;

    // The plan's deposits, oldest first.
    List listByPlan(const QString& planId) const;
    // Deletes the plan's deposits and, with deleteBills, the bills they
    // made; in one transaction.
    void deleteByPlan(const QString& planId, bool deleteBills) const;
};
