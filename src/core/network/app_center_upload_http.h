#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

struct AppCenterLog;

// Sends managed-error logs to the outside crash-report service, on one HTTP
// client of its own made at first use (15 s time-outs). UI thread only.
class AppCenterUploadHttp {
public:
    // POSTs {"logs": [log]} with the headers "app-secret", "install-id" and
    // "Content-Type". True only for status 200 with {"status": "Success"};
    // every failure is logged and gives false.
    static QCoro::Task<bool> post(AppCenterLog log, QString installId);
    static bool parseResponse(int status, const QByteArray& body);

    static void resetForTests();
};
