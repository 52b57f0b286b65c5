#include "account/account_manager.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/database/db_provider.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "database/bill_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

namespace {

// Stored encrypted; the user's JSON text, and the token behind the user id.
const QString kUserKey = QStringLiteral("u_account_datav2");
const QString kTokenPrefix = QStringLiteral("u_actok2_");
// Older plain-text forms, moved to the keys above when found.
const QString kOldUserKey = QStringLiteral("u_account_data");
const QString kOldTokenPrefix = QStringLiteral("u_actok_");

AccountManager::LogoutHooks& logoutHooks() {
    static AccountManager::LogoutHooks hooks;
    return hooks;
}

// The encrypted value under the key; none when absent or empty. A value that
// is there but does not decrypt is named in the log (without its content).
std::optional<QString> readSealed(const QString& key, const char* what) {
    std::optional<QString> value = KV::getSysString(key, true);
    if (!value && KV::containsKey(key)) {
        logger::loge(QStringLiteral("Account init error: the stored %1 cannot be decrypted; it is ignored")
                         .arg(QLatin1String(what)));
    }
    if (value && value->isEmpty()) return std::nullopt;
    return value;
}

// The plain value of an older key, moved to the encrypted key. The older key
// is removed only once the encrypted copy is stored.
std::optional<QString> migratePlain(const QString& oldKey, const QString& newKey, const char* what) {
    const std::optional<QString> old = KV::getSysString(oldKey);
    if (!old || old->isEmpty()) return old;
    if (KV::saveSysString(newKey, old, true)) {
        KV::removeSys(oldKey);
        logger::logd(QStringLiteral("Account: the stored %1 moved to its encrypted form").arg(QLatin1String(what)));
    } else {
        logger::loge(QStringLiteral("Account: the stored %1 could not be encrypted; the older form is kept")
                         .arg(QLatin1String(what)));
    }
    return old;
}

}  // namespace

std::unique_ptr<AccountManager> AccountManager::_instance;

AccountManager::AccountManager() { _installSession(); }

AccountManager::~AccountManager() {
    if (&LoginSession::current() == this) LoginSession::install(nullptr);
}

AccountManager& AccountManager::instance() {
    if (!_instance) _instance.reset(new AccountManager());
    return *_instance;
}

AccountManager& accountManager() { return AccountManager::instance(); }

void AccountManager::resetForTests() {
    _instance.reset();
    logoutHooks() = LogoutHooks();
    LoginSession::install(nullptr);
    KV::setLoginUserIdSource({});
    DBProvider::setLoginUserIdProvider({});
}

void AccountManager::setLogoutHooks(LogoutHooks hooks) { logoutHooks() = std::move(hooks); }

void AccountManager::_installSession() {
    LoginSession::install(this);
    KV::setLoginUserIdSource([] { return AccountManager::instance().getLoginUserId(); });
    DBProvider::setLoginUserIdProvider([] { return AccountManager::instance().getLoginUserId(); });
}

std::optional<User> AccountManager::init() {
    _installSession();
    try {
        _user = _readUser();
        _token = _readToken();
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Account init error: ") + QString::fromUtf8(e.what()));
    }
    if (_user && !_token) logger::logd(QStringLiteral("Account init: a user is stored without a login token"));
    logger::logd(isLogin() ? QStringLiteral("Account init: logged in") : QStringLiteral("Account init: not logged in"));
    return _user;
}

bool AccountManager::isLogin() const { return _user.has_value() && _token.has_value(); }

QString AccountManager::getLoginUserId() const { return isLogin() ? _user->id : QString(); }

bool AccountManager::checkLogin(const std::optional<QString>& toastMsg) const {
    if (isLogin()) return true;
    functions::toast(toastMsg ? *toastMsg : S::current().login_check_not());
    return false;
}

bool AccountManager::onPreLogin(const std::optional<User>& user, const std::optional<QString>& token) {
    _user = user;
    _token = token;
    // The switch caches belong to the scope that was in force until now.
    UserApiConfigs::resetUserCaches();
    return _user && _token;
}

void AccountManager::afterLogin() { afterLogin({}); }

void AccountManager::afterLogin(const QList<BillCategoryMove>& guestCategories) {
    _saveUserInfo(_user);
    _saveToken(_token);
    _adoptGuestBills(guestCategories);
    BookManager::instance().init();
    notifyLogin();
}

bool AccountManager::updateInfo(const std::optional<User>& user, bool notify) {
    if (!user) return false;
    _user = user;
    _saveUserInfo(_user);
    if (notify) _notifyRefresh();
    return true;
}

bool AccountManager::onLogout() {
    // The lock belongs to the user's scope: clear it while that still holds.
    if (const auto& clearAppLock = logoutHooks().clearAppLock) clearAppLock();
    UserApiConfigs::resetUserCaches();
    _token.reset();
    _saveToken(std::nullopt);
    // From here on nobody counts as logged in.
    if (const auto& interruptSync = logoutHooks().interruptSync) interruptSync();
    _user.reset();
    BookManager::instance().init();
    _saveUserInfo(std::nullopt);
    notifyLogin();
    return true;
}

void AccountManager::_adoptGuestBills(const QList<BillCategoryMove>& categories) {
    if (!isLogin()) return;
    // The bills recorded before this login are this account's from now on:
    // shown at once and pushed under its id. Once taken they have an owner,
    // so a later login into another account finds none.
    try {
        const int adopted = BillDao().adoptOwnerless(_user->id, categories);
        if (adopted > 0) logger::logd(QStringLiteral("Account: %1 bill(s) recorded before the login taken over").arg(adopted));
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("Account: the bills recorded before the login were not taken over: ") +
                     QString::fromUtf8(e.what()));
    }
}

void AccountManager::notifyLogin() { eventBus().sendEvent(EventNames::accountChange, QVariant(isLogin())); }

void AccountManager::_notifyRefresh() { eventBus().sendEvent(EventNames::accountRefresh, QVariant(isLogin())); }

std::optional<User> AccountManager::_readUser() {
    std::optional<QString> text = readSealed(kUserKey, "user");
    if (!text) text = migratePlain(kOldUserKey, kUserKey, "user");
    if (!text || text->isEmpty()) return std::nullopt;

    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text->toStdString());
    } catch (const nlohmann::ordered_json::parse_error& e) {
        // The parser's own message quotes the text it read: name the place only.
        throw std::runtime_error("the stored user is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    }
    if (json.is_null()) return std::nullopt;
    return User::fromJson(json);
}

std::optional<QString> AccountManager::_readToken() {
    if (!_user) return std::nullopt;
    const std::optional<QString> token = readSealed(kTokenPrefix + _user->id, "login token");
    if (token) return token;
    const std::optional<QString> old = migratePlain(kOldTokenPrefix + _user->id, kTokenPrefix + _user->id, "login token");
    // An empty token is no login.
    return old && !old->isEmpty() ? old : std::nullopt;
}

void AccountManager::_saveUserInfo(const std::optional<User>& user) {
    if (!user) {
        KV::removeSys(kUserKey);
        return;
    }
    KV::saveSysString(kUserKey, QString::fromStdString(user->toJson().dump()), true);
}

bool AccountManager::_saveToken(const std::optional<QString>& token) {
    if (!_user) return false;
    const QString key = kTokenPrefix + _user->id;
    if (!token) return KV::removeSys(key);
    return KV::saveSysString(key, token, true);
}
