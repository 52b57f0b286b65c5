#pragma once

#include <concepts>
#include <functional>
#include <utility>
#include <vector>

// A change notifier holding one value. Setting a value that equals the old
// one notifies nobody (values without an equality always notify). Listeners
// are called in the order they were added; removeListener takes the id that
// addListener gave.
template <typename T>
class VNotifier {
public:
    using Listener = std::function<void()>;

    VNotifier() = default;
    explicit VNotifier(T initial) : _value(std::move(initial)) {}
    VNotifier(const VNotifier&) = delete;
    VNotifier& operator=(const VNotifier&) = delete;

    const T& value() const { return _value; }
    void setValue(T value) { update(std::move(value)); }

    // Unless forceNotify, nothing happens for an equal value; otherwise the
    // value is stored and, with notify, the listeners are told.
    void update(T value, bool forceNotify = false, bool notify = true) {
        if (!forceNotify && equalsCurrent(value)) return;
        _value = std::move(value);
        if (notify) notifyListeners();
    }

    int addListener(Listener listener) {
        _listeners.emplace_back(++_lastId, std::move(listener));
        return _lastId;
    }
    void removeListener(int id) {
        std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void notifyListeners() {
        // A copy, so a listener may add or remove listeners.
        const auto listeners = _listeners;
        for (const auto& entry : listeners) entry.second();
    }

private:
    bool equalsCurrent(const T& value) const {
        if constexpr (std::equality_comparable<T>) return value == _value;
        else return false;
    }

    T _value{};
    std::vector<std::pair<int, Listener>> _listeners;
    int _lastId = 0;
};
