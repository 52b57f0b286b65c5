/*
 * Connects callbacks to notifiers and keeps the returned ids, since those ids are what dispose
 * needs to disconnect them again.
 */
#include "core/functions/change_notifier_mixin.h"

#include "utils/logger.h"

void ChangeNotifierMixin::initState() {
    if (_initialised) return;
    _initialised = true;
    for (auto& [notifier, callbacks] : changeNotifier()) {
        if (!notifier) continue;
        Bound bound{notifier, {}};
        for (const auto& callback : callbacks) bound.listenerIds.append(notifier->addListener(callback));
        _map.push_back(std::move(bound));
    }
}

void ChangeNotifierMixin::dispose() {
    if (!_initialised) {
        logger::loge(QStringLiteral("ChangeNotifierMixin::dispose before initState"));
        return;
    }
    for (Bound& bound : _map) {
        for (int id : bound.listenerIds) bound.notifier->removeListener(id);
        bound.notifier->dispose();
    }
    // A second dispose finds nothing left to do; the flag stays set, so initState cannot connect
    // again.
    _map.clear();
}
