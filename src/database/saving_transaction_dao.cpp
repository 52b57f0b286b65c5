/*
 * Reads a savings plan's deposits and deletes them, building each record from its row through
 * sharedRecordOf.
 */
#include "database/saving_transaction_dao.h"

#include "core/database/sqlite_transaction.h"
#include "database/dao_row_reader.h"

SavingTransactionDao::Ptr SavingTransactionDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(SavingTransaction::fromJson(row));
}

SavingTransactionDao::List SavingTransactionDao::listByPlan(const QString& planId) const {
    QueryOptions options;
    // true asks for ascending time, which puts the oldest deposit first; the filter is the plan id
    // alone, with no user id.
    options.orderCols = {{QStringLiteral("time"), true}};
    return listAll({QStringLiteral("planid")}, {planId}, options);
}

void SavingTransactionDao::deleteByPlan(const QString& planId, bool deleteBills) const {
    // commit() is the last step, so the reads and the deletes fall inside one transaction.
    SqliteTransaction transaction(database());
    if (deleteBills) {
        QList<qint64> billIds;
        for (const Ptr& deposit : listByPlan(planId)) {
            if (deposit->billid && *deposit->billid > 0) billIds.append(*deposit->billid);
        }
        if (!billIds.isEmpty()) deleteByIds(billIds);
    }
    deleteAll({QStringLiteral("planid")}, {planId});
    transaction.commit();
}
