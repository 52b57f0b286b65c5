/*
 * Asks for an account and a verification code and leads on to the step its mode calls for. The
 * presenter requests and checks codes and reports back through onVerifyStateChanged and
 * onCodeSent, from which the page updates its code button, spinner and next button. A successful
 * check yields a Next value that selects the following page or closes this one. A page left open
 * beneath its successor is closed later by bus events: a login, or a new password in the recovery
 * mode.
 */
#include "ui/account/register_verify_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "core/platform/delays.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/location_widget.h"
#include "ui/account/register_info_page.h"
#include "ui/account/set_pwd_page.h"
#include "ui/base/account_input_decoration.h"
#include "ui/base/language_applier.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"

// The presenter receives the page as its view before the widgets exist, so it must not report to
// the view from its own constructor. A mode that is neither registration nor password recovery
// gets the e-mail binding title.
RegisterVerifyPage::RegisterVerifyPage(int mode, const QString& account, QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<RegisterVerifyPresenterImpl>(mode, this)) {
    setObjectName(QStringLiteral("RegisterVerifyPage"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.title = mode == RegisterVerifyPresenterImpl::kModeRegister ? s.register_account()
                    : mode == RegisterVerifyPresenterImpl::kModeFindPwd ? s.find_password()
                                                                        : s.bind_email();
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();
    if (mode == RegisterVerifyPresenterImpl::kModeRegister) column->addWidget(account_page_kit::buildWelcome(content));
    column->addWidget(new LocationWidget(content));
    _account = account_page_kit::buildField(
        content, mode == RegisterVerifyPresenterImpl::kModeFindPwd ? s.login_phone_or_email() : s.email(), QString());
    _account.edit->setObjectName(QStringLiteral("VerifyAccountField"));
    // The prefilled account is set before textChanged is connected; that handler reaches
    // _showCodeButton, which needs _getCode, still null here.
    _account.edit->setText(account);
    column->addWidget(_account.decoration);

    _code = account_page_kit::buildField(content, S::current().register_code_label(), QString());
    _code.edit->setObjectName(QStringLiteral("VerifyCodeField"));
    _code.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    _getCode = new QPushButton(s.login_get_verify_code(), _code.decoration);
    _getCode->setObjectName(QStringLiteral("VerifyGetCodeButton"));
    _getCode->setFlat(true);
    _getCode->setCursor(Qt::PointingHandCursor);
    _codeBusy = new ZTActivityIndicator(QColor(), 12, _code.decoration);
    _codeBusy->setFixedSize(24, 48);
    _codeBusy->hide();
    // At the right end of the field's box (8 below the top, 48 high).
    auto* codeRow = new QHBoxLayout(_code.decoration);
    codeRow->setContentsMargins(0, 8, 12, 0);
    codeRow->addStretch(1);
    _getCode->setFixedHeight(48);
    codeRow->addWidget(_getCode, 0, Qt::AlignTop);
    codeRow->addWidget(_codeBusy, 0, Qt::AlignTop);
    _codeBusy->setContentsMargins(0, 12, 0, 12);
    // The button and spinner lie over the field's right end; this margin keeps the typed code from
    // running beneath them.
    _code.edit->setTextMargins(0, 0, 160, 0);
    base::followTheme(_getCode, [this] {
        _getCode->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: %2px; }"
                                               "QPushButton:focus { text-decoration: underline; }")
                                    .arg(base::theme().colorScheme.secondary.name())
                                    .arg(base::theme().bodyMedium.size));
    });
    QVBoxLayout* codeBlock = new QVBoxLayout();
    codeBlock->setSpacing(0);
    codeBlock->addWidget(_code.decoration);
    auto* cannot = new QPushButton(s.login_cannot_get_verify_code(), content);
    cannot->setObjectName(QStringLiteral("VerifyCannotGetCode"));
    cannot->setFlat(true);
    cannot->setCursor(Qt::PointingHandCursor);
    base::followTheme(cannot, [cannot] {
        cannot->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                                             "text-decoration: underline; font-size: %2px; padding: 12px 0; }")
                                  .arg(base::theme().textCaption.name())
                                  .arg(base::theme().bodySmall.size));
    });
    connect(cannot, &QPushButton::clicked, this, [this] {
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        platform_utils::DialogReactOptions dialog;
        dialog.title = S::current().common_tips();
        dialog.message = S::current().login_cannot_get_verify_code_weixin();
        dialog.confirmText = S::current().common_i_see();
        dialog.withCancel = false;
        platform_utils::showDialogReact(std::move(dialog));
    });
    codeBlock->addWidget(cannot, 0, Qt::AlignRight);
    column->addLayout(codeBlock);

    QPointer<RegisterVerifyPage> self(this);
    _next = new ProcessButton(s.common_next(), [self] {
        if (self) self->startRegister();
    }, {}, content);
    _next->setObjectName(QStringLiteral("VerifyNextButton"));
    // Stays hidden until onVerifyStateChanged finds that the presenter has a digest.
    _next->hide();
    column->addWidget(_next);
    column->addStretch(1);

    connect(_getCode, &QPushButton::clicked, this, [this] { getVerifyCode(); });
    connect(_account.edit, &QLineEdit::returnPressed, this, [this] { _code.edit->setFocus(); });
    connect(_account.edit, &QLineEdit::textChanged, this, [this] { _showCodeButton(); });
    connect(_code.edit, &QLineEdit::returnPressed, this, [this] { startRegister(); });
    setTabOrder(_account.edit, _code.edit);
    setTabOrder(_code.edit, _getCode);
    setTabOrder(_getCode, _next);
    // The code button's countdown is composed: it is written again in the
    // new language (the field labels and the other texts follow by
    // themselves).
    followLanguage(this, [this] { _showCodeButton(); });
    // Comes last so that the widgets the event and view callbacks use are already there; the
    // destructor's dispose is its counterpart.
    initState();
}

