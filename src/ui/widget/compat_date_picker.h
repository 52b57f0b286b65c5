#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/widget/custom_date_picker.h"
#include "ui/widget/picker_wheel.h"

// The wheel date picker callers place: the custom date picker, taking
// drags from the mouse as well as the wheel and keys on every platform.
class CompatDatePicker : public CustomDatePicker {
    Q_OBJECT
public:
    using CustomDatePicker::CustomDatePicker;
};

// The one-date dialog's panel: the picker on the option background with
// corners of 12, and a row of "Cancel" and "Confirm".
class DatePickerDialog : public QWidget {
    Q_OBJECT
public:
    DatePickerDialog(const QDateTime& initial, const QString& cancelText, const QString& confirmText,
                     std::function<void(const QDateTime&)> onConfirm, QWidget* parent = nullptr);

    CompatDatePicker* picker() const { return _picker; }
    QWidget* cancelButton() const { return _cancel; }
    QWidget* confirmButton() const { return _confirm; }
    QRect placeIn(const QSize& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    CompatDatePicker* _picker;
    QWidget* _cancel;
    QWidget* _confirm;
    QDateTime _picked;
};
