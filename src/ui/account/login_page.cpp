/*
 * Builds the login page and joins it to its presenter. An account and a password are checked here
 * and then handed over; the buttons below start a WeChat login or show a hint. No login call
 * closes the page: it closes on an accountChange event, once the account manager reports a login.
 * The presenter's busy state is read back in onLoginBusyChanged. The constructor ends with
 * initState and the destructor calls dispose, while the location guess waits until the page is
 * first shown.
 */
#include "ui/account/login_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "account/account_manager.h"
#include "core/eventbus/event_names.h"
#include "core/theme/theme_helper.h"
#include "generated/l10n/s.h"
#include "ui/account/location_widget.h"
#include "ui/account/register_verify_page.h"
#include "ui/base/navigation.h"
#include "ui/widget/process_button.h"
#include "ui/widget/zt_activity_indicator.h"
#include "ui/widget/zt_widget_support.h"
#include "utils/platform_utils.h"
#include "utils/logger.h"

namespace {

// The sign-in mark of another platform, our own picture at 42 by 42.
QPixmap loginPageThirdIcon(int code) {
    // 7 and 5 have their own pictures and every other code falls to the last one, which is how 3
    // gets the Weibo mark.
    const QString name = code == 7   ? QStringLiteral("assets/icons/ic_login_weixin.svg")
                         : code == 5 ? QStringLiteral("assets/icons/ic_login_qq.svg")
                                     : QStringLiteral("assets/icons/ic_login_weibo.svg");
    return base::assetPicture(name, QSize(42, 42));
}

}  // namespace

LoginPage::LoginPage(QWidget* parent) : QWidget(parent), _presenter(std::make_unique<LoginPresenterImpl>(this)) {
    setObjectName(QStringLiteral("LoginPage"));
    const S& s = S::current();
    account_page_kit::PageOptions options;
    options.closeIcon = true;
    QVBoxLayout* column = account_page_kit::buildPage(this, options);
    QWidget* content = column->parentWidget();

    column->addWidget(account_page_kit::buildWelcome(content));
    _location = new LocationWidget(content);
    column->addWidget(_location);
    _account = account_page_kit::buildField(content, s.account(), s.login_phone_or_email());
    _account.edit->setObjectName(QStringLiteral("LoginAccountField"));
    _account.edit->setText(LoginPresenterImpl::rememberedAccount());
    column->addWidget(_account.decoration);
    _password = account_page_kit::buildField(content, s.common_password(), s.account_pwd_hint(), true, 20);
    _password.edit->setObjectName(QStringLiteral("LoginPasswordField"));
    column->addWidget(_password.decoration);
    connect(_account.edit, &QLineEdit::returnPressed, this, [this] { _password.edit->setFocus(); });
    connect(_password.edit, &QLineEdit::returnPressed, this, [this] { gotoLogin(); });

    // Becomes null when the page is destroyed, so a late press callback finds nothing to call.
    QPointer<LoginPage> self(this);
    _login = new ProcessButton(s.login_start(), [self] {
        if (self) self->gotoLogin();
    }, {}, content);
    _login->setObjectName(QStringLiteral("LoginStartButton"));
    column->addWidget(_login);

    auto* links = new QHBoxLayout();
    auto* forget = new QPushButton(s.login_forget_pwd(), content);
    forget->setObjectName(QStringLiteral("LoginForgetButton"));
    auto* signUp = new QPushButton(s.register_account(), content);
    signUp->setObjectName(QStringLiteral("LoginSignUpButton"));
    for (QPushButton* link : {forget, signUp}) {
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        base::followTheme(link, [link] {
            link->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 4px 8px; }"
                                               "QPushButton:focus { text-decoration: underline; }")
                                    .arg(base::theme().colorScheme.secondary.name()));
        });
    }
    connect(forget, &QPushButton::clicked, this, [this] {
        // The account typed so far is carried over, without surrounding spaces, so it need not be
        // typed again.
        gotoPage(this, new RegisterVerifyPage(RegisterVerifyPresenterImpl::kModeFindPwd, _account.edit->text().trimmed()));
    });
    connect(signUp, &QPushButton::clicked, this,
            [this] { gotoPage(this, new RegisterVerifyPage(RegisterVerifyPresenterImpl::kModeRegister)); });
    links->addStretch(1);
    links->addWidget(forget);
    links->addStretch(2);
    links->addWidget(signUp);
    links->addStretch(1);
    column->addLayout(links);
    column->addSpacing(24);
    column->addWidget(_buildThirdLoginItems(content));
    column->addStretch(1);
    setTabOrder(_account.edit, _password.edit);
    setTabOrder(_password.edit, _login);
    // Called once the fields exist, because the event handlers use the presenter and the page.
    // From this constructor's body, virtual calls also reach this class's initEventBus.
    initState();
}

LoginPage::~LoginPage() {
    logger::logd(QStringLiteral("LoginPage closed"));
    // Runs before the members are destroyed, so _presenter is still there while the page is being
    // taken off the event bus.
    dispose();
}

