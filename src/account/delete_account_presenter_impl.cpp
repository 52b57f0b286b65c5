/*
 * Deletes the logged-in account after a proof of ownership, then clears the local sign-in. A
 * password goes straight to a request; otherwise a platform authorisation is started and its
 * answer, arriving later through a callback, leads to the request for third-party accounts. Both
 * requests share one loading flag, so only one runs at a time. The callbacks must be wired before
 * an authorisation is started, and code that resumes after a wait checks the shared alive flag
 * before it touches members.
 */
#include "account/delete_account_presenter_impl.h"

#include "account/account_digests.h"
#include "account/account_manager.h"
#include "account/qq_handler.h"
#include "account/sign_in_bridge.h"
#include "bean/user.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/account_api.h"
#include "generated/l10n/s.h"

DeleteAccountPresenterImpl::DeleteAccountPresenterImpl() = default;

DeleteAccountPresenterImpl::~DeleteAccountPresenterImpl() {
    *_alive = false;
    // The bridge is not owned here, so a handler that captures this object must be taken out
    // again, but only if this object put it there.
    if (_weiboListening) SignInBridge::of(SignInBridge::Platform::Weibo).setAnswerHandler({});
    if (_wechat) _wechat->dispose();
}

bool DeleteAccountPresenterImpl::deletesByPassword(std::optional<int> platform) {
    return platform == User::kPlatformPhone || platform == User::kPlatformEmail;
}

// Spaces at the ends do not count: " abc " has 3 characters and is refused, "abcd" is enough.
bool DeleteAccountPresenterImpl::passwordEnabled(const QString& password) { return password.trimmed().size() > 3; }

void DeleteAccountPresenterImpl::_setLoading(bool loading) {
    _loading = loading;
    if (_loadingListener) _loadingListener();
}

// Once the deletion is confirmed, loading stays true, so a second submit is refused. Only a
// failure releases the flag.
QCoro::Task<bool> DeleteAccountPresenterImpl::deleteByPassword(const QString& password) {
    if (_loading || !passwordEnabled(password)) co_return false;
    _setLoading(true);
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().deleteAccount(accountManager().getLoginUserId(),
                                                                 account_digests::passwordDigest(password));
    if (result.isSuccess()) {
        // Static and free of members, so the logout happens even when the presenter was destroyed
        // during the request.
        afterDeleteAccount();
        co_return true;
    }
    if (*alive) _setLoading(false);
    co_return false;
}

void DeleteAccountPresenterImpl::initAuth(std::function<void()> done) {
    _done = std::move(done);
    const std::weak_ptr<bool> alive = _alive;
    SignInBridge& weibo = SignInBridge::of(SignInBridge::Platform::Weibo);
    weibo.registerApp();
    weibo.setAnswerHandler([this, alive](const SignInBridge::Answer& answer) {
        if (alive.expired()) return;
        // 0 carries on to the deletion, -1 is a cancel with its own text, and other codes get the
        // general failure toast.
        if (answer.errorCode == 0) doDeleteAccount(User::kPlatformWeibo, answer.userId, answer.accessToken);
        else if (answer.errorCode == -1)
            onThirdLoginFailed(S::current().auth_weibo_cancel(), S::current().platform_weibo());
        else onThirdLoginFailed(std::nullopt, S::current().platform_weibo());
    });
    _weiboListening = true;
    const auto& user = accountManager().user();
    // Without this helper a WeChat start in gotoDelete only returns the hint, so initAuth has to
    // run first, with the user already known.
    if (user && user->platform == User::kPlatformWechat) {
        _wechat = std::make_unique<WeChatAuthHelper>();
        _wechat->init(
            [this, alive](const QString& code, bool webAuth) {
                if (alive.expired()) return;
                doDeleteAccount(User::kPlatformWechat, QString(), code, webAuth);
            },
            [] { onThirdLoginFailed(std::nullopt, S::current().platform_wechat()); });
    }
}

// None does not prove that something started: it is also the answer without a user, while a
// deletion runs, and for platforms not handled in the switch.
std::optional<QString> DeleteAccountPresenterImpl::gotoDelete(QObject* context) {
    const auto& user = accountManager().user();
    if (!user || _loading) return std::nullopt;
    const S& s = S::current();
    switch (user->platform.value_or(0)) {
    case User::kPlatformWechat:
        if (!_wechat || !_wechat->startAuth(context)) return s.login_by_third_hint_for_pc();
        return std::nullopt;
    case User::kPlatformApple:
        return s.only_ios_support_auth_prefix() + QLatin1Char(' ') + user->getAccount() + QLatin1Char(' ') + s.login();
    case User::kPlatformWeibo: {
        SignInBridge& weibo = SignInBridge::of(SignInBridge::Platform::Weibo);
        if (!weibo.isAvailable() || !weibo.authorize(QString(), QString())) return s.login_by_third_hint_for_pc();
        return std::nullopt;
    }
    case User::kPlatformQQ:
        if (!QQHandler::startAuth()) return s.login_by_third_hint_for_pc();
        return std::nullopt;
    default: return std::nullopt;
    }
}

QCoro::Task<bool> DeleteAccountPresenterImpl::doDeleteAccount(int platform, const QString& platformUserId,
                                                              const QString& accessToken, bool fromWebAuth) {
    if (_loading) co_return false;
    _setLoading(true);
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().deleteThirdAccount(platform, platformUserId, accessToken, fromWebAuth);
    if (result.isSuccess()) {
        afterDeleteAccount();
        // Checked after the logout as well as after the request, since either may have outlasted
        // the presenter.
        if (*alive && _done) _done();
        co_return true;
    }
    if (*alive) _setLoading(false);
    co_return false;
}

// A missing or empty message falls back to the platform's name followed by the general suffix.
void DeleteAccountPresenterImpl::onThirdLoginFailed(const std::optional<QString>& message, const QString& platformName) {
    if (message && !message->isEmpty()) functions::toast(*message);
    else functions::toast(platformName + QLatin1Char(' ') + S::current().auth_cancel_suffix());
}

void DeleteAccountPresenterImpl::afterDeleteAccount() {
    KV::removeSys(QStringLiteral("login_account"));
    accountManager().onLogout();
}
