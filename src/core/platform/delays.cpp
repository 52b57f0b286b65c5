/*
 * Runs one-shot callbacks after a delay, driven by Qt timers or by a clock that is moved by hand.
 * Both sources keep their waits in a map under handles counted up from 1. A wait leaves the map
 * before its action runs, so the action may add or cancel waits freely.
 */
#include "core/platform/delays.h"

#include <QTimer>

namespace {

class QtDelays final : public Delays {
public:
    quint64 after(int ms, QObject* context, std::function<void()> action) override {
        const quint64 handle = _next++;
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        _timers.emplace(handle, timer);
        // Kept beside the guard, because a null guard alone cannot tell a wait made without a
        // context from one whose context was destroyed.
        const bool hasContext = context != nullptr;
        QPointer<QObject> guard(context);
        QObject::connect(timer, &QTimer::timeout, timer, [this, handle, hasContext, guard, action = std::move(action)] {
            finish(handle);
            if (hasContext && !guard) return;
            action();
        });
        timer->start(std::max(ms, 0));
        return handle;
    }

    void cancel(quint64 handle) override { finish(handle); }

private:
    void finish(quint64 handle) {
        auto it = _timers.find(handle);
        if (it == _timers.end()) return;
        // deleteLater and not delete, since finish() also runs inside this timer's own timeout
        // signal.
        if (it->second) it->second->deleteLater();
        _timers.erase(it);
    }

    quint64 _next = 1;
    std::map<quint64, QPointer<QTimer>> _timers;
};

Delays*& installedDelays() {
    static Delays* delays = nullptr;
    return delays;
}

}  // namespace

Delays& Delays::current() {
    if (Delays* installed = installedDelays()) return *installed;
    static QtDelays qtDelays;
    return qtDelays;
}

void Delays::install(Delays* delays) { installedDelays() = delays; }

quint64 FakeDelays::after(int ms, QObject* context, std::function<void()> action) {
    const quint64 handle = _next++;
    _waits.emplace(handle, Wait{_now + std::max(ms, 0), context != nullptr, QPointer<QObject>(context), std::move(action)});
    return handle;
}

void FakeDelays::cancel(quint64 handle) { _waits.erase(handle); }

void FakeDelays::advance(int ms) {
    const qint64 target = _now + std::max(ms, 0);
    for (;;) {
        auto due = _waits.end();
        // The strict comparison keeps the first of equal due times, and the map is in handle
        // order, so ties run in the order they were made.
        for (auto it = _waits.begin(); it != _waits.end(); ++it)
            if (it->second.due <= target && (due == _waits.end() || it->second.due < due->second.due)) due = it;
        if (due == _waits.end()) break;
        Wait wait = std::move(due->second);
        _waits.erase(due);
        // The clock stops at each due time, so waits added by an action count from there. From 0,
        // advance(100) runs a wait due at 30; a 50 ms wait it adds is due at 80 and runs in the
        // same call.
        _now = std::max(_now, wait.due);
        if (wait.hasContext && !wait.context) continue;
        wait.action();
    }
    _now = target;
}
