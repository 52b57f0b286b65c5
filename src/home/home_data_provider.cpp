/*
 * Holds the home's current bill list and its source in one process-wide provider. Reading before
 * the first set creates an empty month list without telling the listeners.
 */
#include "home/home_data_provider.h"

const HomePageDataList& HomeDataProvider::value() { return *shared(); }

std::shared_ptr<const HomePageDataList> HomeDataProvider::shared() {
    if (!_value) _value = std::make_shared<const HomePageDataList>(DateFilter::newMonthFilter());
    return _value;
}

void HomeDataProvider::set(std::shared_ptr<const HomePageDataList> list, std::optional<HomeDataSource> source) {
    // Both fields change before the notification, so no listener sees a list paired with the
    // previous source.
    _value = std::move(list);
    _source = std::move(source);
    notifyListeners();
}

void HomeDataProvider::resetForTests() {
    _value.reset();
    _source.reset();
}

HomeDataProvider& homeDataProvider() {
    static HomeDataProvider provider;
    return provider;
}
