/*
 * Shows a placeholder first and, 250 ms later, a body whose rows are built from the stored user.
 * Account events lead to a full rebuild, or close the page once nobody is logged in, while a
 * notice from the presenter only updates rows that already exist. Unbinding and logging out are
 * put to the user in a dialog before the presenter acts. Callbacks that use the page hold it
 * through a QPointer, because dialogs, events and timers can outlast it.
 */
#include "ui/account/account_info_page.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "core/functions/functions.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/account_page_kit.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/account/delete/delete_accoutn_step1.h"
#include "ui/account/loginrecord/login_record_manage_page.h"
#include "ui/account/register_verify_page.h"
#include "ui/base/navigation.h"
#include "ui/base/overlay_route.h"
#include "ui/base/zelto_dialog.h"
#include "ui/widget/empty_list_hint_widget.h"
#include "ui/widget/zt_app_bar.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/date_utils.h"
#include "utils/platform_utils.h"

namespace {

// Serves two kinds of dialog. With singleButton it is a notice without a cancel button, for which
// callers pass an empty onConfirm; otherwise it is a question whose confirm button takes the error
// colour.
void accountInfoConfirm(const QString& title, const QString& message, std::function<void()> onConfirm,
                        bool singleButton = false) {
    platform_utils::DialogReactOptions dialog;
    dialog.title = title;
    dialog.message = message;
    dialog.withCancel = !singleButton;
    if (singleButton) dialog.confirmText = S::current().common_i_see();
    else dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = std::move(onConfirm);
    platform_utils::showDialogReact(std::move(dialog));
}

}  // namespace

AccountInfoPage::AccountInfoPage(QWidget* parent)
    : QWidget(parent), _presenter(std::make_unique<AccountInfoPresenterImpl>(this)) {
    setObjectName(QStringLiteral("AccountInfoPage"));
    const S& s = S::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    LazyLoadEmptyPage::Options lazy;
    lazy.title = s.account_info_title();
    _placeholder = new LazyLoadEmptyPage(lazy, this);
    outer->addWidget(_placeholder);

    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("AccountInfoBody"));
    QPointer<AccountInfoPage> self(this);
    account_page_kit::PageOptions options;
    options.title = s.account_info_title();
    options.closeIcon = true;
    options.padding = QMargins(16, 16, 16, 24);
    options.spacing = 0;
    options.actions.append(static_cast<QWidget*>(ZTAppBar::buildSimpleBarAction(
        [self] {
            if (self) self->confirmDeleteAccount();
        },
        ZTAppBar::SimpleBarActionOptions{std::nullopt, QString(), std::nullopt, s.cancel_account_title_simply(),
                                         std::nullopt, QString()})));
    _column = account_page_kit::buildPage(_body, options);
    // The column is the layout of the content widget inside the scroll area. Rows and the avatar
    // are made as children of that widget, not of the page.
    _content = _column->parentWidget();
    // Stays hidden until _rebuild finds both the page loaded and a user present.
    _body->hide();
    outer->addWidget(_body);
    initState();
    // Passing this as the context drops the timer if the page is destroyed within the 250 ms.
    QTimer::singleShot(250, this, [self] {
        if (self) self->finishLoading();
    });
}

AccountInfoPage::~AccountInfoPage() {
    dispose();
    // The avatar is stored and sent once the page has gone.
    _presenter->commitAvatar();
}

void AccountInfoPage::finishLoading() {
    // The timer and a direct call can both arrive here; the second one does nothing, so initWeChat
    // runs once.
    if (_loaded) return;
    _presenter->initWeChat();
    // Has to be set before _rebuild, which would otherwise keep showing the placeholder.
    _loaded = true;
    _rebuild();
}

std::optional<BaseState::EventMap> AccountInfoPage::initEventBus() {
    QPointer<AccountInfoPage> self(this);
    // Used for both account events. When the login has ended the page is popped instead of
    // rebuilt, as there is no user left to show.
    auto onChange = [self](const QVariant&) {
        if (!self) return;
        if (!accountManager().isLogin()) popRoute(self);
        else self->_rebuild();
    };
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler(onChange));
    map.emplace_back(EventNames::accountRefresh, handler(onChange));
    // Takes a list of exactly two values and ignores other arguments. The wechat object is checked
    // as well, because the event can come before finishLoading has set it up.
    map.emplace_back(EventNames::wechatAuthCallback, handler([self](const QVariant& argument) {
                         const QVariantList list = argument.toList();
                         if (self && self->_presenter->wechat() && list.size() == 2)
                             self->_presenter->wechat()->onWebAuthCallback(list[0].toString(), list[1].toString());
                     }));
    return map;
}

