#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace platform_utils {

// What the confirm dialog shows and what its buttons do.
struct DialogReactOptions {
    QString title{};  // empty: the catalog's "Tips"
    QString message{};
    bool barrierDismissible = true;
    std::function<void()> cancelCallback{};
    std::function<void()> confirmCallback{};
    QString confirmText{};  // empty: the catalog's "Confirm"
    QPointer<QObject> messageWidget{};  // shown instead of the message when set
    std::optional<QColor> themeColor{};  // none: the theme's secondary colour
    bool withCancel = true;
};

// Shows the modal confirm dialog (cancel text "Cancel"). A button closes the
// dialog first and then calls its callback. Completes when the dialog has
// closed, however it closed; at once when no dialog host is installed.
QCoro::Task<> showDialogReact(DialogReactOptions options);

}  // namespace platform_utils
