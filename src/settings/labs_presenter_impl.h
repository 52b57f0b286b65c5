#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "core/server_host_config.h"

// The labs page's technical options: the network route, the frame-rate
// switch and the reset of the user's sync. UI thread only.
class LabsPresenterImpl {
public:
    static const QString kResetSyncTimeKey;  // "reset_sync_time"
    static constexpr qint64 kResetSpacingMs = 60000;

    // Reads the frame-rate flag ("enable_fps" holding 1).
    LabsPresenterImpl();

    bool fpsEnabled() const { return _fps; }
    // Flips the flag and stores it (1 or 0); the new value.
    bool toggleFPS();

    static QList<Host> routes();
    // The name of the route whose URL is the chosen host; empty when none.
    static QString currentRouteName();
    // Chooses the route: the toast "Network switchover completed" and the
    // host saved, also when it was chosen already.
    static void selectRoute(const QString& url);

    // What asking for a reset leads to.
    enum class ResetAsk { Ignored, TooQuick, Confirm };
    // Ignored while a sync runs; the toast "Do not operate frequently"
    // within a minute of the last confirmed reset; else the confirmation.
    static ResetAsk askReset();
    // The confirmed reset: the time recorded, the user's synchronised bills
    // deleted (other users' bills and bills waiting for the push stay), the
    // sync reset and started. The count of bills deleted.
    static QCoro::Task<int> confirmReset();

private:
    bool _fps = false;
};
