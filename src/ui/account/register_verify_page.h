#pragma once

#include <QWidget>
#include <memory>

#include "account/register_verify_presenter_impl.h"
#include "core/eventbus/base_state.h"
#include "ui/account/account_page_kit.h"

class ProcessButton;
class QPushButton;
class ZTActivityIndicator;

// Asks for the account, requests the verification code and checks it; then,
// by its mode, registration, a new password or the binding of an e-mail.
class RegisterVerifyPage : public QWidget, public RegisterVerifyView, public BaseState {
    Q_OBJECT
public:
    explicit RegisterVerifyPage(int mode, const QString& account = QString(), QWidget* parent = nullptr);
    ~RegisterVerifyPage() override;

    std::optional<EventMap> initEventBus() override;
    void onVerifyStateChanged() override;
    void onCodeSent() override;

    RegisterVerifyPresenterImpl& presenter() { return *_presenter; }
    QLineEdit* accountField() const { return _account.edit; }
    QLineEdit* codeField() const { return _code.edit; }
    QPushButton* codeButton() const { return _getCode; }
    ProcessButton* nextButton() const { return _next; }

    void getVerifyCode();
    void startRegister();

private:
    QCoro::Task<> _startRegister();
    // The code button's text: while a new request for the typed account
    // would be refused, the seconds until it is sent again, counted down.
    void _showCodeButton();

    std::unique_ptr<RegisterVerifyPresenterImpl> _presenter;
    account_page_kit::FormField _account;
    account_page_kit::FormField _code;
    QPushButton* _getCode = nullptr;
    ZTActivityIndicator* _codeBusy = nullptr;
    ProcessButton* _next = nullptr;
    quint64 _codeTick = 0;
};
