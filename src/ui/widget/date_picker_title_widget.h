#pragma once

#include <QWidget>
#include <functional>

#include "bean/filter/date_filter.h"

class SwitchButton;

// The "Monthly" / "Annual" switch of list titles: turns the filter into a
// month filter or a year filter and reports it. It keeps no state: the
// owner rebuilds it with the new filter.
class DatePickerTitleWidget : public QWidget {
    Q_OBJECT
public:
    DatePickerTitleWidget(const DateFilter& dateFilter, std::function<void(const DateFilter&)> onChanged,
                          QWidget* parent = nullptr);

    // The filter a segment (0 monthly, 1 annual) gives: of the filter's own
    // year, or of the current year when it has none.
    static DateFilter filterForSegment(const DateFilter& filter, int segment);
    SwitchButton* segments() const { return _segments; }

private:
    DateFilter _filter;
    std::function<void(const DateFilter&)> _onChanged;
    SwitchButton* _segments;
};