QList<AccountOptionRow*> AccountInfoPage::rows() const { return _rows; }
AccountOptionRow* AccountInfoPage::bindRow(int code) const { return _bindRows.value(code, nullptr); }

// Refills the whole column. Without a user, or before loading, it only swaps the placeholder in
// and leaves the old rows hidden in place.
void AccountInfoPage::_rebuild() {
    const auto& user = accountManager().user();
    const bool show = _loaded && user.has_value();
    _placeholder->setVisible(!show);
    _body->setVisible(show);
    if (!show) return;
    // Rows are made anew from the stored user; the avatar control keeps its state.
    _rows.clear();
    // Both collections are emptied before the widgets go, so that onAccountInfoChanged cannot
    // reach a row that is being deleted.
    _bindRows.clear();
    while (_column->count() > 0) {
        // takeAt hands over the layout item but not its widget, so each is released separately.
        // Spacings and stretches have no widget. The avatar merely leaves the layout, remains a
        // child of _content and is added again below.
        QLayoutItem* item = _column->takeAt(0);
        if (QWidget* widget = item->widget(); widget && widget != _avatar) {
            widget->hide();
            // deleteLater keeps a row alive until control is back in the event loop, in case the
            // rebuild was reached from that row's own tap. Hiding it first keeps it from showing
            // among the new rows meanwhile.
            widget->deleteLater();
        }
        delete item;
    }
    QPointer<AccountInfoPage> self(this);
    const S& s = S::current();
    // Made on the first full build only, so the stored address is read here once. If it is empty,
    // the widget's constructor already calls onChanged with a random picture; the presenter
    // therefore has to exist before it.
    if (!_avatar) {
        AccountInfoPresenterImpl* presenter = _presenter.get();
        AvatarChangeWidget::Options avatar;
        avatar.avatar = user->avatar;
        avatar.offerButtons = true;
        avatar.collapsible = true;
        avatar.confirmRandom = true;
        avatar.onChanged = [presenter](const QString& address) { presenter->setNewAvatar(address); };
        _avatar = new AvatarChangeWidget(std::move(avatar), _content);
    }
    _column->addWidget(_avatar, 0, Qt::AlignHCenter);
    _column->addSpacing(24);

    // Adds a row to the column and to _rows in the same order. The nickname row has to be the
    // first one added, because onAccountInfoChanged writes the nickname to _rows.front().
    auto addRow = [this](const QString& title, std::function<void()> onTap, bool top, bool bottom) {
        auto* row = new AccountOptionRow(title, std::move(onTap), _content);
        row->setRounded(top, bottom);
        _column->addWidget(row);
        _rows.append(row);
        return row;
    };
    auto* nickname = addRow(s.nickname(), [self] {
        if (self) self->editNickname();
    }, true, false);
    nickname->setObjectName(QStringLiteral("AccountNicknameRow"));
    nickname->setValue(_presenter->shownNickname());
    // An empty callback makes a tap do nothing; the hidden arrow and the plain cursor show that
    // the row is for reading only.
    auto* date = addRow(s.register_date(), {}, false, false);
    date->setArrow(false);
    date->setCursor(Qt::ArrowCursor);
    date->setValue(user->time ? date_utils::time2Date(*user->time) : QString());
    auto* account = addRow(s.register_new_account(), {}, false, true);
    account->setArrow(false);
    account->setCursor(Qt::ArrowCursor);
    account->setValue(user->getAccount());
    _column->addSpacing(16);

    const QList<AccountBind> binds = AccountInfoPresenterImpl::bindRows(*user);
    for (int i = 0; i < binds.size(); ++i) {
        const AccountBind bind = binds.at(i);
        // The code is copied into the callback, as bind lives only for this pass of the loop. With
        // three rows, the first has its top corners rounded and the third its bottom ones; a
        // single row gets both.
        auto* row = addRow(bind.title, [self, code = bind.code] {
            if (self) self->onBindClicked(code);
        }, i == 0, i == binds.size() - 1);
        row->setObjectName(QStringLiteral("AccountBindRow%1").arg(bind.code));
        row->setValue(bind.value.value_or(s.bind_not()));
        // New rows start idle, so a binding still in progress has to be marked again after each
        // rebuild.
        row->setBusy(_presenter->isBinding(bind.code));
        _bindRows.insert(bind.code, row);
    }
    _column->addSpacing(16);
    auto* records = addRow(s.login_record_manage(), [self] {
        if (self) LoginRecordManagePage::start(self);
    }, true, true);
    records->setObjectName(QStringLiteral("AccountRecordsRow"));
    _column->addSpacing(16);
    auto* logout = addRow(s.logout(), [self] {
        if (self) self->confirmLogout();
    }, true, true);
    logout->setObjectName(QStringLiteral("AccountLogoutRow"));
    logout->setArrow(false);
    logout->setTitleColor(base::theme().colorScheme.error);
    _column->addStretch(1);
}

