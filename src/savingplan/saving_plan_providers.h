#pragma once

#include <QString>

#include "basics/change_notifier.h"

// A reload counter of the saving-plan pages: starts at 0; a page that
// changed plans raises it by one, and the pages watching it reload from the
// local tables.
class SavingPlanCounter final : public ChangeNotifier {
public:
    int value() const { return _value; }
    // Adds 1 and tells the listeners.
    void increment();

private:
    int _value = 0;
};

// The home list's counter.
SavingPlanCounter& refreshSavingHomeProvider();
// One counter per plan id: the detail page reloads the plan (detail) or its
// deposits after a deposit (deposit).
SavingPlanCounter& refreshSavingDetailProvider(const QString& planId);
SavingPlanCounter& savingDepositProvider(const QString& planId);

namespace saving_plan_providers {
// Forgets every counter and its listeners.
void resetForTests();
}  // namespace saving_plan_providers
