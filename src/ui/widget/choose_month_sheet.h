#pragma once

#include <functional>
#include <optional>

class DateFilter;
class OverlayRoute;
class QWidget;

// Opens the month dialog (a dialog at every window width) on the filter; a
// choice closes it and then goes to the callback. Dismissing reports
// nothing. maxYear: none for ten years after the current one.
OverlayRoute* showMonthPicker(QWidget* context, const DateFilter& filter, std::function<void(const DateFilter&)> callback,
                              std::optional<int> maxYear = std::nullopt, bool showRangeConfig = false);
