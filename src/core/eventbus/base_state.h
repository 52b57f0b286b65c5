#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "core/eventbus/event_bus.h"

// Ties a page to the event bus for its lifetime. A page answers, in one
// place, the events it handles (initEventBus); initState() registers them in
// that order and dispose() removes exactly those handlers, leaving other
// pages' handlers of the same events in place. The destructor disposes, so
// no handler outlives its page. UI thread only.
class BaseState {
public:
    // Event name and handler, in the order of registration.
    using EventMap = std::vector<std::pair<QString, EventBus::Listener>>;

    BaseState() = default;
    BaseState(const BaseState&) = delete;
    BaseState& operator=(const BaseState&) = delete;
    virtual ~BaseState();

    // The page's events; none by default.
    virtual std::optional<EventMap> initEventBus() { return std::nullopt; }

    // The page's start: registers the answer of initEventBus, once.
    void initState();
    // The page's end: removes what initState registered. Later calls do
    // nothing.
    void dispose();

    bool started() const { return _started; }

    // A handler from a callable.
    static EventBus::Listener handler(EventBus::Callback callback) { return EventBus::makeListener(std::move(callback)); }

private:
    std::optional<EventMap> _eventMap;
    bool _started = false;
};
