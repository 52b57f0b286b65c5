#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "basics/change_notifier.h"
#include "core/eventbus/event_bus.h"

// Ties a widget to the shared home state for its lifetime.
namespace home_watch {

// Runs `onChange` on each change of the notifier until `owner` is destroyed.
inline void watch(QObject* owner, ChangeNotifier& notifier, std::function<void()> onChange) {
    QPointer<QObject> guard(owner);
    const int id = notifier.addListener([guard, onChange = std::move(onChange)] {
        if (guard) onChange();
    });
    QObject::connect(owner, &QObject::destroyed, [&notifier, id] { notifier.removeListener(id); });
}

// Runs `onEvent` for each event of the name until `owner` is destroyed.
inline void listen(QObject* owner, const QString& name, EventBus::Callback onEvent) {
    QPointer<QObject> guard(owner);
    EventBus::Listener listener = EventBus::makeListener([guard, onEvent = std::move(onEvent)](const QVariant& arg) {
        if (guard) onEvent(arg);
    });
    eventBus().addListener(name, listener);
    QObject::connect(owner, &QObject::destroyed, [name, listener] { eventBus().removeListener(name, listener); });
}

}  // namespace home_watch
