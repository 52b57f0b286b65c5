/*
 * Backs the labs page: a stored frame-rate flag, the choice of server route and a fresh sync of
 * the user's bills. The reset takes two steps, askReset() to decide whether it may be offered and
 * confirmReset() to carry it out. confirmReset() repeats none of the checks, so call it only after
 * Confirm. The two share the time stored under kResetSyncTimeKey.
 */
#include "settings/labs_presenter_impl.h"

#include "account/account_manager.h"
#include "core/functions/functions.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/snyc/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

const QString kLabsFpsKey = QStringLiteral("enable_fps");

}  // namespace

const QString LabsPresenterImpl::kResetSyncTimeKey = QStringLiteral("reset_sync_time");

LabsPresenterImpl::LabsPresenterImpl() {
    // A failed read counts as off, as do a missing value and any number but 1.
    try {
        _fps = KV::getSysInt(kLabsFpsKey).value_or(0) == 1;
    } catch (const std::exception&) {
        _fps = false;
    }
}

bool LabsPresenterImpl::toggleFPS() {
    _fps = !_fps;
    KV::_setInt(kLabsFpsKey, _fps ? 1 : 0);
    return _fps;
}

QList<Host> LabsPresenterImpl::routes() { return ServerHostConfig::getSelectHostList(); }

QString LabsPresenterImpl::currentRouteName() {
    const QString selected = ServerHostConfig::getSelectHost();
    for (const Host& host : routes())
        if (host.url == selected) return host.name;
    return QString();
}

void LabsPresenterImpl::selectRoute(const QString& url) {
    functions::toast(S::current().network_route_switch());
    ServerHostConfig::updateSelectHost(url);
}

LabsPresenterImpl::ResetAsk LabsPresenterImpl::askReset() {
    // Tested first, so a running sync gives no toast. Nothing is recorded in this method:
    // declining the confirmation does not start the 60000 ms spacing.
    if (DataSyncerV2::instance().isSyncing()) return ResetAsk::Ignored;
    if (!functions::isExpired(kResetSyncTimeKey, kResetSpacingMs)) {
        functions::toast(S::current().common_refresh_too_quick());
        return ResetAsk::TooQuick;
    }
    return ResetAsk::Confirm;
}

QCoro::Task<int> LabsPresenterImpl::confirmReset() {
    // Recorded before the work, so an attempt whose deletion fails also counts for the spacing.
    functions::recordExpire(kResetSyncTimeKey);
    const QString userId = AccountManager::instance().getLoginUserId();
    int removed = 0;
    if (!userId.isEmpty()) {
        try {
            removed = BillDao().deleteSyncedData(userId);
        } catch (const std::exception& e) {
            logger::loge(QStringLiteral("Labs: the synced bills could not be removed: ") + QString::fromUtf8(e.what()));
            // Leaves before the sync is reset or started; to the caller this 0 looks the same as
            // having nothing to delete.
            co_return 0;
        }
    }
    logger::logd(QStringLiteral("Labs: sync reset, %1 synced bills removed").arg(removed));
    DataSyncerV2::instance().reset();
    co_await DataSyncerV2::instance().startSync();
    co_return removed;
}
