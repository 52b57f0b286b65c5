#include "core/eventbus/base_state.h"

BaseState::~BaseState() { dispose(); }

void BaseState::initState() {
    if (_started) return;
    _started = true;
    _eventMap = initEventBus();
    if (!_eventMap) return;
    for (const auto& [name, listener] : *_eventMap) eventBus().addListener(name, listener);
}

void BaseState::dispose() {
    if (!_eventMap) return;
    const EventMap map = std::move(*_eventMap);
    _eventMap.reset();
    for (const auto& [name, listener] : map) {
        // Without a handler the bus would drop every listener of the name.
        if (listener) eventBus().removeListener(name, listener);
    }
}