// Updates the rows in place without making new widgets. _rows can be empty even when loaded, if no
// user was there at the last build.
void AccountInfoPage::onAccountInfoChanged() {
    if (!_loaded) return;
    for (auto it = _bindRows.cbegin(); it != _bindRows.cend(); ++it) it.value()->setBusy(_presenter->isBinding(it.key()));
    if (!_rows.isEmpty()) _rows.front()->setValue(_presenter->shownNickname());
}

void AccountInfoPage::showHasBindWXTips(const QString& message) {
    accountInfoConfirm(S::current().common_tips(), message, {}, true);
}

// Ignores the tap when there is no user or when this method's binding is still running, so a
// second request cannot start beside the first.
void AccountInfoPage::onBindClicked(int code) {
    const auto& user = accountManager().user();
    if (!user || _presenter->isBinding(code)) return;
    const S& s = S::current();
    QPointer<AccountInfoPage> self(this);
    auto unbind = [self, code] {
        if (self) self->_presenter->unBindAccount(code);
    };
    if (code == User::kPlatformEmail) {
        if (functions::textIsEmpty(user->email))
            gotoPage(this, new RegisterVerifyPage(RegisterVerifyPresenterImpl::kModeBindEmail));
        else accountInfoConfirm(s.unbind_email(), s.unbind_email_msg(), unbind);
    } else if (code == User::kPlatformWechat) {
        // Without a WeChat id the authorisation is started, and a hint is shown if it cannot
        // start; its result comes back through the wechatAuthCallback event. With an id, the user
        // is asked about unbinding.
        if (!user->weixinid) {
            if (!_presenter->wechat() || !_presenter->wechat()->startAuth(this))
                accountInfoConfirm(s.common_tips(), s.login_by_third_hint_for_pc(), {}, true);
        } else {
            accountInfoConfirm(s.common_tips(), s.unbind_weixin_msg(), unbind);
        }
    } else if (code == User::kPlatformPhone) {
        // This branch offers unbinding only. When canUnbindPhone refuses, a notice without a
        // callback takes the place of the question.
        if (!AccountInfoPresenterImpl::canUnbindPhone(*user))
            accountInfoConfirm(s.unbind_phone(), s.unbind_phone_not_other_bind(), {}, true);
        else accountInfoConfirm(s.unbind_phone(), s.unbind_phone_msg(), unbind);
    }
}

void AccountInfoPage::editNickname() {
    QPointer<AccountInfoPage> self(this);
    TextFieldAlertOptions options;
    options.title = S::current().nickname();
    options.initialText = _presenter->shownNickname();
    options.hint = S::current().nickname_input_hint();
    options.onConfirm = [self](const QString& text) {
        if (!self) return;
        // Held weakly, as the loading dialog may already be closed when onSetName returns.
        QPointer<OverlayRoute> loading = showLoadingDialog(self, {}, false);
        self->_presenter->onSetName(text);
        if (loading) loading->close();
    };
    openTextFieldAlertDialog(this, std::move(options));
}

void AccountInfoPage::confirmLogout() {
    // logout is static, so the callback needs no page and works even if this one has closed.
    accountInfoConfirm(S::current().logout(), S::current().logout_confirm_msg(), [] { AccountInfoPresenterImpl::logout(); });
}

// Confirming only opens the first deletion page; nothing is deleted here. The dialog is set up
// directly because it needs its own button text together with the error colour, which
// accountInfoConfirm does not combine.
void AccountInfoPage::confirmDeleteAccount() {
    QPointer<AccountInfoPage> self(this);
    platform_utils::DialogReactOptions dialog;
    dialog.title = S::current().cancel_account_title();
    dialog.message = S::current().cancel_account_hint();
    dialog.confirmText = S::current().cancel_account_view_risk();
    dialog.themeColor = base::theme().colorScheme.error;
    dialog.confirmCallback = [self] {
        if (self) gotoPage(self, new DeleteAccoutnStep1());
    };
    platform_utils::showDialogReact(std::move(dialog));
}
