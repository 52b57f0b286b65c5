#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The new password of the password page: mode 1 sets it for the account
// (password recovery, "account/setpwd"), mode 2 binds the account to the
// logged-in user with it ("account/bindaccount"). Busy while the request
// runs; a second submit meanwhile does nothing.
class SetPwdPresenterImpl {
public:
    static constexpr int kModeResetPassword = 1;
    static constexpr int kModeBindAccount = 2;

    SetPwdPresenterImpl(int mode, QString account, QString code);
    ~SetPwdPresenterImpl();

    int mode() const { return _mode; }
    bool busy() const { return _busy; }
    void setBusyListener(std::function<void()> listener) { _busyListener = std::move(listener); }

    // True when the page closes. After a new password "account.setpwd.success"
    // is sent (once the caller has closed its page: see onClosed).
    QCoro::Task<bool> onNext(const QString& password);

private:
    void _setBusy(bool busy);

    int _mode;
    QString _account;
    QString _code;
    bool _busy = false;
    std::function<void()> _busyListener;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
