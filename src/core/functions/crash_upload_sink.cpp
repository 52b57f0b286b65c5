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

void CrashUploadSink::install(CrashUploadSink* sink) { installedCrashUploadSink() = sink; }
