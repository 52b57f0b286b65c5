/*
 * Holds the period, books and members being chosen and hands them to the page's holders. New
 * periods meet in updateFilter, which goes on to the page only in direct mode, while confirmBooks
 * and confirmAll hand over the rest. The constructor copies books and members but no period, so
 * startTimePanel has to run before the panel's period is used. Each hand-over raises the refresh
 * counter last, after the filters it covers.
 */
#include "stat/stat_filter_selection.h"

#include <QSet>

#include "database/book_member_dao.h"

StatFilterSelection::StatFilterSelection(std::shared_ptr<StatPageProviders> page, bool applyDirectly)
    : _page(std::move(page)), _applyDirectly(applyDirectly) {
    selectBookProvider.copy(_page->statBookFilterProvider, false);
    selectMemberFilter.copy(&_page->statMemberFilterProvider, false);
}

bool StatFilterSelection::isDefaultDateFilter(const DateFilter& filter) {
    return filter.isThisMonth() || filter.isLastMonth() || filter.isLastYear() || filter.isThisYear() ||
           filter.isThis2Year();
}

DateFilter StatFilterSelection::chipFilter(TimeChip chip) {
    const DateFilter thisMonth = DateFilter::newMonthFilter();
    switch (chip) {
    case TimeChip::all: return DateFilter();
    case TimeChip::thisMonth: return thisMonth;
    case TimeChip::lastMonth: return DateFilter::newLastMonthFilter();
    // Both year chips count from the year of the current month's filter: when that is 2024,
    // thisYear gives 2024 and lastYear 2023.
    case TimeChip::thisYear: return DateFilter::newYearFilter(thisMonth.year);
    case TimeChip::lastYear: return DateFilter::newYearFilter(thisMonth.year - 1);
    case TimeChip::this2Year: {
        DateFilter range;
        range.convertThis2Year();
        return range;
    }
    }
    return DateFilter();
}

bool StatFilterSelection::chipSelected(TimeChip chip) const {
    const DateFilter& date = filterPanelStateProvider.value();
    switch (chip) {
    case TimeChip::all: return date.isAll();
    case TimeChip::thisMonth: return date.isThisMonth();
    case TimeChip::lastMonth: return date.isLastMonth();
    case TimeChip::thisYear: return date.isThisYear();
    case TimeChip::lastYear: return date.isLastYear();
    case TimeChip::this2Year: return date.isThis2Year();
    }
    return false;
}

void StatFilterSelection::startTimePanel(const DateFilter& start) {
    if (!isDefaultDateFilter(start)) {
        customFilter.emplace();
        customFilter->copy(start);
    }
    DateFilter copy;
    copy.copy(start);
    filterPanelStateProvider.set(copy);
}

void StatFilterSelection::chooseChip(TimeChip chip) {
    // Cleared before the period is set, so a listener told of the new period finds no old custom
    // range.
    customFilter.reset();
    updateFilter(chipFilter(chip));
}

void StatFilterSelection::updateFilter(const DateFilter& filter) {
    filterPanelStateProvider.set(filter);
    if (!_applyDirectly) return;
    _page->setDate(filter);
    _page->bumpRefresh();
}

void StatFilterSelection::checkCustomFilter(const QDateTime& date, bool isStart) {
    if (!customFilter) customFilter.emplace();
    // The ends are worked out on copies and stored together. With a range from 5 to 10 March, a
    // new start of 12 March drops the end and leaves the range open, while a start equal to the
    // end keeps both.
    std::optional<QDateTime> start = customFilter->start;
    std::optional<QDateTime> end = customFilter->end;
    if (isStart) {
        if (end && date > *end) end.reset();
        start = date;
    } else {
        if (start && date < *start) start.reset();
        end = date;
    }
    customFilter->setTimeRangeFilter(start, end);
    // Until the range is complete the panel keeps its former period, and confirmAll would send
    // that one.
    if (!_applyDirectly && customFilter->isTimeRange()) updateFilter(*customFilter);
}

bool StatFilterSelection::showsCustomConfirm() const {
    return _applyDirectly && customFilter && customFilter->start && customFilter->end;
}

void StatFilterSelection::confirmCustom() {
    if (!customFilter || !customFilter->start || !customFilter->end) return;
    DateFilter range;
    range.setTimeRangeFilter(customFilter->start, customFilter->end);
    updateFilter(range);
}

QList<BookMember> StatFilterSelection::loadMemberList(const BookFilter& books) {
    QList<BookMember> result;
    QSet<QString> seen;
    const BookMemberDao dao;
    for (const Book& book : books.books) {
        for (const BookMemberDao::Ptr& member : dao.listByBook(book.bookId)) {
            // Null entries are skipped. A user stored in two chosen books is listed with the
            // record of the earlier book.
            if (!member || seen.contains(member->userId)) continue;
            seen.insert(member->userId);
            result.append(*member);
        }
    }
    return result;
}

void StatFilterSelection::toggleMember(const BookMember& member) {
    selectMemberFilter.toggle(member);
    if (!_applyDirectly) return;
    _page->statMemberFilterProvider.copy(&selectMemberFilter, false);
    _page->bumpRefresh();
}

bool StatFilterSelection::toggleBook(const Book& book) {
    const bool removing = selectBookProvider.contains(book.bookId);
    // Refusing to remove the last book keeps the choice from becoming empty through a toggle.
    if (removing && selectBookProvider.books.size() == 1) return false;
    selectBookProvider.toggle(book);
    // Pruning reads the chosen books, so it has to follow the toggle. Adding a book can't leave a
    // member without one, so only a removal needs it.
    if (removing) _pruneMembers();
    selectionChanged = true;
    return true;
}

void StatFilterSelection::_pruneMembers() {
    if (!selectMemberFilter.hasValue()) return;
    QSet<QString> kept;
    // The members of the remaining books are read again from storage. If the books left have u2
    // and u3, a choice of u1 and u3 shrinks to u3.
    for (const BookMember& member : loadMemberList(selectBookProvider)) kept.insert(member.userId);
    BookMemberFilter pruned;
    for (const BookMember& member : selectMemberFilter.members) {
        if (kept.contains(member.userId)) pruned.members.append(member);
    }
    // The pruned list is a subset of the choice, so equal sizes mean that nobody was dropped.
    if (pruned.members.size() == selectMemberFilter.members.size()) return;
    selectMemberFilter.copy(&pruned);
}

void StatFilterSelection::confirmBooks() {
    _page->statBookFilterProvider.copy(selectBookProvider);
    // The members go along because toggleBook may have pruned them in the working copy only.
    _page->statMemberFilterProvider.copy(&selectMemberFilter, false);
    _page->bumpRefresh();
}

void StatFilterSelection::confirmAll() {
    // The period is passed even when unchanged, so this also clears the page's currency choice
    // through setDate.
    _page->applyFilters(filterPanelStateProvider.value(), &selectBookProvider, &selectMemberFilter);
}
