/*
 * Times the absence between the application turning inactive and its return, from lifecycle
 * reports that arrive through a signal connection or by a direct call. At most one source is
 * connected at a time.
 */
#include "core/auth/page_lifecycle_listener.h"

#include "utils/clock.h"

PageLifecycleListener::PageLifecycleListener(OnResume onResume, std::function<void()> onInactive, qint64 inactiveTime)
    : _onResume(std::move(onResume)), _onInactive(std::move(onInactive)), _inactiveTime(inactiveTime) {}

// The connected lambda holds `this`, so the connection must be cut before the object goes.
PageLifecycleListener::~PageLifecycleListener() { removeObserver(); }

void PageLifecycleListener::addObserver(AppLifecycle& lifecycle) {
    removeObserver();
    _connection = QObject::connect(&lifecycle, &AppLifecycle::stateChanged, &lifecycle,
                                   [this](LifecycleState state) { didChangeAppLifecycleState(state); });
}

void PageLifecycleListener::removeObserver() {
    if (_connection) QObject::disconnect(_connection);
    _connection = {};
}

void PageLifecycleListener::didChangeAppLifecycleState(LifecycleState state) {
    const std::optional<LifecycleState> previous = _lastState;
    _lastState = state;
    if (state == LifecycleState::Resumed) {
        if (_onResume) _onResume(zelto::clock::nowMs() - _inactiveTime);
    } else if (state == LifecycleState::Inactive && (!previous || *previous == LifecycleState::Resumed)) {
        // Repeated reports keep the first time: Inactive at 1000 and 5000, then Resumed at 9000,
        // reports 8000 ms.
        _inactiveTime = zelto::clock::nowMs();
        if (_onInactive) _onInactive();
    }
}
