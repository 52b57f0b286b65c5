#include "bean/base_currency_provider.h"

namespace {

class DefaultBaseCurrency final : public BaseCurrencyProvider {
public:
    QString baseCurrency() const override { return QStringLiteral("CNY"); }
};

const BaseCurrencyProvider*& installed() {
    static const BaseCurrencyProvider* provider = nullptr;
    return provider;
}

}  // namespace

const BaseCurrencyProvider& BaseCurrencyProvider::current() {
    static const DefaultBaseCurrency fallback;
    const BaseCurrencyProvider* p = installed();
    return p ? *p : fallback;
}

void BaseCurrencyProvider::install(const BaseCurrencyProvider* provider) { installed() = provider; }
