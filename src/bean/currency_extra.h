#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The amount of a bill in up to three currencies: the source (the currency
// the amount was entered in), the target (the currency of the bill's asset)
// and the user's base currency. A symbol of none means that currency is not
// recorded, and its value is ignored.
class CurrencyExtra {
public:
    std::optional<QString> srcSymbol;
    double srcValue = 0;
    std::optional<QString> targetSymbol;
    double targetValue = 0;
    std::optional<QString> baseSymbol;
    double baseValue = 0;

    // None for null; symbols are optional texts, values are read leniently
    // (0 when absent or unreadable). Throws on a value that is not a map.
    static std::optional<CurrencyExtra> fromJson(const nlohmann::ordered_json& map);

    // All six keys, in the order ss, sv, ts, tv, bs, bv.
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    bool operator==(const CurrencyExtra&) const = default;
};
