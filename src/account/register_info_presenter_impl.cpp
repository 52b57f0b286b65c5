/*
 * Registers an account and turns the reply into a login on this device. submitProfile checks the
 * input, marks the presenter busy and hands copies of all values to the static registerWork, which
 * talks to the server, stores the login and prepares the categories. Since that work holds no
 * pointer to the presenter, only the busy flag depends on the page still being there.
 */
#include "account/register_info_presenter_impl.h"

#include "account/account_manager.h"
#include "account/guest_categories.h"
#include "account/login_presenter_impl.h"
#include "core/functions/confirmed_work.h"
#include "core/functions/functions.h"
#include "core/kv/kv.h"
#include "core/network/api/account_api.h"
#include "core/network/parser/login_data.h"
#include "generated/l10n/s.h"

RegisterInfoPresenterImpl::RegisterInfoPresenterImpl(QString account, QString code)
    : _account(std::move(account)), _code(std::move(code)) {}

RegisterInfoPresenterImpl::~RegisterInfoPresenterImpl() { *_alive = false; }

std::optional<QString> RegisterInfoPresenterImpl::validateNickname(const QString& nickname) {
    if (nickname.trimmed().isEmpty()) return S::current().nickname_input_hint();
    return std::nullopt;
}

std::optional<QString> RegisterInfoPresenterImpl::validatePassword(const QString& password) {
    return LoginPresenterImpl::validatePassword(password);
}

void RegisterInfoPresenterImpl::_setBusy(bool busy) {
    _busy = busy;
    if (_busyListener) _busyListener();
}

QCoro::Task<bool> RegisterInfoPresenterImpl::submitProfile(const QString& nicknameText, const QString& passwordText) {
    if (_busy || validateNickname(nicknameText) || validatePassword(passwordText)) co_return false;
    _setBusy(true);
    const std::shared_ptr<bool> alive = _alive;
    const bool registered = co_await ConfirmedWork::start(registerWork(
        _account, _code, nicknameText.trimmed(), _gender, passwordText.trimmed(), _avatar));
    // The presenter may be gone after the wait, so the shared flag is asked before any member is
    // touched. After a success busy stays set, which blocks another submit while the page closes.
    if (!registered && *alive) _setBusy(false);
    co_return registered;
}

QCoro::Task<bool> RegisterInfoPresenterImpl::registerWork(QString account, QString code, QString nickname, int gender,
                                                          QString password, std::optional<QString> avatar) {
    const APIResult result = co_await AccountAPI().registerAccount(nickname, gender, password, code, account, avatar);
    if (!result.isSuccess()) co_return false;
    const LoginData* login = result.dataAs<LoginData>();
    std::optional<QList<BillCategoryMove>> categories;
    // A success without login data, or a login that onPreLogin refuses, leaves categories unset
    // and so takes the failure branch below.
    if (login && accountManager().onPreLogin(login->user, login->token)) {
        // The bills recorded before the sign-up take the new account's
        // categories; where that cannot be done now they wait, untouched,
        // for the first login.
        const QString userId = accountManager().getLoginUserId();
        categories = co_await guest_categories::prepare(userId);
        // Another user may have become current during the wait; categories prepared for the
        // earlier id must not be applied to that one.
        if (accountManager().getLoginUserId() != userId) categories.reset();
    }
    if (categories) {
        accountManager().afterLogin(*categories);
    } else {
        // The account exists, but this device holds no login for it.
        accountManager().onPreLogin(std::nullopt, std::nullopt);
        functions::toast(S::lookup(QStringLiteral("login_failed_suffix")));
    }
    // Both branches come here, so the account is remembered for the login page even when no login
    // was kept.
    KV::saveSysString(QStringLiteral("login_account"), account);
    KV::saveSysInt(QStringLiteral("login_platform"), LoginPresenterImpl::platformOfAccount(account));
    co_return true;
}
