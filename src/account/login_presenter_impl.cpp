/*
 * Signs a user in by password or by a WeChat code and carries the login through to storage. Both
 * ways send their account request, then pass the user and token to the shared pre-login step,
 * which holds them, loads the first data, prepares the categories of earlier bills and only then
 * stores the login. Last, the reply's extras are saved. The shared steps are static, so they work
 * without a living presenter; the alive flag guards the busy set and the view after a wait.
 */
#include "account/login_presenter_impl.h"

#include "account/account_manager.h"
#include "account/guest_categories.h"
#include "bean/book.h"
#include "book/book_list_presenter_impl.h"
#include "book/book_manager.h"
#include "core/config/user_api_configs.h"
#include "core/functions/functions.h"
#include "home/home_page_initer.h"
#include "core/image_host_config.h"
#include "core/kv/kv.h"
#include "core/network/api/account_api.h"
#include "core/network/api/category_api.h"
#include "core/network/parser/login_data.h"
#include "database/category_dao.h"
#include "generated/l10n/s.h"
#include "utils/device_utils.h"
#include "utils/logger.h"

namespace {

// The account deletion removes this entry by the same literal, so the two must change together.
const QString kLoginPresenterAccountKey = QStringLiteral("login_account");
const QString kLoginPresenterPlatformKey = QStringLiteral("login_platform");

}  // namespace

LoginPresenterImpl::LoginPresenterImpl(LoginView* view) : _view(view) {
    const std::weak_ptr<bool> alive = _alive;
    _wechat.init([this, alive](const QString& code, bool webAuth) {
        if (alive.expired()) return;
        doWeiXinLogin(code, webAuth);
    });
}

LoginPresenterImpl::~LoginPresenterImpl() {
    *_alive = false;
    _wechat.dispose();
}

std::optional<QString> LoginPresenterImpl::validateAccount(const QString& account) {
    if (account.trimmed().isEmpty()) return S::current().account_empty();
    return std::nullopt;
}

// Counted without the spaces at the ends, as gotoLogin sends it: " 12345 " has 5 and is too short.
std::optional<QString> LoginPresenterImpl::validatePassword(const QString& password) {
    if (password.trimmed().size() < 6) return S::current().input_password_too_short();
    return std::nullopt;
}

// "a@b" gives the e-mail platform, "12345" the phone platform; the text is not checked any
// further.
int LoginPresenterImpl::platformOfAccount(const QString& account) {
    return account.contains(QLatin1Char('@')) ? User::kPlatformEmail : User::kPlatformPhone;
}

QString LoginPresenterImpl::rememberedAccount() {
    return KV::getSysString(kLoginPresenterAccountKey).value_or(QString());
}

// With no chosen location, no overseas mark and mainland false, the mark is set, the view is told
// and the result is true. A second call then returns false, as the mark is already there.
bool LoginPresenterImpl::guessLocation(std::optional<bool> mainland) {
    // A location the user chose stands; the guess only fills in for none.
    if (ImageHostConfig::locationChosen()) return false;
    if (mainland.value_or(DeviceUtils::locationIsChineseMainland())) return false;
    if (ImageHostConfig::isOverseas()) return false;
    ImageHostConfig::updateLocation(true);
    if (_view) _view->onLocationChanged();
    return true;
}

// The set changes before the view is told, so a redraw that asks isBusy sees the new state.
void LoginPresenterImpl::_setBusy(int code, bool busy) {
    if (busy) _inProgress.insert(code);
    else _inProgress.remove(code);
    if (_view) _view->onLoginBusyChanged();
}

// Refused without a message when a field check fails or a password sign-in already runs; the
// caller shows the texts of the checks itself.
QCoro::Task<bool> LoginPresenterImpl::gotoLogin(const QString& accountText, const QString& passwordText) {
    if (isBusy(kBusyPassword)) co_return false;
    if (validateAccount(accountText) || validatePassword(passwordText)) co_return false;
    _setBusy(kBusyPassword, true);
    const std::shared_ptr<bool> alive = _alive;
    const QString account = accountText.trimmed();
    const QString password = passwordText.trimmed();
    bool stored = false;
    // Declared outside the try block because the reply, and the login data inside it, end with
    // that block.
    std::optional<nlohmann::ordered_json> data;
    try {
        const APIResult result = co_await AccountAPI().login(account, password);
        const LoginData* login = result.isSuccess() ? result.dataAs<LoginData>() : nullptr;
        if (login) {
            // The user and token are passed by reference into the reply, which stays alive here
            // until this wait is over.
            stored = co_await onPreLogin(login->user, login->token);
            // A reply without JSON becomes an empty object, so the account and platform are still
            // remembered.
            if (stored) data = result.json.value_or(nlohmann::ordered_json::object());
        }
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("login failed: ") + QString::fromUtf8(error.what()));
        stored = false;
    }
    // Runs even if the presenter is gone by now, because the login itself has been stored.
    if (stored && data) onLoginSuccess(platformOfAccount(account), *data, account);
    // The page is closing after a stored login; 6 stays until then.
    if (!stored && *alive) _setBusy(kBusyPassword, false);
    co_return stored;
}

