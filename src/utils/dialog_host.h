#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

// What a confirm dialog shows. The view layer draws it.
struct ConfirmDialogRequest {
    QString title;
    QString message;
    QPointer<QObject> messageView;  // shown instead of the message when set
    QString confirmText;
    QString cancelText;
    std::optional<QColor> themeColor;  // none: the theme's secondary colour
    bool withCancel = true;
    bool withConfirm = true;
    bool barrierDismissible = true;  // a tap outside closes the dialog
};

// How a dialog was closed.
enum class DialogOutcome { Confirmed, Cancelled, Dismissed };

// What the one-date dialog starts with.
struct DatePickerRequest {
    QDateTime initialDate;
    QString cancelText;
    QString confirmText;
    bool barrierDismissible = true;
};

// Shows the modal dialogs of the utilities. The window installs the
// widget implementation; without one no dialog is shown.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    // Completes when the dialog has closed, with how it closed.
    virtual QCoro::Task<DialogOutcome> showConfirmDialog(ConfirmDialogRequest request) = 0;
    // Completes when the dialog has closed: the picked date when the user
    // confirmed, none otherwise.
    virtual QCoro::Task<std::optional<QDateTime>> showDatePickerDialog(DatePickerRequest request) = 0;

    // The installed host, or nullptr.
    static DialogHost* current();
    // Not owned; nullptr removes the host.
    static void install(DialogHost* host);
};
