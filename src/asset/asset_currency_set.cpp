/*
 * Keeps one running sum per currency code, for conversion as a whole.
 */
#include "asset/asset_currency_set.h"

#include "currency/currency_convertor.h"
#include "utils/decimal.h"

void AssetCurrencySet::record(const QString& currency, double amount) {
    const double* entry = currencyMap.find(currency);
    currencyMap.insert(currency, entry ? Decimal::add(amount, *entry) : amount);
}

double AssetCurrencySet::getMoneyInBase(const CurrencyPriceMap* priceMap) const {
    return CurrencyConvertor::convertMoneyToBase(priceMap, currencyMap);
}

double AssetCurrencySet::valueOf(const QString& currency) const {
    // find gives null for an unknown code, so a missing entry and a stored 0 read alike.
    const double* entry = currencyMap.find(currency);
    return entry ? *entry : 0;
}
