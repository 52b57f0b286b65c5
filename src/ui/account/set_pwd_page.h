#pragma once

#include <QWidget>
#include <memory>

#include "account/set_pwd_presenter_impl.h"
#include "ui/account/account_page_kit.h"

class ProcessButton;

// A new password: for password recovery (mode 1) or with the binding of an
// e-mail to an account that has none (mode 2).
class SetPwdPage : public QWidget {
    Q_OBJECT
public:
    SetPwdPage(int mode, const QString& account, const QString& code, QWidget* parent = nullptr);
    ~SetPwdPage() override;

    SetPwdPresenterImpl& presenter() { return *_presenter; }
    QLineEdit* passwordField() const { return _password.edit; }
    ProcessButton* nextButton() const { return _next; }
    void onNext();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> _onNext();

    std::unique_ptr<SetPwdPresenterImpl> _presenter;
    account_page_kit::FormField _password;
    ProcessButton* _next = nullptr;
};
