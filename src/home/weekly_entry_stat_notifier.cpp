/*
 * Holds the weekly entry's shared parameters; each change replaces one field, keeps the other and
 * then notifies the listeners.
 */
#include "home/weekly_entry_stat_notifier.h"

void WeeklyEntryStatNotifier::setType(int type) {
    _state = WeeklyEntryParam{type, _state.refreshCount};
    notifyListeners();
}

void WeeklyEntryStatNotifier::refresh() {
    _state = WeeklyEntryParam{_state.type, _state.refreshCount + 1};
    notifyListeners();
}

WeeklyEntryStatNotifier& weeklyEntryParamProvider() {
    static WeeklyEntryStatNotifier notifier;
    return notifier;
}
