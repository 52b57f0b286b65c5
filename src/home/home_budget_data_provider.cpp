/*
 * Holds two shared values for the home page, the budget switch and the loaded budget set, and
 * tells listeners when they are set. A loader takes a number from beginLoad and returns it with
 * its result to setFromLoad, which ignores the result once a newer number exists.
 */
#include "home/home_budget_data_provider.h"

#include "book/book_manager.h"
#include "home/budget_helper.h"

bool HomeBudgetEnableProvider::value() {
    if (!_value) _value = budget_helper::enableBudgetEntry(BookManager::instance().getCurrentBookId());
    return *_value;
}

void HomeBudgetEnableProvider::set(bool enabled) {
    // Before the first read _value is empty and equals neither true nor false, so the first set
    // notifies in either case.
    if (_value == enabled) return;
    _value = enabled;
    notifyListeners();
}

void HomeBudgetEnableProvider::reload() { set(budget_helper::enableBudgetEntry(BookManager::instance().getCurrentBookId())); }

HomeBudgetEnableProvider& homeBudgetEnableProvider() {
    static HomeBudgetEnableProvider provider;
    return provider;
}

bool HomeBudgetDataProvider::setFromLoad(int load, std::shared_ptr<const BudgetSetV2> set) {
    if (!isNewest(load)) return false;
    this->set(std::move(set));
    return true;
}

void HomeBudgetDataProvider::set(std::shared_ptr<const BudgetSetV2> set) {
    _value = std::move(set);
    notifyListeners();
}

void HomeBudgetDataProvider::dropWhenUnwatched() {
    if (hasListeners() || !_value) return;
    _value.reset();
    ++_loads;  // a load still running no longer publishes
}

void HomeBudgetDataProvider::resetForTests() {
    _value.reset();
    ++_loads;
}

HomeBudgetDataProvider& homeBudgetDataProvider() {
    static HomeBudgetDataProvider provider;
    return provider;
}
