#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "bean/bill.h"
#include "core/snyc/push/i_push.h"
#include "core/snyc/sync_set.h"

// Pushes the login user's bills that wait for the sync (changed or deleted),
// in batches, and stores what the server answers.
class DataSyncPushImpl final : public IPush {
public:
    static constexpr int kBatchSize = 200;
    static constexpr int kMaxBatches = 10;

    // The bills sent in the batches the server accepted; 0 when already
    // running or not logged in.
    QCoro::Task<int> start() override;
    void stop() override { isRunning = false; }

    // The next batch: at most kBatchSize waiting bills of the user.
    SyncSet<Bill> loadUnSyncData(const QString& userId) const;

    bool isRunning = false;

private:
    // Sends one batch and stores the answer; false when the batch failed.
    QCoro::Task<bool> _doSync(QString userId, SyncSet<Bill> set);
};
