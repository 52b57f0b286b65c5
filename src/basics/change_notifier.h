#pragma once

#include <QList>
#include <functional>

// Something that tells its listeners that it changed. Listeners are kept by
// the id addListener gives; after dispose it calls nobody.
class ChangeNotifier {
public:
    using Listener = std::function<void()>;

    virtual ~ChangeNotifier() = default;

    int addListener(Listener listener);
    void removeListener(int id);
    // Calls every listener, in the order they were added.
    void notifyListeners();
    void dispose();

    bool isDisposed() const { return _disposed; }
    bool hasListeners() const { return !_listeners.isEmpty(); }

private:
    struct Entry {
        int id;
        Listener listener;
    };
    QList<Entry> _listeners;
    int _nextId = 1;
    bool _disposed = false;
};
