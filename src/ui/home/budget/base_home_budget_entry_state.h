#pragma once

#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

#include "bean/budget_set_v2.h"
#include "core/eventbus/base_state.h"

// The common part of the home budget entries (phone card and desktop
// entry): loads the current book's budgets of the home period into the
// shared budget provider after the first frame and again on every change of
// the reload counter, the home period or the module switch, and shows what
// the provider holds: nothing (no space) for none, else the subclass's
// content. A book switch reads the module switch of the new book.
class BaseHomeBudgetEntryState : public QWidget, public BaseState {
    Q_OBJECT
public:
    ~BaseHomeBudgetEntryState() override;

    // One load (not serialised: the newest load's result is shown).
    void _loadData();
    // The set shown now; null while nothing shows.
    const BudgetSetV2* shownSet() const { return _set.get(); }
    // Shows the provider's value again: hidden (no space) for none.
    void build();

    std::optional<EventMap> initEventBus() override;

protected:
    explicit BaseHomeBudgetEntryState(QWidget* parent);

    // Fills the entry for the set.
    virtual void buildContent(const BudgetSetV2& set) = 0;

private:
    std::shared_ptr<const BudgetSetV2> _set;
    int _refreshListener = 0;
    int _timeListener = 0;
    int _enableListener = 0;
    int _dataListener = 0;
};
