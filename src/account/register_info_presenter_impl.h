#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// The registration of a new account with the code that passed the
// verification page: the nickname, the avatar the picker last reported and
// the password (sent as its digest only). Busy while the request runs; a
// second submit meanwhile does nothing.
class RegisterInfoPresenterImpl {
public:
    RegisterInfoPresenterImpl(QString account, QString code);
    ~RegisterInfoPresenterImpl();

    static std::optional<QString> validateNickname(const QString& nickname);
    static std::optional<QString> validatePassword(const QString& password);

    bool busy() const { return _busy; }
    void setAvatar(const QString& avatar) { _avatar = avatar; }
    const std::optional<QString>& avatar() const { return _avatar; }
    void setBusyListener(std::function<void()> listener) { _busyListener = std::move(listener); }

    // "account/register"; true when the page closes (the account exists;
    // the login is stored unless the reply lacked a token). Once sent, the
    // registration and the login it brings run to their end when the page
    // goes meanwhile.
    QCoro::Task<bool> submitProfile(const QString& nickname, const QString& password);

private:
    static QCoro::Task<bool> registerWork(QString account, QString code, QString nickname, int gender, QString password,
                                          std::optional<QString> avatar);

    void _setBusy(bool busy);

    QString _account;
    QString _code;
    int _gender = 1;
    std::optional<QString> _avatar;
    bool _busy = false;
    std::function<void()> _busyListener;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
