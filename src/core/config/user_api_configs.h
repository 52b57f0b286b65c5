#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The switches and settings the server keeps for each user (base currency,
// week start, feature switches), kept locally in the user scope of the
// preference store under "confu_" + key. The settings pages change them here
// and report each change to the server themselves.
//
// A few values are cached for the process: the base currency and the
// thousands, money-colour and multi-currency switches. Every store of their
// key updates the cache at once; the logout resets them. UI thread only.
class UserApiConfigs {
public:
    using Json = nlohmann::ordered_json;

    // Stores every entry of a user configuration object in order. An entry
    // whose value its key cannot hold is refused with a logged error and the
    // others are still stored; false when any entry was refused. Null or an
    // empty object stores nothing.
    static bool saveConfigs(const Json& map);
    // Stores one switch (1 on, 0 off); does not talk to the server.
    static void updateUserSwitch(const QString& key, int value);
    // Changes the base currency when the code differs from the cached one.
    static void updateBaseCurrency(const QString& code);
    static void updateExpandSubList(bool value);

    // A stored text, or the default when there is none or the stored value
    // is not a text.
    static std::optional<QString> getString(const QString& key, const std::optional<QString>& def = std::nullopt);
    // A device-scope value under the bare key (an older layout) decides once
    // and is removed; otherwise the user value, on exactly when it is 1.
    static bool getBool(const QString& key, bool def = false);
    // The older integer form of the week start, "week"; none when absent.
    static std::optional<qint64> getInt();

    // The base currency code ("CNY" by default).
    static QString getBaseCurrency();
    // First day of the week, Monday = 1: 1, 6 (Saturday) or 7 (Sunday).
    static int getWeekStart();

    static bool isThousandsEnabled();
    static bool getMoneyColorFlag();
    static bool isMultiCurrencyOpen();
    static bool isGracePeriodEnabled();
    static bool isAssetRecordOpened();
    static bool isTagEnabled();
    static bool isBillTimeOpen();
    static bool isAssetOpen();
    static bool isBillImageOpen();
    static bool isBillFlagOpen();
    // On by default for users registered before coupons came in, and while
    // no user record is held.
    static bool isCouponOpen();
    static bool isExpandSubList();
    static bool isBaoXiaoOpen();

    // Registration time from which coupons start switched off.
    static constexpr qint64 kCouponDefaultOffSince = 1655136000;

    // The logout: the cached switches and base currency are read again from
    // the next scope.
    static void resetUserCaches();
    // Makes these switches the source of the base currency of the records
    // and of the thousands switch and common sign of money texts.
    static void installProviders();
    // Empties every cache and takes the providers out again.
    static void resetForTests();

private:
    static QString _getRealKey(const QString& key);
    // Stores one value; false (nothing stored) for a value the key cannot hold.
    static bool _save(const QString& key, const Json& value);

    static std::optional<QString> _baseCurrency;
    static int _COLOR_FLAG;
    static int _Thousands_FLAG;
    static int _mCurrencyOpened;
};
