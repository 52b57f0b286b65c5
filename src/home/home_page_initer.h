#pragma once

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

struct ConfigKitData;

// The start tasks of the home page that need no window: the change-log
// mark of this build, the client configuration refresh (client/init) and
// which offer of the configuration kit to show.
namespace home_page_initer {

// Preference keys.
inline const QString kShowUpgradeLogPrefix = QStringLiteral("show_upgrade_log_");
inline const QString kRefreshWidgetWhenLaunch = QStringLiteral("refresh_widget_when_launch_v2");
inline const QString kTimeRefreshClientConfigs = QStringLiteral("time_refresh_client_configs");
inline const QString kAppHasInstalled = QStringLiteral("app_has_installed");
inline const QString kClientConfigVersion = QStringLiteral("client_config_version");
// At most one client/init every four hours per user.
inline constexpr qint64 kClientConfigLifetimeMs = 14'400'000;

// True (and the mark stored) when this build's change log has not been shown
// yet; the caller shows it.
bool takeChangeLogTurn();
// Marks a logged-in start once; nothing else depends on it.
void markLaunchWhileLoggedIn();

// client/init at most every four hours for the logged-in user (or the
// device while logged out). The reply is applied only when the logged-in
// user is still the one it was asked for: a reply that arrives after a
// logout or a change of account is dropped.
QCoro::Task<> refresh_client_configs(bool notify);

// What a start shows of a configuration-kit result.
enum class ConfigKitOffer { Nothing, Notice, Upgrade, IgnoredUpgrade };
// A notice always wins; an upgrade waits while this start showed the change
// log, and is not shown for a version the user declined.
ConfigKitOffer chooseConfigKitOffer(const ConfigKitData* data, bool changeLogJustShown);

}  // namespace home_page_initer
