#pragma once

#include "basics/change_notifier.h"

// The parameters of the home page's weekly entry: the statistics type and a
// refresh counter; every change makes the entry load its statistics again.
struct WeeklyEntryParam {
    int type = 0;
    int refreshCount = 0;
};

class WeeklyEntryStatNotifier final : public ChangeNotifier {
public:
    const WeeklyEntryParam& state() const { return _state; }
    void setType(int type);
    // The same type with the refresh counter plus 1.
    void refresh();

private:
    WeeklyEntryParam _state;
};

// The notifier of the weekly entry's parameters.
WeeklyEntryStatNotifier& weeklyEntryParamProvider();
