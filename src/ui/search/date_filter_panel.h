#pragma once

#include <QHash>
#include <functional>

#include "bean/filter/date_filter.h"
#include "search/date_filter_choice.h"
#include "ui/search/base_filter_panel.h"

class FilterDatePeriodButton;

// The date panel's inputs: the owner's period and where a chosen period
// goes.
struct DateFilterPanel : BaseFilterPanel {
    std::function<void(const DateFilter&)> callback;
    DateFilter dateFilter;
};

// The date panel: "Bill Time" with the fixed periods and the year and month
// pickers, then "Custom Date" with the first and last day and, once both
// are set, Confirm. Its working period is its own until it hands it over.
class DateFilterState : public BaseFilterPanelState {
    Q_OBJECT
public:
    using Chip = DateFilterChoice::Chip;

    explicit DateFilterState(DateFilterPanel panel, QWidget* parent = nullptr);

    const DateFilterChoice& choice() const { return _choice; }
    FilterDatePeriodButton* chip(Chip chip) const { return _chips.value(int(chip)); }
    FilterDatePeriodButton* confirmChip() const { return _confirm; }
    // A tap on a chip, as the chip itself runs it.
    void tapChip(Chip chip);
    // The picks of the pickers the chips open.
    void onYearOrMonthPicked(const DateFilter& picked);
    void onDayPicked(bool isStart, const QDate& day);
    void _callback();
    // Shows the panel's choice again.
    void refresh();

protected:
    QWidget* buildContent() override;

private:
    void _chooseYear();
    void _chooseMonth();
    void _chooseDay(bool isStart);

    DateFilterPanel _input;
    DateFilterChoice _choice;
    QHash<int, FilterDatePeriodButton*> _chips;
    FilterDatePeriodButton* _confirm = nullptr;
};
