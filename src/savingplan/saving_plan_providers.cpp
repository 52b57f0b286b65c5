/*
 * Keeps the reload counters for the whole process, so that pages which do not know each other meet
 * at the same counter by asking for the same plan id.
 */
#include "savingplan/saving_plan_providers.h"

#include <QHash>
#include <memory>

namespace {

struct SavingPlanCounters {
    std::unique_ptr<SavingPlanCounter> home = std::make_unique<SavingPlanCounter>();
    // Callers hold plain references, and the pointers keep each counter at its address when the
    // hash grows.
    QHash<QString, std::shared_ptr<SavingPlanCounter>> detail;
    QHash<QString, std::shared_ptr<SavingPlanCounter>> deposit;
};

SavingPlanCounters& savingPlanCounters() {
    static SavingPlanCounters counters;
    return counters;
}

SavingPlanCounter& savingPlanCounterOf(QHash<QString, std::shared_ptr<SavingPlanCounter>>& family,
                                       const QString& planId) {
    // An unknown id gets an empty slot here, filled on the next line, so a lookup always yields a
    // counter.
    std::shared_ptr<SavingPlanCounter>& slot = family[planId];
    if (!slot) slot = std::make_shared<SavingPlanCounter>();
    return *slot;
}

}  // namespace

void SavingPlanCounter::increment() {
    ++_value;
    notifyListeners();
}

SavingPlanCounter& refreshSavingHomeProvider() { return *savingPlanCounters().home; }

SavingPlanCounter& refreshSavingDetailProvider(const QString& planId) {
    return savingPlanCounterOf(savingPlanCounters().detail, planId);
}

SavingPlanCounter& savingDepositProvider(const QString& planId) {
    return savingPlanCounterOf(savingPlanCounters().deposit, planId);
}

// References obtained earlier must not be used afterwards, as their counters are destroyed.
void saving_plan_providers::resetForTests() {
    SavingPlanCounters& counters = savingPlanCounters();
    counters.home = std::make_unique<SavingPlanCounter>();
    counters.detail.clear();
    counters.deposit.clear();
}
