/*
 * Writes user settings through one function, _save, which checks the value, updates what depends
 * on the key and stores it by its JSON kind; the readers turn a stored value of the wrong type
 * into a default or none. Four settings are also held in static members, filled on first read and
 * replaced by _save, so a write that goes round _save leaves them stale. CurrencyHelper is reset
 * whenever the base currency or the multi-currency switch is stored. Two small provider objects
 * pass some of these settings on to code that knows only the provider interfaces.
 */
#include "core/config/user_api_configs.h"

#include "account/account_manager.h"
#include "bean/base_currency_provider.h"
#include "bean/json_utils.h"
#include "core/kv/kv.h"
#include "currency/currency_helper.h"
#include "utils/logger.h"
#include "utils/money_display_settings.h"

namespace {

const QString kPrefix = QStringLiteral("confu_");
const QString kBaseCur = QStringLiteral("basecur");
const QString kMoneyColor = QStringLiteral("moneycolor");
const QString kThousands = QStringLiteral("thousands");
const QString kMultiCurrency = QStringLiteral("mcurrency");
const QString kWeekStart = QStringLiteral("weekstart");
const QString kWeek = QStringLiteral("week");
const QString kDefaultBaseCurrency = QStringLiteral("CNY");

// The two-argument arg() fills both places in one pass, so a "%2" inside the key is not replaced
// by the reason.
void refuse(const QString& key, const char* why) {
    logger::loge(QStringLiteral("User config \"%1\" is not stored: %2").arg(key, QLatin1String(why)));
}

class ConfigBaseCurrency final : public BaseCurrencyProvider {
public:
    QString baseCurrency() const override { return UserApiConfigs::getBaseCurrency(); }
    QString baseCurrencySign() const override { return CurrencyHelper::getBaseCurrencySign(); }
};

class ConfigMoneyDisplay final : public MoneyDisplaySettings {
public:
    bool isThousandsEnabled() const override { return UserApiConfigs::isThousandsEnabled(); }
    QString commonCurrencySign() const override { return CurrencyHelper::getCommonCurrencySign(); }
};

// Installed by address, so they need static storage. They hold no values and ask on each call, so
// a changed setting shows without installing them again.
const ConfigBaseCurrency kBaseCurrencySource;
const ConfigMoneyDisplay kMoneyDisplaySource;

}  // namespace

std::optional<QString> UserApiConfigs::_baseCurrency;
// -1 marks a switch that is not read yet; otherwise 1 is on, and another number from the server,
// such as 2, reads as off.
int UserApiConfigs::_COLOR_FLAG = -1;
int UserApiConfigs::_Thousands_FLAG = -1;
int UserApiConfigs::_mCurrencyOpened = -1;

QString UserApiConfigs::_getRealKey(const QString& key) { return kPrefix + key; }

bool UserApiConfigs::saveConfigs(const Json& map) {
    if (map.is_null()) return true;
    if (!map.is_object()) {
        logger::loge(QStringLiteral("User configs are not stored: not a map"));
        return false;
    }
    bool all = true;
    // Order matters for the two week keys, because storing "weekstart" removes "week": week 7
    // followed by weekstart "mon" ends with Monday (1), while the reverse order leaves week 7 in
    // charge and gives Sunday.
    for (const auto& [key, value] : map.items()) {
        if (!_save(QString::fromStdString(key), value)) all = false;
    }
    return all;
}

void UserApiConfigs::updateUserSwitch(const QString& key, int value) { _save(key, Json(value)); }

void UserApiConfigs::updateBaseCurrency(const QString& code) {
    // With nothing cached yet the code is stored even if the store already holds the same one; the
    // comparison does not read the store.
    if (_baseCurrency && *_baseCurrency == code) return;
    _save(kBaseCur, json_utils::fromQString(code));
}

void UserApiConfigs::updateExpandSubList(bool value) { _save(QStringLiteral("expandsublist"), Json(value)); }

bool UserApiConfigs::_save(const QString& key, const Json& value) {
    // Effects of the key, each checked before anything is stored.
    if (key == kMoneyColor || key == kThousands || key == kMultiCurrency) {
        // Null fails this test too, so these three keys, unlike the others, cannot be cleared by
        // sending null.
        if (!json_utils::isInteger(value)) {
            refuse(key, "the value must be an integer");
            return false;
        }
        const int flag = int(value.get<qint64>());
        if (key == kMoneyColor) _COLOR_FLAG = flag;
        else if (key == kThousands) _Thousands_FLAG = flag;
        else _mCurrencyOpened = flag;
    } else if (key == kBaseCur) {
        if (!value.is_null() && !value.is_string()) {
            refuse(key, "the value must be a currency code");
            return false;
        }
    } else if (key == kWeekStart) {
        // getWeekStart() asks the older "week" first, so leaving it in place would hide the new
        // "weekstart".
        KV::removeUser(_getRealKey(kWeek));
    }

    const QString realKey = _getRealKey(key);
    bool stored = true;
    if (value.is_null()) {
        KV::removeUser(realKey);
    } else if (value.is_object()) {
        KV::saveUserString(realKey, QString::fromStdString(value.dump()));
    } else if (json_utils::isInteger(value)) {
        KV::saveUserInt(realKey, value.get<qint64>());
    } else if (value.is_string()) {
        KV::saveUserString(realKey, QString::fromStdString(value.get<std::string>()));
    } else if (value.is_boolean()) {
        // A leftover of the older device-scope layout would win over this.
        if (KV::containsKey(key)) KV::removeSys(key);
        KV::saveUserBool(realKey, value.get<bool>());
    } else {
        refuse(key, "values of this kind are not kept");
        stored = false;
    }

    if (key == kBaseCur) {
        // Null empties the cache, so the next getBaseCurrency() reads the store again and falls
        // back to "CNY".
        _baseCurrency = value.is_null() ? std::nullopt : std::optional<QString>(QString::fromStdString(value.get<std::string>()));
        CurrencyHelper::resetBaseCurrency();
    } else if (key == kMultiCurrency) {
        CurrencyHelper::resetBaseCurrency();
    }
    return stored;
}

