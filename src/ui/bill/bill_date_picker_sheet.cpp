/*
 * Fills the picker's options from the arguments and hands them to DatePickerWidget; an empty
 * `first` or `last` goes on as empty, and the quick items are shown with or without a time.
 */
#include "ui/bill/bill_date_picker_sheet.h"

#include "ui/widget/date_picker_widget.h"

void showBillDatePicker(QWidget* context, const QDateTime& initial, bool withTime,
                        std::function<void(const QDateTime&)> onConfirm, std::optional<QDateTime> first,
                        std::optional<QDateTime> last) {
    DatePickerOptions options;
    options.value = initial;
    options.withTime = withTime;
    options.showQuickItems = true;  // today, yesterday, the day before
    options.minDate = std::move(first);
    options.maxDate = std::move(last);
    DatePickerWidget::show(context, std::move(options), std::move(onConfirm));
}
