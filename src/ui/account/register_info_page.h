/*
 * Declares the registration page that owns its presenter and exposes its fields and button through
 * accessors.
 */
#pragma once

#include <QWidget>
#include <memory>

#include "account/register_info_presenter_impl.h"
#include "ui/account/account_page_kit.h"

class AvatarChangeWidget;
class ProcessButton;

// The new account's nickname, avatar and password, after its code passed.
class RegisterInfoPage : public QWidget {
    Q_OBJECT
public:
    RegisterInfoPage(const QString& account, const QString& code, QWidget* parent = nullptr);
    ~RegisterInfoPage() override;

    RegisterInfoPresenterImpl& presenter() { return *_presenter; }
    QLineEdit* nicknameField() const { return _nickname.edit; }
    QLineEdit* passwordField() const { return _password.edit; }
    ProcessButton* doneButton() const { return _done; }
    AvatarChangeWidget* avatar() const { return _avatar; }

    void submitProfile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The coroutine behind submitProfile; it is kept private because callers get no result and
    // need not await it.
    QCoro::Task<> _submitProfile();

    std::unique_ptr<RegisterInfoPresenterImpl> _presenter;
    // The widgets are created in the constructor with the page's content as parent, so Qt's parent
    // chain frees them and these pointers do not own.
    AvatarChangeWidget* _avatar = nullptr;
    account_page_kit::FormField _nickname;
    account_page_kit::FormField _password;
    ProcessButton* _done = nullptr;
};
