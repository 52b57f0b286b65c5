#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until the condition holds or the time is up, and says
// whether it holds. The default bound only ends a failing test: a loaded
// machine may take seconds to answer.
template <typename Condition>
bool runEventsUntil(Condition condition, int timeoutMs = 30000) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}
