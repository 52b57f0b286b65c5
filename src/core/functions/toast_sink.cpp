/*
 * Keeps one process-wide pointer to the toast layer, which install replaces and current reads.
 */
#include "core/functions/toast_sink.h"

namespace {

ToastSink*& installedToastSink() {
    static ToastSink* sink = nullptr;
    return sink;
}

}  // namespace

ToastSink* ToastSink::current() { return installedToastSink(); }

void ToastSink::install(ToastSink* sink) { installedToastSink() = sink; }
