/*
 * Uploads the waiting bills batch by batch. start() loops: loadUnSyncData() reads up to 200 bills
 * and splits them into changed and deleted, _doSync() sends them in one call and saves the answer,
 * then the next round loads again. The loop ends on an empty load, an exception while loading, a
 * failed batch, a cleared isRunning or the tenth batch, so one run covers at most 2000 bills.
 * isRunning is both the guard against a second run and the stop signal, which is looked at between
 * batches.
 */
#include "core/snyc/push/data_sync_push_impl.h"

#include <exception>

#include "account/account_manager.h"
#include "bean/sync_data_all.h"
#include "core/functions/crash_upload_sink.h"
#include "core/network/api/bill_api.h"
#include "database/bill_dao.h"
#include "utils/logger.h"

namespace {

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

QCoro::Task<int> DataSyncPushImpl::start() {
    AccountManager& account = AccountManager::instance();
    if (isRunning || !account.user() || !account.hasToken()) co_return 0;
    isRunning = true;
    // Read once, so that the whole run loads and sends for one user.
    const QString userId = account.getLoginUserId();
    int batches = 0;
    int sent = 0;
    while (isRunning && batches < kMaxBatches) {
        std::exception_ptr error;
        bool ok = false;
        SyncSet<Bill> set;
        try {
            set = loadUnSyncData(userId);
            // An empty set still passes through _doSync(), which returns true without a request;
            // the cleared flag then ends the loop.
            if (set.isEmpty()) isRunning = false;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            // A failed batch never throws out of _doSync.
            ok = co_await _doSync(userId, set);
        }
        if (error) {
            logger::loge(QStringLiteral("PushUnSyncBill:") + errorText(error));
            CrashUploadSink::reportError(QStringLiteral("PushUnSyncBill:") + errorText(error));
            break;
        }
        ++batches;
        // A failed batch is left out of the count, even when its answer was saved.
        if (!ok) break;
        sent += int(set.size());
    }
    isRunning = false;
    co_return sent;
}

SyncSet<Bill> DataSyncPushImpl::loadUnSyncData(const QString& userId) const {
    const BillDao::List bills = BillDao().listUnSync(userId, kBatchSize);
    logger::logd(QStringLiteral("未同步数量 %1").arg(bills.size()));
    SyncSet<Bill> set;
    for (const auto& bill : bills) {
        if (!bill) continue;
        if (bill->status == Bill::kStatusChanged) set.changeList.append(*bill);
        else if (bill->status == Bill::kStatusDeleted) set.delList.append(*bill);
    }
    return set;
}

// Taken by value, so the coroutine frame holds its own copies while it waits for the network.
QCoro::Task<bool> DataSyncPushImpl::_doSync(QString userId, SyncSet<Bill> set) {
    if (set.isEmpty()) co_return true;
    const APIResult result = co_await BillAPI().syncAll(userId, set.changeList, set.delList);
    if (!result.isSuccess()) co_return false;
    const SyncDataAll* data = result.dataAs<SyncDataAll>();
    // Success without an answer tells nothing about the bills: they stay
    // waiting and the run stops rather than sending the same batch again.
    if (!data || !data->bill) {
        logger::loge(QStringLiteral("PushUnSyncBill: the server answered without a result"));
        co_return false;
    }
    try {
        BillDao().saveSyncResultV1(data->bill);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("PushUnSyncBill:") + QString::fromUtf8(e.what()));
        CrashUploadSink::reportError(QStringLiteral("PushUnSyncBill:") + QString::fromUtf8(e.what()));
        co_return false;
    }
    // An unset has_failed counts as success. When it is true the answer is already saved, but the
    // run stops.
    co_return !(data->bill && data->bill->has_failed.value_or(false));
}
