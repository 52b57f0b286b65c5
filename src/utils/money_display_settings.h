#pragma once

#include <QString>

// The user's settings that amount texts depend on. The configuration
// switches and the currency signs install the real source; until then
// amounts show without thousands separators and without a common sign.
class MoneyDisplaySettings {
public:
    virtual ~MoneyDisplaySettings() = default;

    // The user's thousands-separator switch (off by default).
    virtual bool isThousandsEnabled() const = 0;
    // The base currency's sign while multi-currency is on, else empty.
    virtual QString commonCurrencySign() const = 0;

    static const MoneyDisplaySettings& current();
    // Not owned; nullptr restores the defaults.
    static void install(const MoneyDisplaySettings* settings);
};
