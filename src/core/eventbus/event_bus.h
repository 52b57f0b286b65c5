#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application's one broadcast channel. A sender posts an event by name
// with an optional argument; every listener registered under that name runs
// at once, inside the sender's call, in the order of registration. Nothing is
// queued or stored. UI thread only.
//
// A listener is identified by its handle: remove it with the very handle that
// was added (a listener made anew from the same lambda is a different one).
class EventBus {
public:
    // The event's argument: an invalid QVariant when the sender gives none.
    using Callback = std::function<void(const QVariant& argument)>;
    using Listener = std::shared_ptr<const Callback>;

    // Wraps a callable as a listener handle.
    static Listener makeListener(Callback callback);

    // The single instance.
    static EventBus& instance();
    // Drops every registration, so a test starts from an empty bus.
    static void resetForTests();

    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Appends the listener to the name's list; a null listener changes nothing.
    // The same listener may be added more than once.
    void addListener(const QString& name, const Listener& callback);
    // Removes the first occurrence of the listener, or every listener of the
    // name when none is given.
    void removeListener(const QString& name, const Listener& callback = nullptr);
    // Runs the name's listeners with the argument. False when nothing is
    // registered under the name, otherwise true once every listener ran.
    // A listener added during the dispatch is not called by it; a listener
    // removed during the dispatch before its turn is not called, and no
    // listener that stays registered is skipped. An exception thrown by a
    // listener ends the dispatch and reaches the sender.
    bool sendEvent(const QString& name, const QVariant& argument = QVariant());
    // Posts "asset_trend.refresh" with the argument.
    bool sendEventWithData(const QVariant& argument);

private:
    EventBus() = default;

    // An entry without a value is a name whose listeners were all dropped at
    // once; it behaves as if the name had never been registered.
    QHash<QString, std::optional<std::vector<Listener>>> _listeners;
};

// The global access to the bus.
EventBus& eventBus();
