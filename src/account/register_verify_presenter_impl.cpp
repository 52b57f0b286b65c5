/*
 * Runs the verification step shared by registration, password recovery and binding. getVerifyCode
 * must succeed first, because it stores the digest that startRegister compares the typed code
 * with. startRegister then names the page to open or, for a user who already has an e-mail or
 * phone, binds the account itself. The busy flag keeps code requests and binding from overlapping,
 * and each coroutine holds its own share of _alive so that it can tell after a wait whether the
 * presenter still exists.
 */
#include "account/register_verify_presenter_impl.h"

#include "account/account_digests.h"
#include "account/account_manager.h"
#include "bean/user.h"
#include "core/functions/functions.h"
#include "core/network/api/account_api.h"
#include "generated/l10n/s.h"
#include "utils/clock.h"
#include "utils/logger.h"

RegisterVerifyPresenterImpl::RegisterVerifyPresenterImpl(int mode, RegisterVerifyView* view)
    : _mode(mode), _view(view) {}

RegisterVerifyPresenterImpl::~RegisterVerifyPresenterImpl() { *_alive = false; }

// A returned text is the message to show; nullopt means the input passed.
std::optional<QString> RegisterVerifyPresenterImpl::validateAccount(const QString& account) {
    if (account.trimmed().isEmpty()) return S::current().account_empty();
    return std::nullopt;
}

std::optional<QString> RegisterVerifyPresenterImpl::validateCode(const QString& code) {
    if (code.trimmed().isEmpty()) return S::current().verify_code_empty();
    return std::nullopt;
}

void RegisterVerifyPresenterImpl::_changed() {
    if (_view) _view->onVerifyStateChanged();
}

QCoro::Task<> RegisterVerifyPresenterImpl::getVerifyCode(const QString& accountText) {
    const QString account = accountText.trimmed();
    if (account.isEmpty()) {
        functions::toast(S::current().account_enter());
        co_return;
    }
    if (_busy) co_return;
    _busy = true;
    // indexOf gives -1 without an "@" and 0 when it comes first, so "@b" is refused and "a@b"
    // passes with 1.
    if (_mode == kModeBindEmail && account.indexOf(QLatin1Char('@')) <= 0) {
        functions::toast(S::current().email_is_wrong());
        _busy = false;
        _changed();
        co_return;
    }
    const qint64 now = zelto::clock::nowMs();
    // An account not asked for yet counts as time 0 and passes. After a request at 50000, one at
    // 58000 is refused (8000 < 10000) and one at 60000 goes out.
    if (now - _requestTimes.value(account, 0) < kCodeIntervalMs) {
        functions::toast(S::current().login_get_verify_code_too_fast());
        _busy = false;
        _changed();
        co_return;
    }
    // Dropped before the request, so a code from an earlier request no longer matches, even if
    // this one fails.
    _digest.reset();
    _changed();
    // Noted before the answer is known, so a failed request also starts the 10 seconds.
    _requestTimes.insert(account, now);
    const std::shared_ptr<bool> alive = _alive;
    const int purpose = _mode == kModeRegister   ? AccountAPI::kCodeRegister
                        : _mode == kModeFindPwd ? AccountAPI::kCodeResetPassword
                                                : AccountAPI::kCodeBind;
    const APIResult result = co_await AccountAPI().getVerifyCode(account, purpose);
    // The page closed during the wait: neither the members nor the view may be used any more.
    if (!*alive) co_return;
    const QString* digest = result.isSuccess() ? result.dataAs<QString>() : nullptr;
    if (digest && !digest->isEmpty()) {
        _digest = *digest;
        if (_view) _view->onCodeSent();
    }
    _busy = false;
    _changed();
}

// Trims like getVerifyCode does, since the times are stored under the trimmed account.
int RegisterVerifyPresenterImpl::secondsUntilNextCode(const QString& account) const {
    const auto found = _requestTimes.constFind(account.trimmed());
    if (found == _requestTimes.constEnd()) return 0;
    const qint64 left = kCodeIntervalMs - (zelto::clock::nowMs() - *found);
    // Adding 999 rounds up: 8001 ms left gives 9 seconds, 8000 ms gives 8.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

bool RegisterVerifyPresenterImpl::fakeCheckVerifyCode(const QString& account, const QString& code) const {
    if (!_digest) return false;
    return account_digests::codeDigest(account, code) == *_digest;
}

QCoro::Task<RegisterVerifyPresenterImpl::Next> RegisterVerifyPresenterImpl::startRegister(const QString& accountText,
                                                                                          const QString& codeText) {
    if (validateAccount(accountText) || validateCode(codeText)) co_return Next::Stay;
    if (_busy) co_return Next::Stay;
    const QString account = accountText.trimmed();
    const QString code = codeText.trimmed();
    if (!fakeCheckVerifyCode(account, code)) {
        functions::toast(S::current().verify_code_wrong());
        co_return Next::Stay;
    }
    if (_mode == kModeFindPwd) co_return Next::SetPwdPage;
    if (_mode == kModeRegister) co_return Next::RegisterInfoPage;
    const auto& user = accountManager().user();
    // A user with neither e-mail nor phone has to choose a password along with the binding, hence
    // the separate page.
    const bool hasLogin = user && (!functions::textIsEmpty(user->email) || !functions::textIsEmpty(user->phone));
    if (!hasLogin) co_return Next::SetPwdBindPage;
    // The references passed on point to locals of this coroutine, which stay alive until the
    // binding has finished.
    const bool bound = co_await _bindAccount(account, code);
    co_return bound ? Next::Bound : Next::Stay;
}

QCoro::Task<bool> RegisterVerifyPresenterImpl::_bindAccount(const QString& account, const QString& code) {
    _busy = true;
    _changed();
    const std::shared_ptr<bool> alive = _alive;
    const APIResult result = co_await AccountAPI().bindAccount(accountManager().getLoginUserId(), account, code);
    const User* user = result.isSuccess() ? result.dataAs<User>() : nullptr;
    // Bound means that the server returned the user and AccountManager accepted it. This runs even
    // when the page is gone; only the busy flag below needs the presenter.
    const bool bound = user && accountManager().updateInfo(*user);
    if (*alive) {
        _busy = false;
        _changed();
    }
    co_return bound;
}
