#pragma once

#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

// Tells when a posted request has left: its form body written out to the
// server, or the request ended without that (a failure, a time-out).
//
// Qt's client reads a POST's body on the thread that posted it, through
// that thread's event loop: a request made just before long work on the
// thread goes out only once the work is done. A caller that wants the
// server to answer while it works waits for this first.
class RequestSentNotice final : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return _done; }

    // Marks the request gone (once); done() follows from the event loop, so
    // no waiter is resumed inside the client's own signal handling.
    void markDone();

    // Resumes once the request has left (at once when it already has).
    static QCoro::Task<> waitFor(std::shared_ptr<RequestSentNotice> notice);

Q_SIGNALS:
    void done();

private:
    bool _done = false;
    bool _signalled = false;
};
