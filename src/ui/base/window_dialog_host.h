#pragma once

#include <QPointer>

#include "utils/dialog_host.h"

class QWidget;

// Shows the utilities' dialogs as routes of a window's navigator.
class WindowDialogHost : public DialogHost {
public:
    explicit WindowDialogHost(QWidget* window);
    ~WindowDialogHost() override;

    QCoro::Task<DialogOutcome> showConfirmDialog(ConfirmDialogRequest request) override;
    // The wheel date picker with "Cancel" and "Confirm": the date only when
    // confirmed.
    QCoro::Task<std::optional<QDateTime>> showDatePickerDialog(DatePickerRequest request) override;

private:
    QPointer<QWidget> _window;
};
