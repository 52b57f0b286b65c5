/*
 * Runs the home page's start tasks on top of the stored preferences. The client refresh checks its
 * time mark, asks the server with the user and configuration version it holds, and passes an
 * accepted reply to applyClientInit, which spreads it over the configuration and account stores.
 * The change-log turn and the choice of offer are separate steps, linked only by the flag the
 * caller passes on.
 */
#include "home/home_page_initer.h"

#include "account/account_manager.h"
#include "bean/user.h"
#include "configkit/configkit_data.h"
#include "core/config/api_configs.h"
#include "core/config/user_api_configs.h"
#include "core/kv/expire_records.h"
#include "core/kv/kv.h"
#include "core/network/api/client_api.h"
#include "utils/logger.h"
#include "utils/package_utils.h"

#include <nlohmann/json.hpp>

namespace home_page_initer {

bool takeChangeLogTurn() {
    // The build number is part of the key, so each new build starts without a mark and gets one
    // turn. The mark is stored before the caller shows anything.
    const QString key = kShowUpgradeLogPrefix + PackageUtils::getPackageInfoCompat().buildNumber;
    if (KV::getSysBool(key, false)) return false;
    KV::saveSysBool(key, true);
    return true;
}

void markLaunchWhileLoggedIn() {
    if (!AccountManager::instance().isLogin()) return;
    // Reading first avoids writing the same value again on every start.
    if (!KV::getSysBool(kRefreshWidgetWhenLaunch, false)) KV::saveSysBool(kRefreshWidgetWhenLaunch, true);
}

namespace {

// Each section is optional, and a missing one leaves its store as it was. A throw from any step
// skips the time mark at the end, so the next refresh asks the server again.
void applyClientInit(const nlohmann::ordered_json& data, bool notify) {
    if (!data.is_object()) return;
    if (auto it = data.find("configs"); it != data.end() && it->is_object()) {
        // A map without a version number is a broken reply: nothing of it
        // is kept and the time mark stays unwritten.
        const auto version = it->find("version");
        if (version == it->end() || !version->is_number()) throw std::runtime_error("configs without a version");
        KV::saveSysInt(kClientConfigVersion, version->get<qint64>());
        ApiConfigs::saveConfigs(*it);
    }
    if (auto it = data.find("userinfo"); it != data.end() && !it->is_null()) {
        if (std::optional<User> user = User::fromJson(*it)) AccountManager::instance().updateInfo(user, notify);
    }
    if (auto it = data.find("userconfigs"); it != data.end() && !it->is_null()) UserApiConfigs::saveConfigs(*it);
    functions::recordExpire(kTimeRefreshClientConfigs);
}

}  // namespace

QCoro::Task<> refresh_client_configs(bool notify) {
    if (!functions::isExpired(kTimeRefreshClientConfigs, kClientConfigLifetimeMs)) {
        logger::logd(QStringLiteral("client/init: the client configuration is fresh, not asked again"));
        co_return;
    }
    const bool installed = KV::getSysBool(kAppHasInstalled, false);
    const qint64 version = KV::getSysInt(kClientConfigVersion, -1).value_or(-1);
    // Kept as a copy from before the wait, to be compared with the user logged in when the reply
    // arrives.
    const QString userId = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await ClientAPI().init(userId, version, !installed);
    if (!installed) KV::saveSysBool(kAppHasInstalled, true);
    if (!result.isSuccess() || !result.json) co_return;
    // Without this check, one account's user info and switches could be written into another
    // account's session.
    if (AccountManager::instance().getLoginUserId() != userId) {
        logger::logd(QStringLiteral("client/init: the account changed while asking, the reply is dropped"));
        co_return;
    }
    try {
        // A malformed reply makes the JSON library or the version check throw; it is logged here
        // and doesn't reach the caller.
        applyClientInit(*result.json, notify);
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("client/init: the reply could not be read: ") + QString::fromUtf8(e.what()));
    }
}

ConfigKitOffer chooseConfigKitOffer(const ConfigKitData* data, bool changeLogJustShown) {
    if (!data) return ConfigKitOffer::Nothing;
    // Tested before the change-log flag, so a notice is offered even on a start that showed the
    // change log.
    if (data->notice) return ConfigKitOffer::Notice;
    if (!data->version || changeLogJustShown) return ConfigKitOffer::Nothing;
    if (data->version->isIgnored()) return ConfigKitOffer::IgnoredUpgrade;
    return ConfigKitOffer::Upgrade;
}

}  // namespace home_page_initer
