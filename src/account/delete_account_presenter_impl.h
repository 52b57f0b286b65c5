#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "account/wechat_auth_helper.h"

// The deletion of the account: by its password (accounts registered with a
// phone number or an e-mail) or by a fresh authorisation of the platform it
// was registered with (WeChat, Weibo, QQ). A confirmed deletion forgets the
// remembered sign-in account and logs out locally, which announces
// "account.change".
class DeleteAccountPresenterImpl {
public:
    DeleteAccountPresenterImpl();
    ~DeleteAccountPresenterImpl();

    // Whether the password page (2, 6) or the authorisation page proves it.
    static bool deletesByPassword(std::optional<int> platform);
    // "Start Cancelation" is usable from 4 trimmed characters on.
    static bool passwordEnabled(const QString& password);

    bool loading() const { return _loading; }
    void setLoadingListener(std::function<void()> listener) { _loadingListener = std::move(listener); }

    // "account/cancelaccount" with the digest of the trimmed password.
    QCoro::Task<bool> deleteByPassword(const QString& password);

    // The authorisation page: the WeChat bridge (WeChat accounts only) and
    // the Weibo bridge's answers are wired here. done runs after a deletion.
    void initAuth(std::function<void()> done);
    // "Start Authorization and Cancelation" by the platform; a message to
    // toast when nothing can start (Apple ID, a bridge not available here).
    std::optional<QString> gotoDelete(QObject* context);
    WeChatAuthHelper* wechat() { return _wechat.get(); }
    // "account/cancelthirdaccount".
    QCoro::Task<bool> doDeleteAccount(int platform, const QString& platformUserId, const QString& accessToken,
                                      bool fromWebAuth = false);
    // The toast of a failed authorisation.
    static void onThirdLoginFailed(const std::optional<QString>& message, const QString& platformName);

    // Forgets "login_account" and logs out.
    static void afterDeleteAccount();

private:
    void _setLoading(bool loading);

    bool _loading = false;
    bool _weiboListening = false;
    std::function<void()> _loadingListener;
    std::function<void()> _done;
    std::unique_ptr<WeChatAuthHelper> _wechat;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
