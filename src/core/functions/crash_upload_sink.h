#pragma once

#include <QString>

// Receives the text reports of failures that the utilities catch (for
// example a web address the system could not open). The crash-report sender
// installs itself here; without one the text only goes to the error log.
class CrashUploadSink {
public:
    virtual ~CrashUploadSink() = default;
    virtual void uploadCrash(const QString& text) = 0;

    // Hands the text to the installed sink.
    static void upload(const QString& text);
    // Not owned; nullptr removes the sink.
    static void install(CrashUploadSink* sink);
};
