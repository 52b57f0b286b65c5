/*
 * Keeps callbacks under rising ids and calls them in the order they were added, until dispose()
 * silences it for good.
 */
#include "basics/change_notifier.h"

int ChangeNotifier::addListener(Listener listener) {
    // The answer 0 means nothing was registered; real ids start at 1.
    if (_disposed || !listener) return 0;
    const int id = _nextId++;
    _listeners.append({id, std::move(listener)});
    return id;
}

void ChangeNotifier::removeListener(int id) {
    _listeners.removeIf([id](const Entry& e) { return e.id == id; });
}

void ChangeNotifier::notifyListeners() {
    if (_disposed) return;
    // A listener may remove listeners: call a copy.
    const QList<Entry> listeners = _listeners;
    for (const Entry& e : listeners) e.listener();
}

void ChangeNotifier::dispose() {
    _listeners.clear();
    _disposed = true;
}
