#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "bean/currency.h"

// A map from currency code to a value that keeps its codes in the order in
// which they were first added. Price maps (code to a record, or none when the
// record is unknown) and money maps (code to an amount) are both of this kind.
template <typename V>
class OrderedCodeMap {
public:
    // Adds the code at the end, or replaces its value in place.
    void insert(const QString& code, V value) {
        auto found = _values.find(code);
        if (found == _values.end()) {
            _codes.append(code);
            _values.insert(code, std::move(value));
        } else {
            *found = std::move(value);
        }
    }
    bool contains(const QString& code) const { return _values.contains(code); }
    // The value of the code; nullptr when the map lacks it.
    const V* find(const QString& code) const {
        auto found = _values.constFind(code);
        return found == _values.cend() ? nullptr : &*found;
    }
    const QList<QString>& codes() const { return _codes; }
    int size() const { return int(_codes.size()); }
    bool isEmpty() const { return _codes.isEmpty(); }
    void clear() {
        _codes.clear();
        _values.clear();
    }
    bool operator==(const OrderedCodeMap& other) const = default;

private:
    QList<QString> _codes;
    QHash<QString, V> _values;
};

// The rates a page works with: a code to its currency record, or none when
// the local table lacks it. Never stored.
using CurrencyPriceMap = OrderedCodeMap<std::optional<Currency>>;
// Amounts by currency code.
using CurrencyMoneyMap = OrderedCodeMap<double>;

namespace currency_price_map {
// The price map of a list of records, code to record, in list order.
CurrencyPriceMap fromList(const QList<Currency>& currencies);
// The map's codes with their prices as text, for debug lines.
QString describe(const CurrencyPriceMap& map);
}  // namespace currency_price_map
