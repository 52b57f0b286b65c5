/*
 * Holds one date filter for the whole process and notifies listeners when setState replaces it
 * with a different one.
 */
#include "ui/widget/category_date_provider.h"

#include "utils/clock.h"

namespace {

DateFilter categoryDateThisYear() {
    return DateFilter::newYearFilter(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year());
}

}  // namespace

CategoryDateProvider::CategoryDateProvider() : _state(categoryDateThisYear()) {}

CategoryDateProvider& CategoryDateProvider::instance() {
    static CategoryDateProvider provider;
    return provider;
}

void CategoryDateProvider::resetForTests() { instance()._state = categoryDateThisYear(); }

void CategoryDateProvider::setState(const DateFilter& filter) {
    // An equal filter stops here, so a listener that sets the state it just received does not
    // loop.
    if (filter == _state) return;
    _state = filter;
    notifyListeners();
}
