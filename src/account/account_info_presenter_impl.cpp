/*
 * Carries out the account page's changes: it reads the current user from the account manager,
 * sends a request and writes the resulting record back through the manager. A binding request
 * marks its platform code as busy before it suspends and clears the mark afterwards, telling the
 * view both times. Those member coroutines share a flag with the presenter and touch its members
 * after the wait only while the flag is true. The static coroutines use just their arguments and
 * the manager, so they can finish after the presenter is gone.
 */
#include "account/account_info_presenter_impl.h"

#include <nlohmann/json.hpp>

#include "account/account_manager.h"
#include "bean/user_log.h"
#include "core/functions/functions.h"
#include "core/network/api/account_api.h"
#include "core/network/api/user_api.h"
#include "database/user_log_dao.h"
#include "generated/l10n/s.h"
#include "utils/logger.h"

AccountInfoPresenterImpl::AccountInfoPresenterImpl(AccountInfoView* view) : _view(view) {
    if (const auto& user = accountManager().user()) _shownNickname = user->name.value_or(QString());
}

// A suspended request holds its own share of the flag, so it can still read the false set here
// once the presenter's memory is released.
AccountInfoPresenterImpl::~AccountInfoPresenterImpl() {
    *_alive = false;
    if (_wechat) _wechat->dispose();
}

// The platform the account was registered with gets no WeChat or email row, and the phone row
// needs a phone. An email account without a phone therefore gets the WeChat row alone.
QList<AccountBind> AccountInfoPresenterImpl::bindRows(const User& user) {
    const S& s = S::current();
    QList<AccountBind> rows;
    const int platform = user.platform.value_or(0);
    if (!functions::textIsEmpty(user.phone)) rows.append({User::kPlatformPhone, s.bind_phone(), user.phone});
    if (platform != User::kPlatformWechat)
        rows.append({User::kPlatformWechat, s.bind_weixin(),
                     user.weixinid ? std::optional<QString>(s.bind_has()) : std::nullopt});
    if (platform != User::kPlatformEmail)
        rows.append({User::kPlatformEmail, s.bind_email(),
                     functions::textIsEmpty(user.email) ? std::nullopt : user.email});
    return rows;
}

bool AccountInfoPresenterImpl::canUnbindPhone(const User& user) {
    if (user.platform.value_or(0) != User::kPlatformPhone) return true;
    // One other login is enough, so that removing the phone does not leave the account without a
    // way in.
    return !functions::textIsEmpty(user.appleid) || !functions::textIsEmpty(user.weixinid) ||
           !functions::textIsEmpty(user.email);
}

void AccountInfoPresenterImpl::initWeChat() {
    const auto& user = accountManager().user();
    // An existing helper is kept, so a repeated call does nothing.
    if (!user || user->platform.value_or(0) == User::kPlatformWechat || _wechat) return;
    _wechat = std::make_unique<WeChatAuthHelper>();
    const std::weak_ptr<bool> alive = _alive;
    _wechat->init([this, alive](const QString& code, bool webAuth) {
        if (alive.expired()) return;
        doBindWeiXin(code, webAuth);
    });
}

void AccountInfoPresenterImpl::_changed() {
    if (_view) _view->onAccountInfoChanged();
}

void AccountInfoPresenterImpl::_startBind(int code) {
    // Marked before the request suspends, so a second call for the same code returns false at
    // once. Other codes stay free to run.
    _binding.insert(code);
    _changed();
}

void AccountInfoPresenterImpl::_stopBind(int code) {
    _binding.remove(code);
    _changed();
}

QCoro::Task<bool> AccountInfoPresenterImpl::unBindAccount(int code) {
    if (isBinding(code)) co_return false;
    _startBind(code);
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().unbind(accountManager().getLoginUserId(), code);
    // A successful reply without a user record gives null here, and the && below then skips the
    // update and reports false.
    const User* user = result.isSuccess() ? result.dataAs<User>() : nullptr;
    const bool done = user && accountManager().updateInfo(*user);
    // The manager has taken the new record by now even if the page has closed; only the busy mark
    // needs a living presenter.
    if (*alive) _stopBind(code);
    co_return done;
}

