#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "basics/change_notifier.h"
#include "bean/billlist/home_page_data_list.h"

// What a published list was read with: the user, the book and the time
// range of the query (first and last second).
struct HomeDataSource {
    QString userId;
    qint64 bookId = -1;
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const HomeDataSource&) const = default;
};

// The desktop home's bills of the home period, grouped by day (by month for
// a year). The desktop bill list, the calendar cards and the dashboards read
// it; only the home's data loader sets it, each time to a new list. The
// first value is the current calendar month with no bills.
class HomeDataProvider final : public ChangeNotifier {
public:
    const HomePageDataList& value();
    // Publishes a new list and tells the listeners. `source` says what the
    // list was read from the database with; none for a list made otherwise.
    void set(std::shared_ptr<const HomePageDataList> list, std::optional<HomeDataSource> source = std::nullopt);
    std::shared_ptr<const HomePageDataList> shared();
    const std::optional<HomeDataSource>& source() const { return _source; }

    void resetForTests();

private:
    std::shared_ptr<const HomePageDataList> _value;
    std::optional<HomeDataSource> _source;
};

HomeDataProvider& homeDataProvider();
