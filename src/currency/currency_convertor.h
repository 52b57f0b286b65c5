#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "bean/currency.h"
#include "currency/currency_price_map.h"

class Asset;

// The rules that turn amounts in other currencies into base-currency
// amounts. A rate between two currencies is the quotient of their prices;
// a price of 0 or less (or one that is not finite) means no price is
// available. All operations are static and run on the UI thread.
class CurrencyConvertor {
public:
    using LoadCallback = std::function<void(const std::optional<Currency>& src, const std::optional<Currency>& target,
                                            const std::optional<Currency>& base)>;

    // The preference record of the last fetched currency list, and its
    // lifetime.
    static constexpr const char* kRefreshKey = "currency_list_refresh";
    static constexpr qint64 kRefreshLifetimeMs = 1800000;
    // The wait of loadCurrency before it reads the table.
    static constexpr int kLoadWaitMs = 200;

    // How many base-currency units one unit of the code is worth: 1.0 for
    // the base currency (with or without a map), 0 when no price is known.
    // Without a base record in the map the raw prices count; a base record
    // priced 0 or less makes every other price unknown.
    static double getCurrencyPrice(const CurrencyPriceMap* priceMap, const QString& code);
    // The sum of the amounts in the base currency, each part and each step
    // rounded to 2 decimals. The base currency counts 1:1 whatever the map
    // holds; an unknown price counts 0.
    static double convertMoneyToBase(const CurrencyPriceMap* priceMap, const CurrencyMoneyMap& money);
    // The price map of the assets' currencies (the base currency for an asset
    // without one) from the local table, each code read once.
    static QCoro::Task<CurrencyPriceMap> loadCurrencyMap(const QList<Asset>& assets);
    // True when some rate of the map is missing (none: false).
    static bool needConvert(const CurrencyPriceMap* priceMap);
    // A fresh map of the same codes from the server's list when a rate is
    // missing or the stored list is stale; none when nothing was fetched
    // (not wanted, a fetch already running, or a failed fetch).
    static QCoro::Task<std::optional<CurrencyPriceMap>> startConvert(CurrencyPriceMap priceMap);
    // After the short wait, the source, target and base records from the
    // table, completed from the server list when the source or target is
    // missing; `callback` runs once. Without a source or target code it
    // runs at once with three nones.
    static QCoro::Task<> loadCurrency(std::optional<QString> src, std::optional<QString> target,
                                      std::optional<QString> base, LoadCallback callback);

    // Whether a fetch of startConvert is running.
    static bool isConverting();
    static void resetForTests();

private:
    static CurrencyPriceMap _doConvertInner(const CurrencyPriceMap& priceMap, const QList<Currency>& list);
    static bool _converting;
};
