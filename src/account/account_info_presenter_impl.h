#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "account/wechat_auth_helper.h"
#include "bean/user.h"

// One binding row of the account page.
struct AccountBind {
    int code = 0;  // User::kPlatformPhone, kPlatformWechat or kPlatformEmail
    QString title;
    std::optional<QString> value;  // none shows "Not Bound"
};

// What the account page shows of its presenter's work.
class AccountInfoView {
public:
    virtual ~AccountInfoView() = default;
    // A row's binding started or ended, or the shown nickname changed.
    virtual void onAccountInfoChanged() {}
    // WeChat is bound to another account: the server's message.
    virtual void showHasBindWXTips(const QString& message) { (void)message; }
};

// The account page's work: the binding rows and their bind and unbind
// requests, the nickname, the avatar commit when the page closes, and the
// logout. Changes go to the server first; the user record it answers
// replaces the stored one.
class AccountInfoPresenterImpl {
public:
    explicit AccountInfoPresenterImpl(AccountInfoView* view = nullptr);
    ~AccountInfoPresenterImpl();

    // The rows for the user, in the page's order, each only when it applies.
    static QList<AccountBind> bindRows(const User& user);
    // False for an account registered with its phone and no other login.
    static bool canUnbindPhone(const User& user);

    const QString& shownNickname() const { return _shownNickname; }
    bool isBinding(int code) const { return _binding.contains(code); }
    // The WeChat bridge, only for accounts not registered with WeChat.
    WeChatAuthHelper* wechat() { return _wechat.get(); }
    void initWeChat();

    QCoro::Task<bool> unBindAccount(int code);
    QCoro::Task<bool> doBindWeiXin(const QString& code, bool webAuth);

    // The nickname editor's text. False, and nothing changes, for the
    // stored name unchanged; an empty name is refused with a toast.
    bool onSetName(const QString& text);
    // "user/update" with the name and/or the avatar; on success the stored
    // user takes the name.
    static QCoro::Task<bool> updateInfo(std::optional<QString> name, std::optional<QString> avatar);

    // The avatar the control reported last.
    void setNewAvatar(const QString& avatar) { _newAvatar = avatar; }
    const std::optional<QString>& newAvatar() const { return _newAvatar; }
    // When the page closes: stores the new avatar, logs the change and sends
    // it; a refused send puts the old avatar back in the stored user. Not
    // waited for; it outlives the presenter.
    void commitAvatar();
    static QCoro::Task<bool> commitAvatar(QString oldAvatar, QString newAvatar);

    // "account/logout", then the local logout whatever its outcome.
    static QCoro::Task<> logout();

private:
    void _startBind(int code);
    void _stopBind(int code);
    void _changed();

    AccountInfoView* _view;
    QString _shownNickname;
    std::optional<QString> _newAvatar;
    QSet<int> _binding;
    std::unique_ptr<WeChatAuthHelper> _wechat;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
