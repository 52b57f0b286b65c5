/*
 * Sends the new password by one of two requests, chosen by mode, and reports whether the page may
 * close. Any mode other than kModeResetPassword takes the binding path.
 */
#include "account/set_pwd_presenter_impl.h"

#include "account/account_digests.h"
#include "account/account_manager.h"
#include "account/login_presenter_impl.h"
#include "bean/user.h"
#include "core/network/api/account_api.h"

SetPwdPresenterImpl::SetPwdPresenterImpl(int mode, QString account, QString code)
    : _mode(mode), _account(std::move(account)), _code(std::move(code)) {}

SetPwdPresenterImpl::~SetPwdPresenterImpl() { *_alive = false; }

void SetPwdPresenterImpl::_setBusy(bool busy) {
    _busy = busy;
    if (_busyListener) _busyListener();
}

QCoro::Task<bool> SetPwdPresenterImpl::onNext(const QString& passwordText) {
    // validatePassword returns a message when the text is unfit, so a value here means refusal.
    if (_busy || LoginPresenterImpl::validatePassword(passwordText)) co_return false;
    const QString password = passwordText.trimmed();
    _setBusy(true);
    const std::shared_ptr<bool> alive = _alive;
    bool done = false;
    if (_mode == kModeResetPassword) {
        const APIResult result =
            co_await AccountAPI().resetPassword(_account, account_digests::passwordDigest(password), _code);
        done = result.isSuccess();
    } else {
        const APIResult result =
            co_await AccountAPI().bindAccount(accountManager().getLoginUserId(), _account, _code, password);
        const User* user = result.isSuccess() ? result.dataAs<User>() : nullptr;
        // Unlike a reset, a binding also has to bring back a user that AccountManager accepts; a
        // bare success is not enough.
        done = user && accountManager().updateInfo(*user);
    }
    // Busy is released only for another try; after a success it stays set while the page closes.
    if (!done && *alive) _setBusy(false);
    co_return done;
}
