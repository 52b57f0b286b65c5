#pragma once

#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

#include "bean/book.h"
#include "bean/book_member.h"
#include "stat/stat_filter_providers.h"

// The working choice of the statistics filter list: the period of its time
// panel, the books and the members being chosen. It starts from copies of
// the page's selections. With `applyDirectly` (the side panel) the time
// chips and the member toggles reach the page at once, the custom range on
// its Confirm and the books on the book list's Confirm; without it (the
// filter page of narrow windows) nothing reaches the page before
// `confirmAll`.
//
// A book taken out of the choice takes out the chosen members that belong
// to none of the books still chosen, so no filter keeps members that no
// chosen book has.
class StatFilterSelection {
public:
    // The preset periods of the time panel, in the order shown.
    enum class TimeChip { all, thisMonth, lastMonth, thisYear, lastYear, this2Year };
    static constexpr int kTimeChipCount = 6;

    StatFilterSelection(std::shared_ptr<StatPageProviders> page, bool applyDirectly);

    bool applyDirectly() const { return _applyDirectly; }
    StatPageProviders& page() const { return *_page; }

    // --- the time panel ---------------------------------------------------
    // True for the current month, last month, last year, the current year
    // and last and this year together.
    static bool isDefaultDateFilter(const DateFilter& filter);
    static DateFilter chipFilter(TimeChip chip);
    bool chipSelected(TimeChip chip) const;
    // The panel's first value: a period that is no preset also fills the
    // custom range.
    void startTimePanel(const DateFilter& start);
    // A tap on a preset: clears the custom range and applies the preset.
    void chooseChip(TimeChip chip);
    // Sets the panel's period; in the side panel the page's too.
    void updateFilter(const DateFilter& filter);
    // A date picked for the start or the end of the custom range. An end
    // crossed by the new start (or a start crossed by the new end) is
    // cleared; on the filter page a complete range becomes the period.
    void checkCustomFilter(const QDateTime& date, bool isStart);
    // The side panel's Confirm of the custom range: shown only for a
    // complete range.
    bool showsCustomConfirm() const;
    void confirmCustom();

    StatValueHolder<DateFilter> filterPanelStateProvider;
    std::optional<DateFilter> customFilter;

    // --- the members ----------------------------------------------------
    // The stored members of the chosen books, in book order, each user once
    // (the first seen). Empty without books.
    static QList<BookMember> loadMemberList(const BookFilter& books);
    void toggleMember(const BookMember& member);

    BookMemberFilter selectMemberFilter;

    // --- the books --------------------------------------------------------
    // Toggles the book; false, with nothing changed, for the only chosen
    // book.
    bool toggleBook(const Book& book);
    bool showsBookConfirm() const { return _applyDirectly && selectionChanged; }
    void confirmBooks();

    BookFilter selectBookProvider;
    bool selectionChanged = false;

    // --- the filter page ------------------------------------------------
    // Applies the period, the books and the members to the page at once.
    void confirmAll();

private:
    void _pruneMembers();

    std::shared_ptr<StatPageProviders> _page;
    bool _applyDirectly;
};
