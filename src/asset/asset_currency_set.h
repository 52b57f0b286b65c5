#pragma once

#include <QString>

#include "currency/currency_price_map.h"

// Amounts summed per currency code, in the order the codes were first met.
class AssetCurrencySet {
public:
    CurrencyMoneyMap currencyMap;

    // Adds the amount to the code's entry (2 decimals), or starts the entry.
    void record(const QString& currency, double amount);
    // The amounts in the base currency at the map's prices.
    double getMoneyInBase(const CurrencyPriceMap* priceMap) const;
    // The entry of the code; 0 when there is none.
    double valueOf(const QString& currency) const;
};
