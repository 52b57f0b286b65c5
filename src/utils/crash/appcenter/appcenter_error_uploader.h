#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/crash/appcenter/appcenter_log.h"

// Sends caught errors as managed-error logs to the outside crash-report
// service. UI thread only.
class AppCenterErrorUploader {
public:
    // One managed-error log of the type (the report text); completes when
    // the send has finished or failed. Never throws.
    static QCoro::Task<> onReport(QString type);

    static AppCenterLog newLog();
    static QCoro::Task<bool> _doUpload(AppCenterLog log);
    // The id of this installation: kept for the process, stored under
    // "appcenter_install_id", made (a new UUID) when missing or empty.
    static QString _getInstallID();
    static QString _getUserId();
    static AppCenterLogDevice _getDeviceInfo();

    // Forgets the install id held for the process.
    static void resetForTests();
};
