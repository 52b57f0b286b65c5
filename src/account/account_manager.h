#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "bean/user.h"
#include "utils/login_session.h"

struct BillCategoryMove;

// Who is logged in: the user record and the login token the server issued.
// Both are kept encrypted in the preference store; the manager loads them at
// start-up, stores them after a login or a profile change, drops them at
// logout and announces each change on the event bus ("account.change" for a
// login or logout, "account.refresh" for a new user record, both with the
// login state).
//
// Logged in means both a user record and a token are held. The manager is
// the login source of the preference store's user scope, of the database
// upgrade and of every utility that reads LoginSession.
//
// One instance for the process, made on first use. UI thread only.
class AccountManager final : public LoginSession {
public:
    // What the logout asks of parts that live above this layer. Either may be
    // empty.
    struct LogoutHooks {
        // Turns the app lock off; called while the user's scope still holds.
        std::function<void()> clearAppLock;
        // Stops a running bill sync.
        std::function<void()> interruptSync;
    };

    static AccountManager& instance();
    // Drops the instance and its hooks and takes the login source out of the
    // seams; the next instance() starts logged out with nothing read.
    static void resetForTests();
    static void setLogoutHooks(LogoutHooks hooks);

    AccountManager(const AccountManager&) = delete;
    AccountManager& operator=(const AccountManager&) = delete;
    ~AccountManager() override;

    const std::optional<User>& user() const { return _user; }
    bool hasToken() const { return _token.has_value(); }
    // The login token for the request headers; none when not held.
    const std::optional<QString>& token() const { return _token; }

    // Reads the stored user and token (moving the older plain-text keys to
    // the encrypted ones) and installs the manager into the login seams. A
    // stored value that cannot be read is logged and the reading stops there:
    // the application starts logged out, or with the user but without a token.
    std::optional<User> init();

    bool isLogin() const;
    // The user's id when logged in, else the empty text.
    QString getLoginUserId() const;
    // True when logged in; otherwise toasts the message (the catalog's
    // "Please log in first" when none is given) and gives false.
    bool checkLogin(const std::optional<QString>& toastMsg = std::nullopt) const;

    // Holds the login reply's user and token without storing or announcing
    // them; true when both are present. The cached configuration switches
    // are read again from the new scope.
    bool onPreLogin(const std::optional<User>& user, const std::optional<QString>& token);
    // Stores the held user and token, makes the bills recorded while nobody
    // was logged in the user's, restores the current book of the user and
    // announces the login. With the moves, those bills take the account's
    // categories as they become the user's (GuestCategories).
    void afterLogin();
    void afterLogin(const QList<BillCategoryMove>& guestCategories);
    // Holds and stores a changed user record; announces it when asked. False
    // (and nothing changes) for none.
    bool updateInfo(const std::optional<User>& user, bool notify = true);
    // The local logout: turns the app lock off, resets the user caches of the
    // configuration switches, removes the token, stops the sync, drops the
    // user, falls back to the local default book and announces the logout.
    // Always true.
    bool onLogout();

    // Posts "account.change" with the login state.
    void notifyLogin();

    // LoginSession
    bool isLoggedIn() const override { return isLogin(); }
    QString loginUserId() const override { return getLoginUserId(); }

private:
    AccountManager();

    void _notifyRefresh();
    void _adoptGuestBills(const QList<BillCategoryMove>& categories);
    std::optional<User> _readUser();
    std::optional<QString> _readToken();
    void _saveUserInfo(const std::optional<User>& user);
    bool _saveToken(const std::optional<QString>& token);
    void _installSession();

    std::optional<User> _user;
    std::optional<QString> _token;

    static std::unique_ptr<AccountManager> _instance;
};

// The global access to the login account holder.
AccountManager& accountManager();
