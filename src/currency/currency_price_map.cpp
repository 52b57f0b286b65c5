/*
 * Builds price maps from currency records and prints them for debug lines; a code listed twice
 * keeps its first place but takes the last record.
 */
#include "currency/currency_price_map.h"

#include <QStringList>

namespace currency_price_map {

CurrencyPriceMap fromList(const QList<Currency>& currencies) {
    CurrencyPriceMap map;
    for (const Currency& currency : currencies) map.insert(currency.symbol, currency);
    return map;
}

QString describe(const CurrencyPriceMap& map) {
    QStringList parts;
    for (const QString& code : map.codes()) {
        // The pointer is null for a code the map lacks, the optional inside it is empty for an
        // unknown record; both print as null.
        const std::optional<Currency>* record = map.find(code);
        parts.append(code + QLatin1Char('=') +
                     (record && *record ? QString::number((*record)->baseprice, 'g', 12) : QStringLiteral("null")));
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace currency_price_map
