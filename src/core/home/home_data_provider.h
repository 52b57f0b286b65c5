#pragma once

#include <memory>

#include "basics/change_notifier.h"
#include "bean/billlist/home_page_data_list.h"

// The desktop home's bills of the home period, grouped by day (by month for
// a year). The desktop bill list, the calendar cards and the dashboards read
// it; only the home's data loader sets it, each time to a new list. The
// first value is the current calendar month with no bills.
class HomeDataProvider final : public ChangeNotifier {
public:
    const HomePageDataList& value();
    // Publishes a new list and tells the listeners.
    void set(std::shared_ptr<const HomePageDataList> list);
    std::shared_ptr<const HomePageDataList> shared();

    void resetForTests();

private:
    std::shared_ptr<const HomePageDataList> _value;
};

HomeDataProvider& homeDataProvider();
