/*
 * Keeps a list of shared handles per event name and calls them directly on the poster's stack.
 * Handles are compared by pointer, so what makeListener returns is both the callable and the key
 * for its later removal. Dispatch walks a copy but consults the live table before each call, which
 * lets listeners add, remove or post again while they run.
 */
#include "core/eventbus/event_bus.h"

#include <algorithm>

#include "core/eventbus/event_names.h"
#include "utils/logger.h"

namespace {

QString describe(const EventBus::Listener& listener) {
    if (!listener) return QStringLiteral("null");
    return QStringLiteral("listener@0x%1").arg(reinterpret_cast<quintptr>(listener.get()), 0, 16);
}

qsizetype countOf(const std::vector<EventBus::Listener>& list, const EventBus::Listener& listener) {
    return std::count(list.begin(), list.end(), listener);
}

}  // namespace

EventBus::Listener EventBus::makeListener(Callback callback) {
    // Calling an empty std::function would throw, so it becomes a null handle, which addListener
    // ignores but removeListener takes as a request to drop the whole name.
    if (!callback) return nullptr;
    return std::make_shared<const Callback>(std::move(callback));
}

EventBus& EventBus::instance() {
    static EventBus bus;
    return bus;
}

void EventBus::resetForTests() { instance()._listeners.clear(); }

void EventBus::addListener(const QString& name, const Listener& callback) {
    if (!callback) return;
    auto& entry = _listeners[name];
    // A new name and one whose listeners were dropped at once both arrive here without a vector.
    if (!entry) entry.emplace();
    entry->push_back(callback);
    logger::logd(QStringLiteral("------添加广播事件 %1  %2").arg(name).arg(entry->size()));
}

void EventBus::removeListener(const QString& name, const Listener& callback) {
    const auto it = _listeners.find(name);
    if (it == _listeners.end() || !it.value()) return;
    logger::logd(QStringLiteral("------移除广播事件 %1  %2").arg(name, describe(callback)));
    if (!callback) {
        it.value().reset();
        return;
    }
    auto& list = *it.value();
    const auto found = std::find(list.begin(), list.end(), callback);
    if (found != list.end()) list.erase(found);
}

bool EventBus::sendEvent(const QString& name, const QVariant& argument) {
    const auto it = _listeners.constFind(name);
    if (it == _listeners.constEnd() || !it.value()) return false;
    // Walk a copy taken before the first call: listeners added meanwhile wait
    // for the next post. Before each call, check that the listener is still
    // registered (as often as it occurs in the copy so far), so a removal
    // during the dispatch neither shifts nor skips the remaining listeners.
    const std::vector<Listener> snapshot = *it.value();
    const auto n = snapshot.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Listener& listener = snapshot[i];
        // Looked up again at each step because the previous listener may have changed the hash,
        // which can invalidate an earlier iterator.
        const auto current = _listeners.constFind(name);
        if (current == _listeners.constEnd() || !current.value()) break;
        // For a copy A, B, A the third step has seen = 2; if B removed one A, the live count is 1
        // and the step is passed over.
        const qsizetype seen = std::count(snapshot.begin(), snapshot.begin() + static_cast<std::ptrdiff_t>(i) + 1, listener);
        if (countOf(*current.value(), listener) < seen) continue;
        logger::logd(QStringLiteral("------广播通知事件 %1  %2").arg(name).arg(n));
        (*listener)(argument);
    }
    return true;
}

bool EventBus::sendEventWithData(const QVariant& argument) {
    return sendEvent(EventNames::assetTrendRefresh, argument);
}

EventBus& eventBus() { return EventBus::instance(); }
