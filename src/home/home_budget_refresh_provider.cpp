/*
 * Keeps one process-wide counter and changes it before telling the listeners, so they read the new
 * value.
 */
#include "home/home_budget_refresh_provider.h"

#include "utils/clock.h"

HomeBudgetRefreshProvider::HomeBudgetRefreshProvider() : _value(zelto::clock::nowMs()) {}

void HomeBudgetRefreshProvider::increment() {
    ++_value;
    notifyListeners();
}

HomeBudgetRefreshProvider& homeBudgetRefreshProvider() {
    static HomeBudgetRefreshProvider provider;
    return provider;
}
