#include "utils/money_display_settings.h"

namespace {

class Defaults final : public MoneyDisplaySettings {
public:
    bool isThousandsEnabled() const override { return false; }
    QString commonCurrencySign() const override { return QString(); }
};

const MoneyDisplaySettings*& installedMoneyDisplaySettings() {
    static const MoneyDisplaySettings* settings = nullptr;
    return settings;
}

}  // namespace

const MoneyDisplaySettings& MoneyDisplaySettings::current() {
    static const Defaults defaults;
    const MoneyDisplaySettings* settings = installedMoneyDisplaySettings();
    return settings ? *settings : defaults;
}

void MoneyDisplaySettings::install(const MoneyDisplaySettings* settings) { installedMoneyDisplaySettings() = settings; }