QWidget* LoginPage::_buildThirdLoginItems(QWidget* parent) {
    auto* footer = new QWidget(parent);
    footer->setObjectName(QStringLiteral("LoginThirdItems"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    auto* line = new QHBoxLayout();
    auto* left = new QFrame(footer);
    auto* right = new QFrame(footer);
    auto* label = new QLabel(S::current().login_by_third(), footer);
    for (QFrame* f : {left, right}) {
        // A frame of 60 by 1 that fills its own background is the whole line; its colour comes
        // from the Window role set in the theme callback below.
        f->setFixedSize(60, 1);
        f->setAutoFillBackground(true);
    }
    line->addStretch(1);
    line->addWidget(left, 0, Qt::AlignVCenter);
    line->addSpacing(8);
    line->addWidget(label);
    line->addSpacing(8);
    line->addWidget(right, 0, Qt::AlignVCenter);
    line->addStretch(1);
    column->addLayout(line);
    base::followTheme(footer, [left, right, label] {
        base::styleLabel(label, base::theme().bodySmall.size, 0, base::theme().hintColor);
        for (QFrame* f : {left, right}) {
            QPalette palette = f->palette();
            palette.setColor(QPalette::Window, base::theme().dividerColor);
            f->setPalette(palette);
        }
    });
    auto* buttons = new QHBoxLayout();
    // One stretch before the buttons and one after each spread them evenly: three buttons share
    // four equal gaps.
    buttons->addStretch(1);
    QPointer<LoginPage> self(this);
    for (int code : {7, 5, 3}) {
        auto* button = new QToolButton(footer);
        // The code is part of the object name, as in LoginThird7, and thirdButton finds the button
        // by that name. Change both together.
        button->setObjectName(QStringLiteral("LoginThird%1").arg(code));
        button->setIcon(QIcon(loginPageThirdIcon(code)));
        button->setIconSize(QSize(42, 42));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(code == 7 ? S::current().platform_wechat() : code == 5 ? QStringLiteral("QQ")
                                                                                  : S::current().platform_weibo());
        auto* spinner = new ZTActivityIndicator(QColor(), 10, button);
        spinner->setObjectName(QStringLiteral("LoginThirdBusy"));
        // Set by hand, as the button has no layout: 11 + 20 + 11 = 42, the icon's side. The
        // spinner stays hidden until onLoginBusyChanged shows it.
        spinner->setGeometry(11, 11, 20, 20);
        spinner->hide();
        connect(button, &QToolButton::clicked, this, [self, code] {
            if (!self) return;
            // _loginByWeiXin; QQ and Weibo only ever show the hint.
            if (code == 7 && self->_presenter->loginByWeiXin(self)) return;
            // Also reached for code 7 when loginByWeiXin returns false, so a WeChat login that
            // could not be started ends in the same hint.
            showThirdHint(self);
        });
        _third.append(button);
        buttons->addWidget(button);
        buttons->addStretch(1);
    }
    column->addLayout(buttons);
    column->addSpacing(16);
    return footer;
}

QToolButton* LoginPage::thirdButton(int code) const {
    for (QToolButton* button : _third)
        if (button->objectName() == QStringLiteral("LoginThird%1").arg(code)) return button;
    // A code without a button gives null, which callers must check.
    return nullptr;
}

void LoginPage::showThirdHint(QWidget* context) {
    (void)context;
    platform_utils::DialogReactOptions options;
    options.title = S::current().common_tips();
    options.message = S::current().login_by_third_hint_for_pc();
    options.confirmText = S::current().common_i_see();
    options.withCancel = false;
    platform_utils::showDialogReact(std::move(options));
}

std::optional<BaseState::EventMap> LoginPage::initEventBus() {
    QPointer<LoginPage> self(this);
    EventMap map;
    map.emplace_back(EventNames::accountChange, handler([self](const QVariant&) {
                         // The event also arrives for changes that are not a login, so the page
                         // closes only when a user is logged in.
                         if (self && accountManager().isLogin()) popRoute(self);
                     }));
    map.emplace_back(EventNames::wechatAuthCallback, handler([self](const QVariant& argument) {
                         const QVariantList list = argument.toList();
                         // Both strings are read by index, so a list of any other length is
                         // ignored.
                         if (self && list.size() == 2)
                             self->_presenter->wechat().onWebAuthCallback(list[0].toString(), list[1].toString());
                     }));
    return map;
}

void LoginPage::gotoLogin() {
    // Both fields are checked before returning, so two mistakes show at once. With both wrong, the
    // focus goes to the account, the first to correct.
    const auto accountError = LoginPresenterImpl::validateAccount(_account.edit->text());
    const auto passwordError = LoginPresenterImpl::validatePassword(_password.edit->text());
    // The results are passed on even when there is no error, so each field is updated on every
    // attempt.
    _account.setError(accountError);
    _password.setError(passwordError);
    if (accountError) _account.edit->setFocus();
    else if (passwordError) _password.edit->setFocus();
    if (accountError || passwordError) return;
    _presenter->gotoLogin(_account.edit->text(), _password.edit->text());
}

void LoginPage::onLoginBusyChanged() {
    // The password login and the WeChat login have separate busy keys, so one can spin without the
    // other. The WeChat key is the button's code, 7.
    _login->setLoading(_presenter->isBusy(LoginPresenterImpl::kBusyPassword));
    if (QToolButton* wechat = thirdButton(7))
        if (auto* spinner = wechat->findChild<ZTActivityIndicator*>()) spinner->setVisible(_presenter->isBusy(7));
}

// A static call: it refreshes every living tile, not only the one on this page.
void LoginPage::onLocationChanged() { LocationWidget::refreshAll(); }

void LoginPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown many times, for example after being hidden, but the guess and the first
    // focus happen once. Later shows leave the user's focus alone.
    if (_guessed) return;
    _guessed = true;
    QPointer<LoginPage> self(this);
    // A zero timer puts the guess off until control is back in the event loop, so the show event
    // finishes first. The page may be gone by then, hence the guard.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_presenter->guessLocation();
    });
    // A remembered account was filled in by the constructor, so typing can start at the password;
    // otherwise it starts at the account.
    if (_account.edit->text().isEmpty()) _account.edit->setFocus();
    else _password.edit->setFocus();
}
