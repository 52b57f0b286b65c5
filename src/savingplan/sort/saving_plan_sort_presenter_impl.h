#pragma once

#include <QList>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bean/saving_plan.h"

// The order of the saving plans while the user sorts them. Saving sends the
// plan ids in order and, whatever the server answers, stores each plan's
// position as its sort value and tells the home list (the server's list
// replaces the order when it is read again).
class SavingPlanSortPresenterImpl {
public:
    SavingPlanSortPresenterImpl();
    ~SavingPlanSortPresenterImpl();
    SavingPlanSortPresenterImpl(const SavingPlanSortPresenterImpl&) = delete;
    SavingPlanSortPresenterImpl& operator=(const SavingPlanSortPresenterImpl&) = delete;

    // Reads the user's plans in their order.
    void loadList();
    const QList<SavingPlan>& plans() const { return _plans; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }

    // Moves the plan at `from` to `to`; false (nothing changes) for a
    // position outside the list, no move, or while saving.
    bool move(int from, int to);
    // True when the local table took the order (the page then closes),
    // whatever the server answered.
    QCoro::Task<bool> save();

private:
    QList<SavingPlan> _plans;
    bool _changed = false;
    bool _saving = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
