#include "currency/base_currency_notifier.h"

#include "core/config/user_api_configs.h"
#include "utils/login_session.h"

QString BaseCurrencyNotifier::value() const {
    const QString user = LoginSession::current().loginUserId();
    if (!_read || user != _userId) return UserApiConfigs::getBaseCurrency();
    return _code;
}

void BaseCurrencyNotifier::set(const QString& code) {
    // The configs may already hold the new code (they are written first), so
    // every set tells the watching views.
    _userId = LoginSession::current().loginUserId();
    _code = code;
    _read = true;
    notifyListeners();
}

void BaseCurrencyNotifier::resetForTests() {
    _read = false;
    _code.clear();
    _userId.clear();
}

BaseCurrencyNotifier& baseCurrencyProvider() {
    static BaseCurrencyNotifier notifier;
    return notifier;
}
