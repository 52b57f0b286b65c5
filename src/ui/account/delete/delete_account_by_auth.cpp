/*
 * Builds the page that deletes an account after a new authorisation by another platform. The
 * constructor lays out the tips and a red button, then calls initAuth on the presenter with a
 * callback that closes the page. A wechatAuthCallback event is passed on to the presenter's wechat
 * object, and a button press goes through gotoDelete, which toasts the presenter's message if
 * there is one. The button, presenter and event callbacks hold the page by QPointer, so they do
 * nothing once it is gone.
 */
#include "ui/account/delete/delete_account_by_auth.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_page_kit.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_widget_support.h"

DeleteAccountByAuth::DeleteAccountByAuth(QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<DeleteAccountPresenterImpl>()) {
    setObjectName(QStringLiteral("DeleteAccountByAuth"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.title = s.cancel_account_title();
    options.withDivider = true;
    options.padding = QMargins(20, 24, 20, 24);
    options.spacing = 20;
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();
    const auto& user = accountManager().user();
    // With no user the account is an empty string: the tips are still built, with both of its
    // places left blank.
    const QString a = user ? user->getAccount() : QString();
    _tips = new QLabel(QStringList{s.cancel_account_auth_tips_1(), a, s.cancel_account_auth_tips_2(), a,
                                   s.cancel_account_auth_tips_3()}
                           .join(QLatin1Char(' ')),
                       content);
    _tips->setObjectName(QStringLiteral("DeleteAuthTips"));
    _tips->setWordWrap(true);
    base::followTheme(_tips, [this] { base::styleLabel(_tips, base::theme().bodyMedium.size, 0, base::theme().textCaption); });
    column->addWidget(_tips);
    QPointer<DeleteAccountByAuth> self(this);
    ProcessButtonOptions red;
    red.bgColor = base::theme().colorScheme.error;
    red.textColor = Qt::white;
    _button = new ProcessButton(s.cancel_account_auth_confirm(), [self] {
        if (self) self->gotoDelete();
    }, red, content);
    _button->setObjectName(QStringLiteral("DeleteAuthConfirm"));
    column->addWidget(_button);
    column->addStretch(1);
    _presenter->setLoadingListener([self] {
        if (self) self->_button->setLoading(self->_presenter->loading());
    });
    initState();
    // Comes last because its callback closes the page: by now the widgets and the loading listener
    // are in place.
    _presenter->initAuth([self] {
        if (self) popRoute(self);
    });
}

// dispose runs in the destructor body, while _presenter and the other members still exist.
DeleteAccountByAuth::~DeleteAccountByAuth() { dispose(); }

std::optional<BaseState::EventMap> DeleteAccountByAuth::initEventBus() {
    QPointer<DeleteAccountByAuth> self(this);
    EventMap map;
    map.emplace_back(EventNames::wechatAuthCallback, handler([self](const QVariant& argument) {
                         const QVariantList list = argument.toList();
                         // list[0] and list[1] are read next, so the size must be exactly two. An
                         // argument that cannot become a list gives an empty one and is dropped.
                         if (self && self->_presenter->wechat() && list.size() == 2)
                             self->_presenter->wechat()->onWebAuthCallback(list[0].toString(), list[1].toString());
                     }));
    return map;
}

void DeleteAccountByAuth::gotoDelete() {
    if (const auto message = _presenter->gotoDelete(this)) functions::toast(*message);
}
