#pragma once

#include "ui/widget/custom_time_picker.h"

// The wheel time picker callers place: the custom time picker, taking drags
// from the mouse as well as the wheel and keys on every platform.
class CompatTimePicker : public CustomTimePicker {
    Q_OBJECT
public:
    using CustomTimePicker::CustomTimePicker;
};
