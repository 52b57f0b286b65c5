/*
 * Sets the page's starting filters and replaces them later. applyFilters raises the refresh
 * counter last, so a load started by the counter finds the new period, books and members in place.
 */
#include "stat/stat_filter_providers.h"

#include "book/book_manager.h"

StatPageProviders::StatPageProviders()
    : statDateFilterProvider(DateFilter::newMonthFilter()),
      statBookFilterProvider(BookManager::instance().currentBook()),
      statRefreshProvider(0) {}

void StatPageProviders::setDate(const DateFilter& filter) {
    statDateFilterProvider.set(filter);
    statCurrencyFilterProvider.set(std::nullopt);
}

void StatPageProviders::applyFilters(const std::optional<DateFilter>& date, const BookFilter* books,
                                     const BookMemberFilter* members) {
    if (date) setDate(*date);
    if (books) statBookFilterProvider.copy(*books);
    if (members) statMemberFilterProvider.copy(members);
    bumpRefresh();
}

bool StatPageProviders::hasActiveFilter() const {
    if (statDateFilterProvider.value().isTimeRange()) return true;
    if (statMemberFilterProvider.hasValue()) return true;
    // Without a current book the choice counts as active, and that test has to come before current
    // is dereferenced for its bookId.
    const std::optional<Book>& current = BookManager::instance().currentBook();
    const BookFilter& books = statBookFilterProvider;
    return books.books.size() != 1 || !current || books.firstId() != current->bookId;
}
