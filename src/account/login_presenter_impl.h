#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

#include "account/wechat_auth_helper.h"
#include "bean/user.h"

// What the login page shows of its presenter's work.
class LoginView {
public:
    virtual ~LoginView() = default;
    // The in-progress set changed: redraw the busy states.
    virtual void onLoginBusyChanged() {}
    // The overseas mark was set by the guess: redraw the location tile.
    virtual void onLocationChanged() {}
};

// The sign-in of the login page: the password sign-in and the WeChat
// sign-in, each in its fixed order (the account request, pre-login, the
// first data: the book's categories, the client configuration and the book
// list; then the stored login, which announces "account.change", and last
// the remembered account, the platform, the user's switches and books that
// came with the reply). A login whose first data fails is dropped whole:
// nothing is stored and the held user and token are forgotten.
//
// The in-progress set holds 6 while a password sign-in runs and 7 while a
// WeChat sign-in runs; every submit path asks the presenter, so a running
// sign-in is never started twice. Not owned: the view may be absent.
class LoginPresenterImpl {
public:
    explicit LoginPresenterImpl(LoginView* view = nullptr);
    ~LoginPresenterImpl();

    // "account/login" busy (password, also for phone numbers) and WeChat.
    static constexpr int kBusyPassword = User::kPlatformEmail;
    static constexpr int kBusyWeChat = User::kPlatformWechat;

    // The field checks: the message to show, none when valid.
    static std::optional<QString> validateAccount(const QString& account);
    static std::optional<QString> validatePassword(const QString& password);
    // 6 for an account with "@" anywhere, else 2 (a phone number).
    static int platformOfAccount(const QString& account);
    // The remembered account ("login_account"), empty when none.
    static QString rememberedAccount();

    const QSet<int>& inProgress() const { return _inProgress; }
    bool isBusy(int code) const { return _inProgress.contains(code); }

    // Sets the overseas mark when the device's region is not the mainland,
    // the mark is not set yet and the user has never chosen a location
    // (the location tile, the image location sheet); never clears it. mainland: the device
    // region is "CN" (the device's own when none). True when it changed.
    bool guessLocation(std::optional<bool> mainland = std::nullopt);

    // The password sign-in with the field texts; the fields must have
    // passed their checks. True once the login is stored.
    QCoro::Task<bool> gotoLogin(const QString& account, const QString& password);
    // The WeChat sign-in with an authorisation code.
    QCoro::Task<bool> doWeiXinLogin(const QString& code, bool webAuth);
    // The WeChat button: starts an authorisation unless one signs in; false
    // when WeChat sign-in is not available here (the page shows its hint).
    bool loginByWeiXin(QObject* context);

    WeChatAuthHelper& wechat() { return _wechat; }

    // Pre-login and the first data; true once the login is stored.
    static QCoro::Task<bool> onPreLogin(const std::optional<User>& user, const std::optional<QString>& token);
    // The first data of a new login, in order; false at the first failure.
    static QCoro::Task<bool> loadInitData();
    // What the reply brought, after the login was stored.
    static void onLoginSuccess(int code, const nlohmann::ordered_json& data,
                               const std::optional<QString>& recordAccount);

private:
    void _setBusy(int code, bool busy);

    LoginView* _view;
    QSet<int> _inProgress;
    WeChatAuthHelper _wechat;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
