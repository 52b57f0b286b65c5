#include "core/functions/toast_sink.h"

namespace {

ToastSink*& installed() {
    static ToastSink* sink = nullptr;
    return sink;
}

}  // namespace

ToastSink* ToastSink::current() { return installed(); }

void ToastSink::install(ToastSink* sink) { installed() = sink; }
