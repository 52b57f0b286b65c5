#pragma once

#include <QString>

// The user's base currency as the records need it. The configuration
// switches install the real source; until then the base currency is "CNY",
// the default of a fresh install.
class BaseCurrencyProvider {
public:
    virtual ~BaseCurrencyProvider() = default;

    virtual QString baseCurrency() const = 0;
    // The sign money texts show for the base currency; empty by default,
    // as it is while the multi-currency switch is off.
    virtual QString baseCurrencySign() const { return QString(); }

    // The installed provider, or the default one.
    static const BaseCurrencyProvider& current();
    // Not owned; nullptr restores the default.
    static void install(const BaseCurrencyProvider* provider);
};
