#pragma once

#include <QStringList>

#include "core/functions/toast_sink.h"

// A toast layer that keeps the texts it was asked to show, in order.
class RecordingToastSink final : public ToastSink {
public:
    void show(const ToastRequest& request) override { texts.append(request.text); }
    QStringList texts;
};