QCoro::Task<bool> LoginPresenterImpl::doWeiXinLogin(const QString& code, bool webAuth) {
    if (isBusy(kBusyWeChat)) co_return false;
    _setBusy(kBusyWeChat, true);
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().loginByWX(code, webAuth);
    // Members may be touched only while the flag is true; the rest of the sign-in uses locals and
    // static steps.
    if (*alive) _setBusy(kBusyWeChat, false);
    const LoginData* login = result.isSuccess() ? result.dataAs<LoginData>() : nullptr;
    if (!login) co_return false;
    const bool stored = co_await onPreLogin(login->user, login->token);
    if (stored) onLoginSuccess(User::kPlatformWechat, result.json.value_or(nlohmann::ordered_json::object()), std::nullopt);
    co_return stored;
}

// True says that WeChat is available, not that an authorisation began: while a sign-in is marked
// busy nothing new is started.
bool LoginPresenterImpl::loginByWeiXin(QObject* context) {
    if (!_wechat.isAvailable()) return false;
    if (!isBusy(kBusyWeChat)) _wechat.startAuth(context);
    return true;
}

// The order matters: the requests below take the user id from the held login, and afterLogin comes
// last so that a failure before it can still drop everything.
QCoro::Task<bool> LoginPresenterImpl::onPreLogin(const std::optional<User>& user, const std::optional<QString>& token) {
    if (!accountManager().onPreLogin(user, token)) {
        accountManager().onPreLogin(std::nullopt, std::nullopt);
        co_return false;
    }
    // Remembered to notice a change of account during the waits. In that case the code returns
    // without clearing, since the held user and token are no longer this login's to drop.
    const QString userId = accountManager().getLoginUserId();
    const bool loaded = co_await loadInitData();
    // Another login or a logout while the data loaded: this one is over.
    if (accountManager().getLoginUserId() != userId || accountManager().isLogin() == false) co_return false;
    if (!loaded) {
        // Passing none for both forgets the held user and token, so the failed login leaves nobody
        // half signed in.
        accountManager().onPreLogin(std::nullopt, std::nullopt);
        functions::toast(QStringLiteral("login init data failed"));
        co_return false;
    }
    // The bills recorded before this login take the account's categories;
    // where that cannot be done now they wait, untouched, for the next login.
    const std::optional<QList<BillCategoryMove>> categories = co_await guest_categories::prepare(userId);
    if (accountManager().getLoginUserId() != userId || accountManager().isLogin() == false) co_return false;
    if (!categories) {
        accountManager().onPreLogin(std::nullopt, std::nullopt);
        functions::toast(QStringLiteral("login init data failed"));
        co_return false;
    }
    // The moves are handed over together with the storing of the login, so an empty list is fine
    // and simply moves nothing.
    accountManager().afterLogin(*categories);
    co_return true;
}

// Needs a held user, whose id it reads itself. An exception in a step counts as a failure, so the
// caller has just one result to check.
QCoro::Task<bool> LoginPresenterImpl::loadInitData() {
    try {
        const QString userId = accountManager().getLoginUserId();
        const qint64 bookId = BookManager::instance().getCurrentBookId();
        const APIResult categories = co_await CategoryAPI().list(userId, bookId, -1);
        const auto* tree = categories.isSuccess() ? categories.dataAs<QList<Category>>() : nullptr;
        if (!tree) co_return false;
        CategoryDao::List rows;
        for (const Category& category : *tree) rows.append(std::make_shared<Category>(category));
        // A book without categories is no failure; there is just nothing to store.
        if (!rows.isEmpty()) CategoryDao().saveNewList(userId, rows, -1, false);
        // No result is looked at here: of this step only an exception can fail the load.
        co_await home_page_initer::refresh_client_configs(false);
        BookListPresenterImpl books;
        const auto list = co_await books.loadFromAPI(1);
        if (!list) co_return false;
        co_return true;
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("loading the first data failed: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

void LoginPresenterImpl::onLoginSuccess(int code, const nlohmann::ordered_json& data,
                                        const std::optional<QString>& recordAccount) {
    // A WeChat sign-in gives no account, so the one remembered from an earlier password sign-in is
    // removed.
    if (recordAccount) KV::saveSysString(kLoginPresenterAccountKey, *recordAccount);
    else KV::removeSys(kLoginPresenterAccountKey);
    KV::saveSysInt(kLoginPresenterPlatformKey, code);
    // Whatever is missing or has the wrong type in the reply is passed over, as the login already
    // stands.
    if (!data.is_object()) return;
    if (auto configs = data.find("userconfigs"); configs != data.end() && configs->is_object())
        UserApiConfigs::saveConfigs(*configs);
    if (auto list = data.find("books"); list != data.end() && list->is_array()) {
        QList<Book> books;
        for (const auto& item : *list) {
            // Caught per book, so one unreadable entry does not cost the others.
            try {
                if (auto book = Book::fromJson(item)) books.append(*book);
            } catch (const std::exception& error) {
                // A book that cannot be read is left out.
                logger::loge(QStringLiteral("a login book was not read: ") + QString::fromUtf8(error.what()));
            }
        }
        // A failure to store the books is only logged and does not undo the login.
        try {
            if (!books.isEmpty()) BookListPresenterImpl().saveNewBookList(books, -1);
        } catch (const std::exception& error) {
            logger::loge(QStringLiteral("storing the login's books failed: ") + QString::fromUtf8(error.what()));
        }
    }
}
