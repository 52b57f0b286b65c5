/*
 * Writes one server reply to the local tables and then tells the rest of the program about it. The
 * two steps are separate calls: postEvents() belongs after store() has given true, since it does
 * not check that anything was stored.
 */
#include "cycle/installment/installment_reply_store.h"

#include <QVariant>

#include "core/database/db_error.h"
#include "core/database/db_provider.h"
#include "core/database/sqlite_transaction.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "utils/logger.h"

namespace installment_reply_store {

bool store(const InstallmentSubmitBean& reply) {
    try {
        // If a write throws, commit() is not reached and the transaction goes out of scope
        // uncommitted, so a plan is not kept without its bills. Only a DbError becomes false;
        // another exception leaves this function.
        SqliteTransaction transaction(DBProvider::db().database());
        if (reply.install) InstallmentDao().insertOrReplace(*reply.install);
        if (reply.bills && !reply.bills->isEmpty()) {
            BillDao::List bills;
            bills.reserve(reply.bills->size());
            for (const Bill& bill : *reply.bills) bills.append(std::make_shared<Bill>(bill));
            BillDao().saveAll(bills);
        }
        transaction.commit();
        return true;
    } catch (const DbError& error) {
        logger::loge(QStringLiteral("installment_reply_store: the reply cannot be stored: ") +
                     QString::fromUtf8(error.what()));
        return false;
    }
}

void postEvents(const InstallmentSubmitBean& reply, bool withDetails) {
    EventBus& bus = EventBus::instance();
    if (reply.bills && !reply.bills->isEmpty()) {
        bus.sendEvent(QString(EventNames::assetRefreshForce));
        bus.sendEvent(QString(EventNames::billMainRefreshLocal));
    }
    bus.sendEvent(QString(EventNames::installRefreshLoc));
    // A reply without a plan sends no details event, even when one is asked for.
    if (withDetails && reply.install)
        bus.sendEvent(QString(EventNames::installRefreshDetails), QVariant::fromValue(*reply.install));
}

}  // namespace installment_reply_store
