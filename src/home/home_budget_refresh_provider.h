#pragma once

#include <QtGlobal>

#include "basics/change_notifier.h"

// The home budget entry's reload counter: any change makes the entry load
// its budget again. Starts at the current time in milliseconds.
class HomeBudgetRefreshProvider final : public ChangeNotifier {
public:
    HomeBudgetRefreshProvider();
    qint64 value() const { return _value; }
    // Adds 1 and tells the listeners.
    void increment();

private:
    qint64 _value;
};

HomeBudgetRefreshProvider& homeBudgetRefreshProvider();
