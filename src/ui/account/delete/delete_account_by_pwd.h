#pragma once

#include <QWidget>
#include <memory>

#include "account/delete_account_presenter_impl.h"
#include "ui/account/account_page_kit.h"

class ProcessButton;

// Deletes an account registered with a phone number or an e-mail address,
// after its password.
class DeleteAccountByPwd : public QWidget {
    Q_OBJECT
public:
    explicit DeleteAccountByPwd(QWidget* parent = nullptr);
    ~DeleteAccountByPwd() override;
    QLineEdit* passwordField() const { return _password.edit; }
    ProcessButton* deleteButton() const { return _button; }
    bool enabled() const { return _enabled; }
    void gotoDelete();

private:
    void _verify();

    std::unique_ptr<DeleteAccountPresenterImpl> _presenter;
    account_page_kit::FormField _password;
    ProcessButton* _button = nullptr;
    bool _enabled = false;
};
