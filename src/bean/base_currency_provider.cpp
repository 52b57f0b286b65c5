/*
 * Keeps one process-wide pointer to the installed provider and answers with a built-in default
 * while it is null.
 */
#include "bean/base_currency_provider.h"

namespace {

class DefaultBaseCurrency final : public BaseCurrencyProvider {
public:
    QString baseCurrency() const override { return QStringLiteral("CNY"); }
};

const BaseCurrencyProvider*& installedBaseCurrencyProvider() {
    static const BaseCurrencyProvider* provider = nullptr;
    return provider;
}

}  // namespace

const BaseCurrencyProvider& BaseCurrencyProvider::current() {
    static const DefaultBaseCurrency fallback;
    const BaseCurrencyProvider* p = installedBaseCurrencyProvider();
    return p ? *p : fallback;
}

// The pointer is stored as given, so the provider must outlive its installation; install nullptr
// before destroying it.
void BaseCurrencyProvider::install(const BaseCurrencyProvider* provider) { installedBaseCurrencyProvider() = provider; }