QCoro::Task<bool> AccountInfoPresenterImpl::doBindWeiXin(const QString& code, bool webAuth) {
    if (isBinding(User::kPlatformWechat)) co_return false;
    _startBind(User::kPlatformWechat);
    const std::shared_ptr<bool> alive = _alive;
    // The message of a WeChat account bound elsewhere, shown once the reply is in.
    std::optional<QString> boundElsewhere;
    // The callback writes to a local of this coroutine, which stays valid across the wait. A
    // missing message becomes empty text, so the view is still told that the account is bound
    // elsewhere.
    const APIResult result = co_await AccountAPI().bindWX(
        accountManager().getLoginUserId(), code, webAuth,
        [&boundElsewhere](std::optional<QString> message) { boundElsewhere = message.value_or(QString()); });
    const User* user = result.isSuccess() ? result.dataAs<User>() : nullptr;
    const bool done = user && accountManager().updateInfo(*user);
    if (*alive) {
        // The row stops being busy before the tip is shown.
        _stopBind(User::kPlatformWechat);
        if (boundElsewhere && _view) _view->showHasBindWXTips(*boundElsewhere);
    }
    co_return done;
}

bool AccountInfoPresenterImpl::onSetName(const QString& text) {
    const auto& user = accountManager().user();
    if (!user || text == user->name.value_or(QString())) return false;
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        functions::toast(S::current().nickname_input_hint());
        return false;
    }
    // The page shows the name before the server answers, while the stored user takes it only on
    // success. The request is not waited for, so true means the name was accepted here, not that
    // it was saved.
    _shownNickname = name;
    _changed();
    updateInfo(name, std::nullopt);
    return true;
}

QCoro::Task<bool> AccountInfoPresenterImpl::updateInfo(std::optional<QString> name, std::optional<QString> avatar) {
    try {
        // Only the given fields are put in, so a name change alone sends {"name": "Ann"} and says
        // nothing about the avatar.
        nlohmann::ordered_json profile = nlohmann::ordered_json::object();
        if (name) profile["name"] = name->toStdString();
        if (avatar) profile["avatar"] = avatar->toStdString();
        // Kept from before the wait, to tell afterwards whether the same user is still logged in.
        const QString userId = accountManager().getLoginUserId();
        const APIResult result = co_await UserAPI().updateInfo(userId, profile);
        if (!result.isSuccess()) co_return false;
        // The answer belongs to the user who asked.
        if (name && accountManager().getLoginUserId() == userId) {
            // The user is read again after the wait, so changes made to the record in the meantime
            // are kept and only the name is replaced.
            if (auto user = accountManager().user()) {
                User changed = *user;
                changed.name = *name;
                accountManager().updateInfo(changed);
            }
        }
        // Also reached when another user has logged in since: the request succeeded, but nothing
        // is stored.
        co_return true;
    } catch (const std::exception& error) {
        logger::logd(QStringLiteral("updating the profile failed: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

void AccountInfoPresenterImpl::commitAvatar() {
    const auto& user = accountManager().user();
    if (!user || !_newAvatar || *_newAvatar == user->avatar.value_or(QString())) return;
    commitAvatar(user->avatar.value_or(QString()), *_newAvatar);
}

// Both texts are taken by value because the coroutine can outlive the presenter that held them.
QCoro::Task<bool> AccountInfoPresenterImpl::commitAvatar(QString oldAvatar, QString newAvatar) {
    const auto& held = accountManager().user();
    if (!held) co_return false;
    // The id and the record are copied before the update below replaces what the reference points
    // to.
    const QString userId = held->id;
    User changed = *held;
    changed.avatar = newAvatar;
    accountManager().updateInfo(changed);
    try {
        // A failure to log the change is only reported; the avatar is still sent.
        UserLogDao().insertOrReplace(UserLog::newAvatarLog(oldAvatar, newAvatar));
    } catch (const std::exception& error) {
        logger::loge(QStringLiteral("the avatar log was not stored: ") + QString::fromUtf8(error.what()));
    }
    const bool sent = co_await updateInfo(std::nullopt, newAvatar);
    // False covers a refused request and a thrown error alike. The old avatar returns only if the
    // same user still holds the one sent here: if B failed but C was chosen meanwhile, C stays.
    if (!sent && accountManager().getLoginUserId() == userId) {
        // The server keeps the old avatar: so does the stored user.
        if (auto user = accountManager().user(); user && user->avatar == std::optional<QString>(newAvatar)) {
            User restored = *user;
            // The caller turned a missing avatar into empty text, so empty goes back to none.
            restored.avatar = oldAvatar.isEmpty() ? std::nullopt : std::optional<QString>(oldAvatar);
            accountManager().updateInfo(restored);
        }
    }
    co_return sent;
}

QCoro::Task<> AccountInfoPresenterImpl::logout() {
    const QString userId = accountManager().getLoginUserId();
    co_await AccountAPI().logout(userId);
    // The reply is not looked at, but the id is compared, so a user who logged in during the wait
    // is not logged out.
    if (accountManager().getLoginUserId() == userId) accountManager().onLogout();
}
