/*
 * Creates the crash handler, registers it as the sink for failures reported elsewhere, installs it
 * in the catcher and queues the sending of the previous run's report.
 */
#include "utils/crash/catcher_init.h"

#include <QCoreApplication>
#include <QTimer>

#include "utils/app_paths.h"
#include "utils/crash/catcher.h"
#include "utils/crash/crashkit/crash_kit_handler.h"

void initCatcher() {
    if (Catcher::isInstalled()) return;
    // Silent: nothing is shown, every report goes to the one handler.
    auto handler = std::make_unique<CrashKitHandler>();
    // Must come before the move below, which leaves this pointer null.
    CrashUploadSink::install(handler.get());
    Catcher::install(std::move(handler), AppPaths::appDataFile(QStringLiteral("crash_report.pending")));
    QTimer::singleShot(0, QCoreApplication::instance(), [] { Catcher::sendPendingReport(); });
}
