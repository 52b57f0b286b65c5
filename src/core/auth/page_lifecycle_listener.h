#pragma once

#include <QMetaObject>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "core/platform/app_lifecycle.h"

// Measures how long the application was away: notes the time it turned
// inactive (after being active, or at the first report) and, when it is
// resumed, tells how many milliseconds have passed since.
class PageLifecycleListener {
public:
    using OnResume = std::function<void(qint64 msSinceInactive)>;

    explicit PageLifecycleListener(OnResume onResume, std::function<void()> onInactive = {}, qint64 inactiveTime = -1);
    ~PageLifecycleListener();
    PageLifecycleListener(const PageLifecycleListener&) = delete;
    PageLifecycleListener& operator=(const PageLifecycleListener&) = delete;

    // Follows the application's lifecycle reports until removed; adding
    // again moves it to the given source.
    void addObserver(AppLifecycle& lifecycle = AppLifecycle::current());
    void removeObserver();

    // One report of the platform.
    void didChangeAppLifecycleState(LifecycleState state);

    qint64 inactiveTime() const { return _inactiveTime; }
    std::optional<LifecycleState> lastState() const { return _lastState; }

private:
    OnResume _onResume;
    std::function<void()> _onInactive;
    std::optional<LifecycleState> _lastState;
    qint64 _inactiveTime;
    QMetaObject::Connection _connection;
};
