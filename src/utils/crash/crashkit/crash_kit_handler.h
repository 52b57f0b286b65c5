#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

#include <qcoro/qcorotask.h>

#include "core/functions/crash_upload_sink.h"
#include "utils/crash/catcher_report.h"

// The crash catcher's handler: formats a crash as the plain-text report and
// sends it to the own server as a client log of type "AppErrorLog", unless
// the crash-report switch is off or the error is white-listed. It is also
// the sink of the failures other features report: their texts go the same
// way, their caught errors to the outside crash-report service.
class CrashKitHandler final : public ReportHandler, public CrashUploadSink {
public:
    static constexpr const char* kAppErrorLog = "AppErrorLog";

    // Always true; the upload runs on after it returns.
    QCoro::Task<bool> handle(CatcherReport report) override;

    // uploadLog with "AppErrorLog" and the text, not awaited. Query strings
    // of the addresses in the text are left out.
    void uploadCrash(const QString& text) override;
    // A managed-error log to the outside service, not awaited.
    void reportManagedError(const QString& type) override;

    // One client log to the own server; completes when the request has
    // finished. The reply's "enable" sets the crash-report switch. No
    // failure reaches the caller.
    static QCoro::Task<> uploadLog(QString type, QString log, nlohmann::ordered_json params);

    // The whole report text, every line ending in CR LF.
    static QString buildReport(const CatcherReport& report, const QString& errorText);
    // The catcher's application parameters with "version" and
    // "buildNumber" of this build (in place when the catcher had them).
    static CatcherReport::Parameters getApplicationParameters(const CatcherReport& report);
    static QString _printDeviceParametersFormatted(const CatcherReport::Parameters& parameters);
    static QString _printApplicationParametersFormatted(const CatcherReport::Parameters& parameters);
    static QString _printStackTraceFormatted(const QString& stackTrace);

    // The text with the query and fragment of every web address cut off.
    static QString stripAddressQueries(const QString& text);
};
