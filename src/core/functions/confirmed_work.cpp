/*
 * Counts running works through a guard's constructor and destructor, so the count also falls when
 * a work throws.
 */
#include "core/functions/confirmed_work.h"

namespace {

int& runningWorks() {
    static int count = 0;
    return count;
}

std::function<void()>& idleListener() {
    static std::function<void()> listener;
    return listener;
}

}  // namespace

int ConfirmedWork::running() { return runningWorks(); }

ConfirmedWork::Running::Running() { ++runningWorks(); }

void ConfirmedWork::setIdleListener(std::function<void()> listener) { idleListener() = std::move(listener); }

ConfirmedWork::Running::~Running() {
    // The count drops first, so the listener already sees running() as 0.
    if (--runningWorks() == 0 && idleListener()) idleListener()();
}
