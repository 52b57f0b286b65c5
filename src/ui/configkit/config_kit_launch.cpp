/*
 * Pulls the remote configuration in a coroutine and opens at most one dialog, with a notice taking
 * precedence over an upgrade.
 */
#include "ui/configkit/config_kit_launch.h"

#include <QPointer>
#include <QWidget>

#include "configkit/config_kit.h"
#include "ui/configkit/config_kit_notice_dialog.h"
#include "ui/configkit/upgrade_version_dialog.h"
#include "utils/crash/catcher.h"

QCoro::Task<> pullAndShowConfigKit(QWidget* window) {
    QPointer<QWidget> guard(window);
    const std::optional<ConfigKitData> data = co_await ConfigKit().pull();
    // The window may be destroyed during the pull, so it is checked again before it becomes a
    // dialog's parent context.
    if (!guard || !data) co_return;
    if (data->notice) {
        ConfigKitNoticeDialog::show(guard, *data->notice);
    } else if (data->version && !data->version->isIgnored()) {
        UpgradeVersionDialog::show(guard, *data->version);
    }
}

void startConfigKit(QWidget* window) { Catcher::guard(pullAndShowConfigKit(window)); }
