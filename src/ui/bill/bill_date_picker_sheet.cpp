#include "ui/bill/bill_date_picker_sheet.h"

#include <QPointer>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/compat_date_picker.h"

void showBillDatePicker(QWidget* context, const QDateTime& initial, bool withTime,
                        std::function<void(const QDateTime&)> onConfirm) {
    // The wheel picker chooses the day; the time of day of `initial` stays
    // (the time wheels come with the shared date picker).
    static_cast<void>(withTime);
    const S& s = S::current();
    auto* dialog = new DatePickerDialog(initial, s.common_cancel(), s.common_confirm(), std::move(onConfirm));
    showPanelRoute(context, dialog, true, [](const QSize& area, QWidget* panel) {
        return static_cast<DatePickerDialog*>(panel)->placeIn(area);
    });
}
