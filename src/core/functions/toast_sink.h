#pragma once

#include <QColor>
#include <QString>
#include <optional>

// Where on the window a toast appears.
enum class ToastGravity { Top, Center, Bottom };

// One toast as the toast layer should show it.
struct ToastRequest {
    enum class Kind { Message, Error };

    Kind kind = Kind::Message;
    QString text;
    int durationMs = 2000;
    std::optional<ToastGravity> gravity;  // none: the layer's default position
    QColor background;
    int cornerRadius = 0;
    std::optional<int> padding;  // none: the layer's default padding
};

// The toast layer. The window installs its overlay; without one a toast
// only goes to the debug log.
class ToastSink {
public:
    virtual ~ToastSink() = default;
    virtual void show(const ToastRequest& request) = 0;

    // The installed sink, or nullptr.
    static ToastSink* current();
    // Not owned; nullptr removes the sink.
    static void install(ToastSink* sink);
};
