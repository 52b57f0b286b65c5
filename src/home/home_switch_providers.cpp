/*
 * Keeps the home page's feature switches and the selected navigation entry, each in one
 * process-wide provider. The switches share one class and differ only in the function that reads
 * the stored setting. Views read through value() and are told through set().
 */
#include "home/home_switch_providers.h"

#include "core/config/user_api_configs.h"
#include "home/home_data_provider.h"
#include "home/home_time_provider.h"
#include "utils/login_session.h"

bool HomeSwitchProvider::value() {
    const QString userId = LoginSession::current().loginUserId();
    // The kept value needs all three conditions: if the last listener leaves or another user logs
    // in, the next read goes back to the stored switch.
    if (_value && hasListeners() && _userId == userId) return *_value;
    _value = _stored();
    _userId = userId;
    return *_value;
}

void HomeSwitchProvider::set(bool on) {
    // Changes only the value held here; the stored switch isn't written.
    _value = on;
    _userId = LoginSession::current().loginUserId();
    notifyListeners();
}

HomeSwitchProvider& assetSwitchProvider() {
    static HomeSwitchProvider provider([] { return UserApiConfigs::isAssetOpen(); });
    return provider;
}

HomeSwitchProvider& baoxiaoSwitchProvider() {
    static HomeSwitchProvider provider([] { return UserApiConfigs::isBaoXiaoOpen(); });
    return provider;
}

HomeSwitchProvider& balanceSheetSwitchProvider() {
    static HomeSwitchProvider provider([] { return UserApiConfigs::isAssetRecordOpened(); });
    return provider;
}

HomeSwitchProvider& billTagSwitchProvider() {
    static HomeSwitchProvider provider([] { return UserApiConfigs::isTagEnabled(); });
    return provider;
}

void LeftSideIndexProvider::set(const QString& key) {
    // Selecting the same entry again must not make the views rebuild.
    if (key == _value) return;
    _value = key;
    notifyListeners();
}

LeftSideIndexProvider& leftSideIndexProvider() {
    static LeftSideIndexProvider provider;
    return provider;
}

void resetHomeProvidersForTests() {
    assetSwitchProvider().resetForTests();
    baoxiaoSwitchProvider().resetForTests();
    balanceSheetSwitchProvider().resetForTests();
    billTagSwitchProvider().resetForTests();
    leftSideIndexProvider().resetForTests();
    homeTimeProvider().resetForTests();
    homeDataProvider().resetForTests();
}
