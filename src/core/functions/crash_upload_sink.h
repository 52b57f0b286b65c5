#pragma once

#include <QString>

// Receives the text reports of failures that the utilities and services
// catch (a web address the system could not open, a failed push batch). The
// crash-report sender installs itself here; without one the text only goes
// to the error log.
class CrashUploadSink {
public:
    virtual ~CrashUploadSink() = default;
    // A text report for the own server's client log.
    virtual void uploadCrash(const QString& text) = 0;
    // A caught error for the outside crash-report service.
    virtual void reportManagedError(const QString& type) = 0;

    // Hand the text to the installed sink.
    static void upload(const QString& text);
    static void reportError(const QString& type);
    // Not owned; nullptr removes the sink.
    static void install(CrashUploadSink* sink);
    static CrashUploadSink* installed();
};
