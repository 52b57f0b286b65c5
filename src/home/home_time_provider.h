#pragma once

#include "basics/change_notifier.h"
#include "bean/filter/date_filter.h"

// The home period: the month, year or all time whose bills the home page
// shows. It lives for the process; its first value comes from checkMonth()
// at the first read. Setting it always tells the listeners, even when the
// new period equals the old one, so a book switch that keeps the month
// still reloads every view of the home.
class HomeTimeProvider final : public ChangeNotifier {
public:
    const DateFilter& value();
    void set(const DateFilter& filter);

    // Back to the first read: the next value() asks checkMonth() again.
    void resetForTests();

private:
    std::optional<DateFilter> _value;
};

HomeTimeProvider& homeTimeProvider();

// The home period for the current book at the current local time: the book
// month that has begun (custom month start days), the year for books kept
// by year, all time for "all", else the calendar month.
DateFilter checkMonth();

// Sets the home period to checkMonth(); after a book switch or a change of
// the book's range setting.
void resetMonth(HomeTimeProvider& provider);
