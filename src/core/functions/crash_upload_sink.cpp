/*
 * Passes failure texts to one process-wide sink pointer, which starts null and is handed out by
 * reference so that install can assign it. The two reporting calls reach separate methods of the
 * sink, but share the error log as fallback.
 */
#include "core/functions/crash_upload_sink.h"

#include "utils/logger.h"

namespace {

CrashUploadSink*& installedCrashUploadSink() {
    static CrashUploadSink* sink = nullptr;
    return sink;
}

}  // namespace

void CrashUploadSink::upload(const QString& text) {
    if (CrashUploadSink* sink = installedCrashUploadSink()) sink->uploadCrash(text);
    else logger::loge(text);
}

void CrashUploadSink::reportError(const QString& type) {
    if (CrashUploadSink* sink = installedCrashUploadSink()) sink->reportManagedError(type);
    else logger::loge(type);
}

void CrashUploadSink::install(CrashUploadSink* sink) { installedCrashUploadSink() = sink; }

CrashUploadSink* CrashUploadSink::installed() { return installedCrashUploadSink(); }
