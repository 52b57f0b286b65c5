#pragma once

#include <QList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "basics/change_notifier.h"

// Ties change notifiers to the lifetime of a page state: the state names its
// notifiers and the callbacks to run on their changes; initState connects
// them, dispose disconnects them and disposes the notifiers it owns.
class ChangeNotifierMixin {
public:
    using Callbacks = QList<std::function<void()>>;
    using NotifierMap = std::vector<std::pair<std::shared_ptr<ChangeNotifier>, Callbacks>>;

    virtual ~ChangeNotifierMixin() = default;

    // Supplied by the state: each notifier with its callbacks.
    virtual NotifierMap changeNotifier() = 0;

    // Reads the map (once) and adds the callbacks as listeners.
    void initState();
    // Removes the callbacks and disposes every notifier of the map.
    void dispose();

private:
    struct Bound {
        std::shared_ptr<ChangeNotifier> notifier;
        QList<int> listenerIds;
    };
    std::vector<Bound> _map;
    bool _initialised = false;
};
