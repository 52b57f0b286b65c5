/*
 * Answers the utilities' dialog requests by putting a dialog widget on an overlay route of the
 * stored window and suspending the coroutine until that route closes. The result lives in a
 * shared_ptr held by both the coroutine and the dialog's callbacks: a callback writes it, and the
 * coroutine reads it after waitClosed. Once the window is gone, both requests finish at once with
 * the value that means nothing was chosen.
 */
#include "ui/base/window_dialog_host.h"

#include <QWidget>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/widget/compat_date_picker.h"
#include "ui/widget/zt_dialog_react.h"
#include "utils/logger.h"

WindowDialogHost::WindowDialogHost(QWidget* window) : _window(window) {}

WindowDialogHost::~WindowDialogHost() {
    // Uninstalls only itself: if another host has been installed since, that one stays in place.
    if (DialogHost::current() == this) DialogHost::install(nullptr);
}

QCoro::Task<DialogOutcome> WindowDialogHost::showConfirmDialog(ConfirmDialogRequest request) {
    if (!_window) co_return DialogOutcome::Dismissed;
    // Dismissed is the starting value, so a route that closes without either button callback
    // running still reports a proper outcome.
    auto outcome = std::make_shared<DialogOutcome>(DialogOutcome::Dismissed);
    ZTDialogReact::Options options;
    options.title = request.title;
    if (!request.message.isEmpty()) options.message = request.message;
    if (auto* view = qobject_cast<QWidget*>(request.messageView.data())) options.messageWidget = view;
    options.withCancel = request.withCancel;
    options.withConfirm = request.withConfirm;
    if (!request.confirmText.isEmpty()) options.confirmText = request.confirmText;
    if (!request.cancelText.isEmpty()) options.cancelText = request.cancelText;
    options.confirmColor = request.themeColor;
    options.onConfirm = [outcome] { *outcome = DialogOutcome::Confirmed; };
    options.onCancel = [outcome] { *outcome = DialogOutcome::Cancelled; };
    OverlayRoute* route = showDialogRoute(_window, new ZTDialogReact(std::move(options)), request.barrierDismissible);
    co_await waitClosed(route);
    co_return *outcome;
}

QCoro::Task<std::optional<QDateTime>> WindowDialogHost::showDatePickerDialog(DatePickerRequest request) {
    if (!_window) co_return std::nullopt;
    auto picked = std::make_shared<std::optional<QDateTime>>();
    const S& s = S::current();
    // An invalid initial date becomes the current time, and empty button texts become the
    // localized defaults.
    auto* dialog = new DatePickerDialog(request.initialDate.isValid() ? request.initialDate : QDateTime::currentDateTime(),
                                        request.cancelText.isEmpty() ? s.common_cancel() : request.cancelText,
                                        request.confirmText.isEmpty() ? s.common_confirm() : request.confirmText,
                                        [picked](const QDateTime& date) { *picked = date; });
    OverlayRoute* route = showPanelRoute(_window, dialog, request.barrierDismissible, [](const QSize& area, QWidget* panel) {
        return static_cast<DatePickerDialog*>(panel)->placeIn(area);
    });
    co_await waitClosed(route);
    co_return *picked;
}
