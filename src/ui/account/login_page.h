#pragma once

#include <QWidget>
#include <memory>

#include "account/login_presenter_impl.h"
#include "core/eventbus/base_state.h"
#include "ui/account/account_page_kit.h"

class ProcessButton;
class QToolButton;
class LocationWidget;

// Where a person signs in: an account (e-mail or phone number) and a
// password, or WeChat; and the ways to registration and password recovery.
// Closes itself once a login is stored ("account.change").
class LoginPage : public QWidget, public LoginView, public BaseState {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
    ~LoginPage() override;

    std::optional<EventMap> initEventBus() override;
    void onLoginBusyChanged() override;
    void onLocationChanged() override;

    LoginPresenterImpl& presenter() { return *_presenter; }
    QLineEdit* accountField() const { return _account.edit; }
    QLineEdit* passwordField() const { return _password.edit; }
    ProcessButton* loginButton() const { return _login; }
    LocationWidget* locationTile() const { return _location; }
    QToolButton* thirdButton(int code) const;

    // The password sign-in: the form's checks, then the presenter.
    void gotoLogin();
    // The hint that this system has no third-party sign-in.
    static void showThirdHint(QWidget* context);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildThirdLoginItems(QWidget* parent);

    std::unique_ptr<LoginPresenterImpl> _presenter;
    account_page_kit::FormField _account;
    account_page_kit::FormField _password;
    ProcessButton* _login = nullptr;
    LocationWidget* _location = nullptr;
    QList<QToolButton*> _third;
    bool _guessed = false;
};
