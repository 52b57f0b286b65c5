/*
 * Completes a registration by collecting an avatar, a nickname and a password for an account and
 * code the page is given. The avatar goes to the presenter as soon as it changes, while the
 * nickname and password are read from the fields on submission. The done button and Enter in the
 * password field lead to the same coroutine, which validates, awaits the presenter and closes the
 * page if the presenter says so.
 */
#include "ui/account/register_info_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "generated/l10n/s.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"

RegisterInfoPage::RegisterInfoPage(const QString& account, const QString& code, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<RegisterInfoPresenterImpl>(account, code)) {
    setObjectName(QStringLiteral("RegisterInfoPage"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.title = s.register_set_info();
    options.closeIcon = true;
    options.padding = QMargins(32, 12, 32, 12);
    options.spacing = 32;
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();
    AvatarChangeWidget::Options avatar;
    RegisterInfoPresenterImpl* presenter = _presenter.get();
    // Because the address is handed over here, submitProfile passes just the two texts.
    avatar.onChanged = [presenter](const QString& address) { presenter->setAvatar(address); };
    _avatar = new AvatarChangeWidget(std::move(avatar), content);
    column->addWidget(_avatar);
    _nickname = account_page_kit::buildField(content, s.nickname(), s.nickname_input_hint(), false, 32);
    _nickname.edit->setObjectName(QStringLiteral("RegisterNicknameField"));
    column->addWidget(_nickname.decoration);
    _password = account_page_kit::buildField(content, s.common_password(), s.input_password_hint(), true, 20);
    _password.edit->setObjectName(QStringLiteral("RegisterPasswordField"));
    column->addWidget(_password.decoration);
    QPointer<RegisterInfoPage> self(this);
    _done = new ProcessButton(s.register_done(), [self] {
        if (self) self->submitProfile();
    }, {}, content);
    _done->setObjectName(QStringLiteral("RegisterDoneButton"));
    column->addWidget(_done);
    column->addStretch(1);
    _presenter->setBusyListener([self] {
        if (self) self->_done->setLoading(self->_presenter->busy());
    });
    connect(_nickname.edit, &QLineEdit::returnPressed, this, [this] { _password.edit->setFocus(); });
    connect(_password.edit, &QLineEdit::returnPressed, this, [this] { submitProfile(); });
    setTabOrder(_avatar, _nickname.edit);
    setTabOrder(_nickname.edit, _password.edit);
    setTabOrder(_password.edit, _done);
}

RegisterInfoPage::~RegisterInfoPage() = default;

// The focus is set on show rather than in the constructor, so it also returns to the nickname when
// the page is shown again.
void RegisterInfoPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _nickname.edit->setFocus();
}

// The task is dropped and not awaited; the coroutine runs at once up to its first suspension, so
// field errors are already set when this returns.
void RegisterInfoPage::submitProfile() { _submitProfile(); }

QCoro::Task<> RegisterInfoPage::_submitProfile() {
    const auto nameError = RegisterInfoPresenterImpl::validateNickname(_nickname.edit->text());
    const auto passwordError = RegisterInfoPresenterImpl::validatePassword(_password.edit->text());
    // Both checks have run before either result is used, so two bad fields are marked together. An
    // empty result is passed on as well, which replaces the error of an earlier attempt.
    _nickname.setError(nameError);
    _password.setError(passwordError);
    if (nameError || passwordError) co_return;
    // The page can be destroyed while the presenter is awaited; after that point members may be
    // touched only if this pointer still holds.
    QPointer<RegisterInfoPage> self(this);
    const bool closes = co_await _presenter->submitProfile(_nickname.edit->text(), _password.edit->text());
    if (self && closes) popRoute(self);
}
