#pragma once

#include <optional>

#include "basics/change_notifier.h"
#include "bean/filter/book_filter.h"
#include "bean/filter/book_member_filter.h"
#include "bean/filter/currency_filter.h"
#include "bean/filter/date_filter.h"

// A value that tells its listeners when it is set.
template <typename T>
class StatValueHolder : public ChangeNotifier {
public:
    explicit StatValueHolder(T value = T()) : _value(std::move(value)) {}
    const T& value() const { return _value; }
    void set(T value) {
        _value = std::move(value);
        notifyListeners();
    }

private:
    T _value;
};

// The state of one opening of the statistics page: the period, the books,
// the members, the currency and the refresh counter. The page makes a
// fresh set each time it opens, so every opening starts from the defaults:
// the current month, the current book, no member, every currency, 0.
// Filter controls replace the period as a whole; a new period clears the
// currency choice; every control that applies a change adds 1 to the
// counter, and each change of the counter makes the page load again.
class StatPageProviders {
public:
    StatPageProviders();

    void setDate(const DateFilter& filter);
    void setCurrency(const std::optional<CurrencyFilter>& filter) { statCurrencyFilterProvider.set(filter); }
    void bumpRefresh() { statRefreshProvider.set(statRefreshProvider.value() + 1); }

    // Applies filters chosen together (the narrow layout's filter page):
    // each given one replaces its holder, then the counter goes up.
    void applyFilters(const std::optional<DateFilter>& date, const BookFilter* books, const BookMemberFilter* members);

    // True while a filter beyond the defaults is in force: a day range, a
    // book choice other than exactly the current book, or a member.
    bool hasActiveFilter() const;

    StatValueHolder<DateFilter> statDateFilterProvider;
    BookFilter statBookFilterProvider;
    BookMemberFilter statMemberFilterProvider;
    StatValueHolder<std::optional<CurrencyFilter>> statCurrencyFilterProvider;
    StatValueHolder<int> statRefreshProvider;
};
