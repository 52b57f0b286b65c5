/*
 * Builds the page that deletes an account after its password is typed. Each edit runs _verify,
 * which switches the button and _enabled together; the button and the Return key both lead to
 * gotoDelete. That starts a coroutine on the presenter and closes the page only when the deletion
 * succeeded.
 */
#include "ui/account/delete/delete_account_by_pwd.h"

#include <QPointer>
#include <QVBoxLayout>

#include "generated/l10n/s.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"

DeleteAccountByPwd::DeleteAccountByPwd(QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<DeleteAccountPresenterImpl>()) {
    setObjectName(QStringLiteral("DeleteAccountByPwd"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.title = s.cancel_account_title();
    options.withDivider = true;
    options.padding = QMargins(20, 24, 20, 24);
    options.spacing = 20;
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();
    _password = account_page_kit::buildField(content, s.input_password(), s.cancel_account_by_password(), true, 20);
    _password.edit->setObjectName(QStringLiteral("DeleteAccountPassword"));
    column->addWidget(_password.decoration);
    QPointer<DeleteAccountByPwd> self(this);
    ProcessButtonOptions red;
    red.bgColor = QColor(0xE5, 0x39, 0x35);
    red.textColor = Qt::white;
    _button = new ProcessButton(s.cancel_account_confirm(), [self] {
        if (self) self->gotoDelete();
    }, red, content);
    _button->setObjectName(QStringLiteral("DeleteAccountConfirm"));
    column->addWidget(_button);
    column->addStretch(1);
    connect(_password.edit, &QLineEdit::textChanged, this, [this] { _verify(); });
    connect(_password.edit, &QLineEdit::returnPressed, this, [this] { gotoDelete(); });
    _presenter->setLoadingListener([self] {
        if (self) self->_button->setLoading(self->_presenter->loading());
    });
    // _enabled starts as false and _verify returns early when nothing changes, so the button must
    // be disabled here to agree with it.
    _button->setEnabled(false);
}

DeleteAccountByPwd::~DeleteAccountByPwd() = default;

void DeleteAccountByPwd::_verify() {
    const bool enabled = DeleteAccountPresenterImpl::passwordEnabled(_password.edit->text());
    if (enabled == _enabled) return;
    _enabled = enabled;
    _button->setEnabled(enabled);
}

void DeleteAccountByPwd::gotoDelete() {
    // Return in the field calls this directly, whatever the button's state, so the check is
    // repeated here.
    if (!_enabled) return;
    QPointer<DeleteAccountByPwd> self(this);
    // The lambda captures nothing: parameters are copied into the coroutine frame, while captures
    // would die with the temporary lambda at the first suspension.
    [](QPointer<DeleteAccountByPwd> self, DeleteAccountPresenterImpl* presenter, QString password) -> QCoro::Task<> {
        const bool deleted = co_await presenter->deleteByPassword(password);
        // The page may have been closed during the wait; self is then null.
        if (self && deleted) popRoute(self);
    }(self, _presenter.get(), _password.edit->text());
}
