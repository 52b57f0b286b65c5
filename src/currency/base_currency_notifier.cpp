#include "currency/base_currency_notifier.h"

#include "core/config/user_api_configs.h"
#include "utils/login_session.h"

QString BaseCurrencyNotifier::value() const {
    const QString user = LoginSession::current().loginUserId();
    if (!_read || user != _userId) return UserApiConfigs::getBaseCurrency();
    return _code;
}

void BaseCurrencyNotifier::set(const QString& code) {
    const QString before = value();
    _userId = LoginSession::current().loginUserId();
    _code = code;
    _read = true;
    if (before != code) notifyListeners();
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
