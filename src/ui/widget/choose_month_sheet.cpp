/*
 * Opens a year and month picker as a dialog sheet and links its choice to closing that sheet and
 * calling back.
 */
#include "ui/widget/choose_month_sheet.h"

#include <QPointer>
#include <memory>

#include "bean/filter/date_filter.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/zt_year_month_picker.h"
#include "utils/clock.h"

OverlayRoute* showMonthPicker(QWidget* context, const DateFilter& filter, std::function<void(const DateFilter&)> callback,
                              std::optional<int> maxYear, bool showRangeConfig) {
    // With a current year of 2024 and no maxYear, the last year is 2034.
    const int lastYear = maxYear.value_or(QDateTime::fromMSecsSinceEpoch(zelto::clock::nowMs()).date().year() + 10);
    auto shared = std::make_shared<std::function<void(const DateFilter&)>>(std::move(callback));
    return openSheet(
        context,
        [filter, shared, lastYear, showRangeConfig](QWidget*) -> QWidget* {
            // The picker's callback is passed to its constructor, before there is a pointer to the
            // picker; the holder is filled right after, and the callback reads it at the time of
            // the choice.
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto* picker = new ZTYearMonthPicker(
                showRangeConfig, filter,
                [holder, shared](const DateFilter& chosen) {
                    // Close first, then hand over the choice.
                    if (*holder) OverlayRoute::closeRouteOf(*holder);
                    if (*shared) (*shared)(chosen);
                },
                1990, lastYear);
            *holder = picker;
            return picker;
        },
        SheetOptions{.showAsDialog = true});
}
