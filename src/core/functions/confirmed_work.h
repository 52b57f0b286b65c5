#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

// The data half of an action a person confirmed: the server call, the local
// writes and the events that tell the rest of the program. It is not the
// page's: the page may be closed or left while the request runs, and the
// device must still end where the server is.
//
// ConfirmedWork::start runs such a work to its end. The work is a coroutine
// that receives by value everything it needs (never a page, a presenter or a
// reference into them), usually a static function next to the presenter or
// an operation of a service; its frame lives until it ends, whether anyone
// still awaits it or not. The presenter awaits the returned task, and after
// the wait touches its own state only when it still exists:
//
//     const std::weak_ptr<bool> alive = _alive;
//     const Result result = co_await ConfirmedWork::start(deleteBookWork(userId, bookId));
//     if (alive.expired()) co_return result;   // the page is gone: nothing to show
//     _loading = false;
//
// A lambda is no work: its captures live in the lambda object, which is gone
// once the call returns.
class ConfirmedWork {
public:
    template <typename T>
    static QCoro::Task<T> start(QCoro::Task<T> work) {
        const Running running;
        if constexpr (std::is_void_v<T>) {
            co_await std::move(work);
        } else {
            co_return co_await std::move(work);
        }
    }

    // Works started and not yet ended (the program's end and the tests wait
    // for none to be left).
    static int running();
    // Called each time the last running work ends; empty for none.
    static void setIdleListener(std::function<void()> listener);

private:
    class Running {
    public:
        Running();
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    };
};
