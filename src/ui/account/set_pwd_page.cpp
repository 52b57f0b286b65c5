/*
 * Takes a new password for an account and code the page is given, either to reset a password or to
 * bind an account. The button starts onNext, whose coroutine validates the text, awaits the
 * presenter and closes the page on success. After a reset it also tells the event bus, on which
 * the verification page beneath closes itself.
 */
#include "ui/account/set_pwd_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include "account/login_presenter_impl.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"

SetPwdPage::SetPwdPage(int mode, const QString& account, const QString& code, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<SetPwdPresenterImpl>(mode, account, code)) {
    setObjectName(QStringLiteral("SetPwdPage"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.title = s.set_new_pwd_title();
    options.withDivider = true;
    options.padding = QMargins(20, 20, 20, 20);
    options.spacing = 12;
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();
    _password = account_page_kit::buildField(content, s.common_password(), s.input_password_hint(), true, 20);
    _password.edit->setObjectName(QStringLiteral("SetPwdField"));
    column->addWidget(_password.decoration);
    QPointer<SetPwdPage> self(this);
    _next = new ProcessButton(s.common_next(), [self] {
        if (self) self->onNext();
    }, {}, content);
    _next->setObjectName(QStringLiteral("SetPwdNextButton"));
    column->addWidget(_next);
    column->addStretch(1);
    // The button's loading state follows the presenter, so _onNext need not switch it on and off
    // around its wait.
    _presenter->setBusyListener([self] {
        if (self) self->_next->setLoading(self->_presenter->busy());
    });
}

SetPwdPage::~SetPwdPage() = default;

void SetPwdPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _password.edit->setFocus();
}

void SetPwdPage::onNext() { _onNext(); }

QCoro::Task<> SetPwdPage::_onNext() {
    const auto error = LoginPresenterImpl::validatePassword(_password.edit->text());
    _password.setError(error);
    if (error) co_return;
    QPointer<SetPwdPage> self(this);
    // Kept in a local because it is needed after popRoute, when the page and its presenter may no
    // longer be usable.
    const int mode = _presenter->mode();
    const bool done = co_await _presenter->onNext(_password.edit->text());
    // A failed attempt leaves the page open with the typed password, ready for another try.
    if (!self || !done) co_return;
    // This page goes first, then the event: its receiver pops its own route, which lies beneath
    // this one.
    popRoute(self);
    if (mode == SetPwdPresenterImpl::kModeResetPassword) EventBus::instance().sendEvent(EventNames::accountSetPwdSuccess);
}