// dispose runs in the destructor's body, while the presenter and the other members still exist.
RegisterVerifyPage::~RegisterVerifyPage() { dispose(); }

// Account changes that do not end in a login, such as a logout, leave the page open. The password
// event is subscribed to in recovery mode alone: SetPwdPage closes itself, sends the event, and
// this page then closes too.
std::optional<BaseState::EventMap> RegisterVerifyPage::initEventBus() {
    QPointer<RegisterVerifyPage> self(this);
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([self](const QVariant&) {
                         if (self && accountManager().isLogin()) popRoute(self);
                     }));
    if (_presenter->mode() == RegisterVerifyPresenterImpl::kModeFindPwd)
        map.emplace_back(EventNames::accountSetPwdSuccess, handler([self](const QVariant&) {
                             if (self) popRoute(self);
                         }));
    return map;
}

void RegisterVerifyPage::getVerifyCode() { _presenter->getVerifyCode(_account.edit->text()); }

// Shows either the code button or the spinner in the same place, by the busy state, and then
// rewrites the button's text, since a finished request may have started a waiting time.
void RegisterVerifyPage::onVerifyStateChanged() {
    _getCode->setVisible(!_presenter->busy());
    _codeBusy->setVisible(_presenter->busy());
    _next->setVisible(_presenter->hasDigest());
    _showCodeButton();
}

// The remaining seconds are asked for anew on each call and not counted down here, so a late tick
// or a changed account still shows the right number. With 42 seconds left the text carries 42 and
// a tick is set for 1000 ms later; at 0 the plain text returns and no further tick is set. While
// busy the wait counts as 0.
void RegisterVerifyPage::_showCodeButton() {
    const int seconds = _presenter->busy() ? 0 : _presenter->secondsUntilNextCode(_account.edit->text());
    const S& s = S::current();
    _getCode->setText(seconds > 0 ? S::lookup(QStringLiteral("login_get_verify_code_again_in"))
                                        .replace(QStringLiteral("{0}"), QString::number(seconds))
                                  : s.login_get_verify_code());
    // A nonzero _codeTick marks a pending tick. This function also runs on every change of the
    // account text, and without the check each keystroke would start another chain of timers.
    if (seconds > 0 && _codeTick == 0) {
        _codeTick = Delays::current().after(1000, this, [this] {
            // Cleared before the call below, which otherwise would take the tick for pending and
            // end the countdown after one second.
            _codeTick = 0;
            _showCodeButton();
        });
    }
}

void RegisterVerifyPage::onCodeSent() { _code.edit->setFocus(); }

void RegisterVerifyPage::startRegister() { _startRegister(); }

// Checks both fields first, so both errors can show at once, and goes to the presenter only when
// neither has one.
QCoro::Task<> RegisterVerifyPage::_startRegister() {
    const auto accountError = RegisterVerifyPresenterImpl::validateAccount(_account.edit->text());
    const auto codeError = RegisterVerifyPresenterImpl::validateCode(_code.edit->text());
    _account.setError(accountError);
    _code.setError(codeError);
    if (accountError || codeError) co_return;
    // These copies are what the presenter checks and what the next page receives, even if the
    // fields are edited during the wait.
    const QString account = _account.edit->text().trimmed();
    const QString code = _code.edit->text().trimmed();
    QPointer<RegisterVerifyPage> self(this);
    const auto next = co_await _presenter->startRegister(account, code);
    // The switch below uses the page itself, so it must not run if the page was destroyed during
    // the wait.
    if (!self) co_return;
    using Next = RegisterVerifyPresenterImpl::Next;
    switch (next) {
    // In this case and the next the page stays open beneath the new one; the events in
    // initEventBus close it.
    case Next::SetPwdPage: gotoPage(this, new SetPwdPage(SetPwdPresenterImpl::kModeResetPassword, account, code)); break;
    case Next::RegisterInfoPage: gotoPage(this, new RegisterInfoPage(account, code)); break;
    case Next::Bound: popRoute(this); break;
    case Next::SetPwdBindPage: {
        // This page gives its place to the password page.
        QWidget* window = this->window();
        popRoute(this);
        gotoPage(window, new SetPwdPage(SetPwdPresenterImpl::kModeBindAccount, account, code));
        break;
    }
    case Next::Stay: break;
    }
}
