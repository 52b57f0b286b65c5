#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/snyc/pull/data_sync_pull_impl.h"
#include "core/snyc/pull/i_pull.h"
#include "core/snyc/pull/tags_sync_pull_impl.h"
#include "core/snyc/push/data_sync_push_impl.h"

// Keeps the local bills and the server in step: a full sync (tags, then the
// bills changed on the server, then the local bills waiting for the push)
// or a push alone. Every run ends with "bill.on_sync_success" and the count
// of bills it moved. One instance for the process. UI thread only.
class DataSyncerV2 {
public:
    // The spacing between two full syncs of one user, and the age of the
    // last pull after which an automatic sync is due, in seconds; the peak
    // values apply in the network peak periods.
    static constexpr qint64 kSyncSpacingSec = 10;
    static constexpr qint64 kPeakSyncSpacingSec = 30;
    static constexpr qint64 kAutoRefreshSec = 3600;
    static constexpr qint64 kPeakAutoRefreshSec = 21600;

    static DataSyncerV2& instance();
    // Drops the instance; the next instance() starts idle.
    static void resetForTests();

    // The full sync; false when not logged in, already syncing, or the last
    // start or end for this user is too recent.
    QCoro::Task<bool> startSync();
    // Push only; false when not logged in or already syncing.
    QCoro::Task<bool> startPush();
    // Stops the running pull and push and marks the coordinator idle.
    void interrupt();
    // interrupt, forget this user's spacing and the stored last-change
    // times, so the next full sync starts at once and fetches everything.
    void reset();
    void deleteBook(qint64 bookId);
    // True when the last pull is more than 1 h old (6 h in peak periods).
    bool needAutoRefreshByTime();
    qint64 getLastSyncTimeInSec();
    bool checkStatus() const;
    bool isSyncing() const { return _isSyncing; }

    DataSyncPushImpl& pusher() { return _pusher; }
    DataSyncPullImpl& dataPuller() { return _dataPuller; }

private:
    DataSyncerV2() = default;

    void _onSyncStarted();
    void _onSyncFinished(int count);
    void _recordSyncInterval();
    qint64 _getSyncInterval() const;
    void _pullerStop();

    bool _isSyncing = false;
    DataSyncPushImpl _pusher;
    TagsSyncPullImpl _tagsPuller;
    DataSyncPullImpl _dataPuller;
    // login user id -> when startSync last started or ended, in seconds
    QHash<QString, qint64> _syncStartTimes;

    static std::unique_ptr<DataSyncerV2> _instance;
};

DataSyncerV2& dataSyncerV2();
