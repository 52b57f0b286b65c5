/*
 * Runs the tags puller, the bill puller and the pusher one after another under a single flag.
 * checkStatus tests the flag and _onSyncStarted raises it before the first co_await, so on one
 * thread a second run is turned away. _onSyncFinished lowers it and announces the count.
 */
#include "core/snyc/data_syncer_v2.h"

#include <QVariantList>

#include "account/account_manager.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "home/home_budget_refresh_provider.h"
#include "home/weekly_entry_stat_notifier.h"
#include "core/snyc/sync_state.h"
#include "utils/app_helper.h"
#include "utils/clock.h"

std::unique_ptr<DataSyncerV2> DataSyncerV2::_instance;

DataSyncerV2& DataSyncerV2::instance() {
    if (!_instance) _instance.reset(new DataSyncerV2());
    return *_instance;
}

void DataSyncerV2::resetForTests() { _instance.reset(); }

DataSyncerV2& dataSyncerV2() { return DataSyncerV2::instance(); }

void DataSyncerV2::reset() {
    interrupt();
    // The entry is found through the current login user, so reset must run while that user is
    // still logged in.
    _syncStartTimes.remove(AccountManager::instance().getLoginUserId());
    _dataPuller.reset();
}

void DataSyncerV2::deleteBook(qint64 bookId) { _dataPuller.deleteBook(bookId); }

qint64 DataSyncerV2::getLastSyncTimeInSec() { return _dataPuller.getLastSyncTimeInSec(); }

bool DataSyncerV2::needAutoRefreshByTime() {
    // With no pull stored the time is 0, so a sync is due. An age of 7200 s is due off-peak (over
    // 3600) but not in a peak period (under 21600).
    const qint64 age = zelto::clock::nowSeconds() - getLastSyncTimeInSec();
    return age > (app_helper::isNetworkPeakPeriod() ? kPeakAutoRefreshSec : kAutoRefreshSec);
}

bool DataSyncerV2::checkStatus() const {
    const AccountManager& account = AccountManager::instance();
    return account.user().has_value() && account.hasToken() && !_isSyncing;
}

QCoro::Task<bool> DataSyncerV2::startSync() {
    if (!checkStatus()) co_return false;
    const qint64 spacing = app_helper::isNetworkPeakPeriod() ? kPeakSyncSpacingSec : kSyncSpacingSec;
    // A user without an entry reads as 0 and passes. With 1000 recorded off-peak, a call at 1009
    // is refused and one at 1010 goes on.
    if (zelto::clock::nowSeconds() - _getSyncInterval() < spacing) co_return false;
    _recordSyncInterval();
    _onSyncStarted();
    co_await _tagsPuller.start();
    const PullResult pulled = co_await _dataPuller.start();
    const int pushed = co_await _pusher.start();
    // Pulled tags are not in the count, and a failed bill pull neither stops the push nor discards
    // the bills it stored.
    _onSyncFinished(pulled.count + pushed);
    // Recorded again so that the spacing runs from the end: a sync from 1000 to 1040 allows the
    // next at 1050 off-peak.
    _recordSyncInterval();
    co_return true;
}

QCoro::Task<bool> DataSyncerV2::startPush() {
    if (!checkStatus()) co_return false;
    _onSyncStarted();
    const int pushed = co_await _pusher.start();
    _onSyncFinished(pushed);
    co_return true;
}

void DataSyncerV2::interrupt() {
    _pullerStop();
    if (!_isSyncing) return;
    _pusher.stop();
    _isSyncing = false;
    refreshSyncStatus(false);
}

void DataSyncerV2::_onSyncStarted() {
    _isSyncing = true;
    refreshSyncStatus(true);
}

void DataSyncerV2::_onSyncFinished(int count) {
    // Lowered before the event goes out, so checkStatus no longer counts this run as under way.
    _isSyncing = false;
    refreshSyncStatus(false);
    EventBus::instance().sendEvent(EventNames::billOnSyncSuccess, QVariantList{count});
    if (count > 0) {
        homeBudgetRefreshProvider().increment();
        weeklyEntryParamProvider().refresh();
    }
}

void DataSyncerV2::_recordSyncInterval() {
    _syncStartTimes.insert(AccountManager::instance().getLoginUserId(), zelto::clock::nowSeconds());
}

qint64 DataSyncerV2::_getSyncInterval() const {
    return _syncStartTimes.value(AccountManager::instance().getLoginUserId(), 0);
}

void DataSyncerV2::_pullerStop() {
    _tagsPuller.stop();
    _dataPuller.stop();
}
