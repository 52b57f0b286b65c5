#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until the condition holds or the time is up, and says
// whether it holds.
template <typename Condition>
bool runEventsUntil(Condition condition, int timeoutMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}
