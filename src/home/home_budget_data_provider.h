#pragma once

#include <memory>
#include <optional>

#include "basics/change_notifier.h"
#include "bean/budget_set_v2.h"

// Whether the budget module shows on the home page. Its first value is the
// current book's stored switch (off while logged out); the hide action, the
// settings switch and a book switch change it.
class HomeBudgetEnableProvider final : public ChangeNotifier {
public:
    bool value();
    // Tells the listeners when the value changes.
    void set(bool enabled);
    // The stored switch of the current book.
    void reload();
    void resetForTests() { _value.reset(); }

private:
    std::optional<bool> _value;
};

HomeBudgetEnableProvider& homeBudgetEnableProvider();

// The budget set the home budget entry loaded for the home period (none
// before a load, while the module is off, and once no view shows it). The
// desktop compare chart and category table read it; only the entry's loads
// set it. Loads are numbered: a load publishes only while it is the newest,
// so an older answer arriving late never replaces a newer one.
class HomeBudgetDataProvider final : public ChangeNotifier {
public:
    const std::shared_ptr<const BudgetSetV2>& value() const { return _value; }
    // Starts a load and gives its number.
    int beginLoad() { return ++_loads; }
    bool isNewest(int load) const { return load == _loads; }
    // Publishes the load's result when the load is the newest; true then.
    bool setFromLoad(int load, std::shared_ptr<const BudgetSetV2> set);
    // Publishes a value and tells the listeners.
    void set(std::shared_ptr<const BudgetSetV2> set);
    // Back to none when no view listens any more.
    void dropWhenUnwatched();
    void resetForTests();

private:
    std::shared_ptr<const BudgetSetV2> _value;
    int _loads = 0;
};

HomeBudgetDataProvider& homeBudgetDataProvider();
