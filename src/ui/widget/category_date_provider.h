#pragma once

#include "basics/change_notifier.h"
#include "bean/filter/date_filter.h"

// The period of the single-category statistics page, shared by the page
// and the month slider in its header: the current year's year filter at
// first. Listeners hear of every change.
class CategoryDateProvider : public ChangeNotifier {
public:
    static CategoryDateProvider& instance();
    // Back to the current year's filter, listeners kept.
    static void resetForTests();

    const DateFilter& state() const { return _state; }
    // Sets the period and tells the listeners, unless it is unchanged.
    void setState(const DateFilter& filter);

private:
    CategoryDateProvider();
    DateFilter _state;
};
