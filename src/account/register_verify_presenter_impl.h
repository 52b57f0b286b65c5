#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// What the verification page shows of its presenter's work.
class RegisterVerifyView {
public:
    virtual ~RegisterVerifyView() = default;
    // The busy flag or the code digest changed.
    virtual void onVerifyStateChanged() {}
    // A code was sent: the code field takes the focus.
    virtual void onCodeSent() {}
};

// The verification page's work: asking the server for a code (one request
// per account per 10 seconds of this page's life, one at a time), checking
// the typed code against the digest the server sent with it (the check only
// spares a round trip; the server checks the code again), and the step that
// follows by mode.
class RegisterVerifyPresenterImpl {
public:
    static constexpr int kModeRegister = 0;
    static constexpr int kModeFindPwd = 1;
    static constexpr int kModeBindEmail = 3;
    static constexpr qint64 kCodeIntervalMs = 10000;

    // What the next step opens.
    enum class Next { Stay, SetPwdPage, RegisterInfoPage, Bound, SetPwdBindPage };

    explicit RegisterVerifyPresenterImpl(int mode, RegisterVerifyView* view = nullptr);
    ~RegisterVerifyPresenterImpl();

    int mode() const { return _mode; }
    bool busy() const { return _busy; }
    bool hasDigest() const { return _digest.has_value(); }

    static std::optional<QString> validateAccount(const QString& account);
    static std::optional<QString> validateCode(const QString& code);

    // "Get Verification Code".
    QCoro::Task<> getVerifyCode(const QString& account);
    // Whole seconds, rounded up, until a code request for the account is
    // sent again; 0 when it would be sent now.
    int secondsUntilNextCode(const QString& account) const;
    // The typed code against the stored digest; no digest, no match.
    bool fakeCheckVerifyCode(const QString& account, const QString& code) const;
    // "Next step": the fields must have passed their checks. In bind mode a
    // user with an e-mail or a phone is bound at once.
    QCoro::Task<Next> startRegister(const QString& account, const QString& code);

private:
    QCoro::Task<bool> _bindAccount(const QString& account, const QString& code);
    void _changed();

    int _mode;
    RegisterVerifyView* _view;
    bool _busy = false;
    std::optional<QString> _digest;
    QHash<QString, qint64> _requestTimes;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
