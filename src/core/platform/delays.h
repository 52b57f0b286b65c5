#pragma once

#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <coroutine>
#include <functional>
#include <map>

// One-shot waits on the UI thread (a toast's time on screen, a start-up
// pause). Code asks the installed source, so tests drive time by hand.
class Delays {
public:
    virtual ~Delays() = default;

    // Runs `action` once, `ms` milliseconds from now, unless `context` (when
    // given) is destroyed first or the wait is cancelled. Answers a handle
    // for cancel(), never 0.
    virtual quint64 after(int ms, QObject* context, std::function<void()> action) = 0;
    // Forgets a wait that has not run yet; an unknown handle is ignored.
    virtual void cancel(quint64 handle) = 0;

    // The installed source, else the Qt timers.
    static Delays& current();
    // Not owned; nullptr restores the Qt timers.
    static void install(Delays* delays);

    // `co_await Delays::sleep(250)` inside a coroutine.
    struct Sleep {
        int ms;
        bool await_ready() const noexcept { return ms < 0; }
        void await_suspend(std::coroutine_handle<> handle) const {
            current().after(ms, nullptr, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };
    static Sleep sleep(int ms) { return Sleep{ms}; }
};

// Time that moves only when the test says so.
class FakeDelays : public Delays {
public:
    quint64 after(int ms, QObject* context, std::function<void()> action) override;
    void cancel(quint64 handle) override;

    // Moves the fake time on, running every wait that falls due, in the order
    // of their due times (then of their making).
    void advance(int ms);
    // Waits not yet run nor cancelled.
    int pending() const { return static_cast<int>(_waits.size()); }
    qint64 now() const { return _now; }

private:
    struct Wait {
        qint64 due;
        bool hasContext;
        QPointer<QObject> context;
        std::function<void()> action;
    };
    qint64 _now = 0;
    quint64 _next = 1;
    std::map<quint64, Wait> _waits;
};
