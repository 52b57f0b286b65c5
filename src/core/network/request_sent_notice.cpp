/*
 * Announces once, through the event loop, that a request has gone, and lets coroutines wait for
 * that.
 */
#include "core/network/request_sent_notice.h"

#include <qcoro/qcorosignal.h>

void RequestSentNotice::markDone() {
    if (_done) return;
    _done = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _signalled = true;
            Q_EMIT done();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> RequestSentNotice::waitFor(std::shared_ptr<RequestSentNotice> notice) {
    // Tests _signalled and not _done, since between the two the signal is still to come.
    if (!notice || notice->_signalled) co_return;
    co_await qCoro(notice.get(), &RequestSentNotice::done);
}
