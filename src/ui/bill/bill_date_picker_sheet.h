#pragma once

#include <QDateTime>
#include <functional>
#include <optional>

class QWidget;

// The date picker sheet of the bill entry form: the picker set to
// `initial`; Confirm hands the chosen date and time to `onConfirm` and
// closes, Cancel closes. This is the one place that decides which picker
// the form shows.
// The range defaults to the picker's own; `first` and `last` narrow it.
void showBillDatePicker(QWidget* context, const QDateTime& initial, bool withTime,
                        std::function<void(const QDateTime&)> onConfirm,
                        std::optional<QDateTime> first = std::nullopt, std::optional<QDateTime> last = std::nullopt);
