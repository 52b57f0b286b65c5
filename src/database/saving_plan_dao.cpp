/*
 * Saves plans and their deposits, which live in two tables, and works out each plan's saved amount
 * from the deposit rows when plans are listed. Saving replaces the user's rows in both tables
 * together.
 */
#include "database/saving_plan_dao.h"

#include "core/database/sqlite_statement.h"
#include "core/database/sqlite_transaction.h"
#include "database/dao_row_reader.h"
#include "database/saving_transaction_dao.h"
#include "utils/decimal.h"
#include "utils/login_session.h"

SavingPlanDao::Ptr SavingPlanDao::parseFromDB(const DbRow& row) const {
    return sharedRecordOf(SavingPlan::fromJson(row));
}

bool SavingPlanDao::savePlans(const List& plans) const {
    // The rows replaced are those of the logged-in user, whatever user the plans name.
    const QString userId = LoginSession::current().loginUserId();
    SavingTransactionDao::List deposits;
    for (const Ptr& plan : plans) {
        if (!plan) continue;
        // Each plan must carry its full list of deposits: the user's stored ones are all replaced
        // below, even those of plans passed with none.
        for (const SavingTransaction& deposit : plan->transactions) {
            deposits.append(std::make_shared<SavingTransaction>(deposit));
        }
    }
    // Joins the two replacements, so plans and deposits cannot end up from different saves.
    SqliteTransaction transaction(database());
    replaceAll({QStringLiteral("userid")}, {userId}, plans);
    SavingTransactionDao().replaceAll({QStringLiteral("userid")}, {userId}, deposits);
    transaction.commit();
    return true;
}

SavingPlanDao::List SavingPlanDao::listAllPlans(const QString& userId) const {
    QueryOptions options;
    options.orderCols = {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), false}};
    List plans = listAll({QStringLiteral("userid")}, {userId}, options);
    // Runs one query per plan.
    for (const Ptr& plan : plans) plan->savedAmount = getSavedAmount(userId, plan->planid);
    return plans;
}

double SavingPlanDao::getSavedAmount(const QString& userId, const QString& planId) const {
    // Summed in decimal steps rather than by SQL, whose double sum shows
    // 0.30000000000000004 for 0.1 + 0.2.
    SqliteStatement statement(database(),
                              QStringLiteral("SELECT amount FROM saving_transaction WHERE userid = ? AND planid = ?"));
    statement.bindAll({userId, planId});
    QList<double> amounts;
    while (statement.step()) {
        // NULL amounts are left out, and so are values that are not numbers, instead of failing
        // the whole sum.
        if (statement.columnIsNull(0)) continue;
        const DbRow row = statement.row();
        // The query selects a single column, so the row's first entry is the amount.
        const auto& value = row.begin().value();
        if (value.is_number()) amounts.append(value.get<double>());
    }
    return Decimal::addM(amounts);
}
