#pragma once

#include <QDateTime>
#include <functional>

class QWidget;

// The date picker sheet of the bill entry form: the picker set to
// `initial`; Confirm hands the chosen date and time to `onConfirm` and
// closes, Cancel closes. This is the one place that decides which picker
// the form shows.
void showBillDatePicker(QWidget* context, const QDateTime& initial, bool withTime,
                        std::function<void(const QDateTime&)> onConfirm);
