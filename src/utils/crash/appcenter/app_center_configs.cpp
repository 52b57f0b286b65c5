/*
 * Holds one process-wide settings object and derives the log address from it on each call, so an
 * override counts from the next call on.
 */
#include "utils/crash/appcenter/app_center_configs.h"

namespace {

AppCenterConfigs& appCenterConfigsHeld() {
    static AppCenterConfigs configs;
    return configs;
}

}  // namespace

const AppCenterConfigs& AppCenterConfigs::current() { return appCenterConfigsHeld(); }

void AppCenterConfigs::override(const AppCenterConfigs& configs) { appCenterConfigsHeld() = configs; }

void AppCenterConfigs::reset() { appCenterConfigsHeld() = AppCenterConfigs(); }

QString AppCenterConfigs::getApiToken() { return current().apiToken; }

QString AppCenterConfigs::logEndpoint() {
    QString host = current().serviceHost;
    // A host set without its closing slash gives the same endpoint as one with it.
    if (!host.endsWith(QLatin1Char('/'))) host += QLatin1Char('/');
    return host + QStringLiteral("logs?Api-Version=1.0.0");
}