std::optional<QString> UserApiConfigs::getString(const QString& key, const std::optional<QString>& def) {
    try {
        return KV::getUserString(_getRealKey(key), def);
    } catch (const KVTypeError& e) {
        logger::loge(QString::fromUtf8(e.what()));
        return def;
    }
}

bool UserApiConfigs::getBool(const QString& key, bool def) {
    try {
        // An absent value falls through to the user scope; a present one other than 1, such as 0,
        // answers off even when def is true.
        if (const std::optional<qint64> legacy = KV::getSysInt(key)) {
            KV::removeSys(key);
            return *legacy == 1;
        }
    } catch (const KVTypeError&) {
        // Not a switch of the older layout: some other value by that name.
    }
    try {
        return KV::getUserBool(_getRealKey(key), def);
    } catch (const KVTypeError& e) {
        logger::loge(QString::fromUtf8(e.what()));
        return def;
    }
}

std::optional<qint64> UserApiConfigs::getInt() {
    try {
        return KV::getUserInt(_getRealKey(kWeek));
    } catch (const KVTypeError& e) {
        logger::loge(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QString UserApiConfigs::getBaseCurrency() {
    // An empty code does not count as cached and is read again on each call.
    if (!_baseCurrency || _baseCurrency->isEmpty()) _baseCurrency = getString(kBaseCur, kDefaultBaseCurrency);
    return _baseCurrency.value_or(QString());
}

int UserApiConfigs::getWeekStart() {
    if (const std::optional<qint64> week = getInt()) {
        // A "week" that is present decides alone: 3 gives Monday without a look at "weekstart".
        if (*week == 6 || *week == 7) return int(*week);
        return 1;
    }
    const QString start = getString(kWeekStart, QStringLiteral("mon")).value_or(QString());
    if (start == QLatin1String("sun")) return 7;
    if (start == QLatin1String("sat")) return 6;
    return 1;
}

bool UserApiConfigs::isThousandsEnabled() {
    if (_Thousands_FLAG < 0) _Thousands_FLAG = getBool(kThousands, false) ? 1 : 0;
    return _Thousands_FLAG == 1;
}

bool UserApiConfigs::getMoneyColorFlag() {
    if (_COLOR_FLAG == -1) _COLOR_FLAG = getBool(kMoneyColor, true) ? 1 : 0;
    return _COLOR_FLAG == 1;
}

bool UserApiConfigs::isMultiCurrencyOpen() {
    if (_mCurrencyOpened == -1) _mCurrencyOpened = getBool(kMultiCurrency, false) ? 1 : 0;
    return _mCurrencyOpened == 1;
}

bool UserApiConfigs::isGracePeriodEnabled() { return getBool(QStringLiteral("graceperiod"), true); }
bool UserApiConfigs::isAssetRecordOpened() { return getBool(QStringLiteral("assetrecord"), false); }
bool UserApiConfigs::isTagEnabled() { return getBool(QStringLiteral("tagon")); }
bool UserApiConfigs::isBillTimeOpen() { return getBool(QStringLiteral("billtimeon")); }
bool UserApiConfigs::isAssetOpen() { return getBool(QStringLiteral("asseton2"), true); }
bool UserApiConfigs::isBillImageOpen() { return getBool(QStringLiteral("billimageon"), true); }
bool UserApiConfigs::isBillFlagOpen() { return getBool(QStringLiteral("billflag"), true); }
bool UserApiConfigs::isExpandSubList() { return getBool(QStringLiteral("expandsublist"), true); }
bool UserApiConfigs::isBaoXiaoOpen() { return getBool(QStringLiteral("baoxiaoon")); }

bool UserApiConfigs::isCouponOpen() {
    // A user record without a registration time counts as an early one.
    const std::optional<User>& user = AccountManager::instance().user();
    // Only the default depends on the registration time: 1655135999 gives on, 1655136000 gives
    // off, and a stored "couponon" wins over both.
    const bool def = !user || !user->time || *user->time < kCouponDefaultOffSince;
    return getBool(QStringLiteral("couponon"), def);
}

// Stored values stay; only the copies go. Without this the next user would get the former user's
// switches, since a cached value is returned without asking the store.
void UserApiConfigs::resetUserCaches() {
    _COLOR_FLAG = -1;
    _Thousands_FLAG = -1;
    _baseCurrency.reset();
    _mCurrencyOpened = -1;
    // The common sign was taken from the same switches.
    CurrencyHelper::resetBaseCurrency();
}

void UserApiConfigs::installProviders() {
    BaseCurrencyProvider::install(&kBaseCurrencySource);
    MoneyDisplaySettings::install(&kMoneyDisplaySource);
}

void UserApiConfigs::resetForTests() {
    resetUserCaches();
    // Compared by address, so a provider that a test installed itself stays in place.
    if (&BaseCurrencyProvider::current() == &kBaseCurrencySource) BaseCurrencyProvider::install(nullptr);
    if (&MoneyDisplaySettings::current() == &kMoneyDisplaySource) MoneyDisplaySettings::install(nullptr);
}
