#include "utils/platform_utils.h"

#include "generated/l10n/s.h"
#include "utils/dialog_host.h"
#include "utils/logger.h"

namespace platform_utils {

QCoro::Task<> showDialogReact(DialogReactOptions options) {
    DialogHost* host = DialogHost::current();
    if (!host) {
        logger::logd(QStringLiteral("showDialogReact: no dialog host for ") + options.title);
        co_return;
    }
    ConfirmDialogRequest request;
    request.title = options.title.isEmpty() ? S::current().common_tips() : options.title;
    request.message = options.message;
    request.messageView = options.messageWidget;
    request.confirmText = options.confirmText.isEmpty() ? S::current().common_confirm() : options.confirmText;
    request.cancelText = S::current().common_cancel();
    request.themeColor = options.themeColor;
    request.withCancel = options.withCancel;
    request.withConfirm = true;
    request.barrierDismissible = options.barrierDismissible;

    const DialogOutcome outcome = co_await host->showConfirmDialog(std::move(request));
    if (outcome == DialogOutcome::Confirmed && options.confirmCallback) options.confirmCallback();
    else if (outcome == DialogOutcome::Cancelled && options.cancelCallback) options.cancelCallback();
}

}  // namespace platform_utils
