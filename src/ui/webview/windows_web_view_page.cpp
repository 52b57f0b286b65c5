/*
 * Shows one address in an embedded browser and closes itself once a sign-in has come back with its
 * values. The first show event schedules a check for the engine; its outcome sets _enabled, and
 * with an engine present a controller is made, wired and loaded. compositeView() picks the body
 * from _enabled and _controller, and buildAppBar() fits the bar to _loading and _version, so state
 * is changed first and these two are called after it. Address changes run through the return page
 * check, which sends the event and pops the route.
 */
#include "ui/webview/windows_web_view_page.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/network/host_policy.h"
#include "account/wechat_auth_helper.h"
#include "core/platform/delays.h"
#include "ui/base/navigation.h"
#include "ui/base/simple_page_bar.h"
#include "ui/webview/web_engine.h"
#include "ui/webview/web_page_parts.h"
#include "utils/dialog_host.h"
#include "utils/logger.h"

namespace {

// The request is taken by value because the coroutine still needs it after the caller has
// returned. Without a dialog host `done` gets Dismissed before this returns, so a caller waiting
// for an outcome is answered on that path too. `done` may be empty.
QCoro::Task<> showWebPageDialog(ConfirmDialogRequest request, std::function<void(DialogOutcome)> done) {
    DialogHost* host = DialogHost::current();
    if (!host) {
        if (done) done(DialogOutcome::Dismissed);
        co_return;
    }
    const DialogOutcome outcome = co_await host->showConfirmDialog(std::move(request));
    if (done) done(outcome);
}

QWidget* webPageCentred(QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

}  // namespace

// _enabled is still empty here, so the body starts as the busy indicator; the engine is first
// asked after the page is shown.
WindowsWebViewPage::WindowsWebViewPage(QString url, QString title, int kind, QWidget* parent)
    : QWidget(parent), _url(std::move(url)), _title(std::move(title)), _kind(kind) {
    setObjectName(QStringLiteral("WindowsWebViewPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new SimplePageBar(this);
    column->addWidget(_bar);
    auto* host = new QWidget(this);
    _body = new QStackedLayout(host);
    column->addWidget(host, 1);
    buildAppBar();
    compositeView();
}

WebController* WindowsWebViewPage::controller() const { return _controller; }

// The connected lambdas write members of this class, and those are gone before the base
// destructors run, so the connections are cut here first.
WindowsWebViewPage::~WindowsWebViewPage() {
    // No event reaches a closed page.
    if (_controller) disconnect(_controller, nullptr, this, nullptr);
}

// A title reported by the page wins from then on, even an empty one, because the optional then
// holds a value.
QString WindowsWebViewPage::shownTitle() const { return _pageTitle.value_or(_title); }

QWidget* WindowsWebViewPage::body() const { return _body->currentWidget(); }

// A widget gets a show event every time it is shown again; _started lets only the first one
// schedule the check.
void WindowsWebViewPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_started) return;
    _started = true;
    QPointer<WindowsWebViewPage> self(this);
    Delays::current().after(0, this, [self] {
        if (self) self->_checkWebViewEnabled();
    });
}

// An empty version string means there is no engine. _enabled is set before the body is chosen, so
// the busy indicator gives way to the disabled panel or to "Initializing" before a controller is
// asked for.
void WindowsWebViewPage::_checkWebViewEnabled() {
    _version = WebEngine::current().runtimeVersion();
    _enabled = !_version.isEmpty();
    buildAppBar();
    compositeView();
    if (*_enabled) initPlatformState();
}

// The signals and the permission handler are attached before load(), so the first address, title
// and loading changes are not missed. The closing compositeView() call swaps the browser view in.
void WindowsWebViewPage::initPlatformState() {
    WebEngine::Failure failure;
    WebController* controller = WebEngine::current().createController(this, &failure);
    if (!controller) {
        _showError(failure.code, failure.message);
        return;
    }
    _controller = controller;
    applyWebRules(controller, this);
    connect(controller, &WebController::urlChanged, this, [this](const QUrl& url) {
        _latestUrl = url.toString();
        // Last in the handler, because a match pops this page.
        _checkWeChatAuth(url);
    });
    connect(controller, &WebController::titleChanged, this, [this](const QString& title) {
        _pageTitle = title;
        _bar->setTitle(shownTitle());
    });
    connect(controller, &WebController::loadingChanged, this, [this](bool loading) {
        _loading = loading;
        buildAppBar();
    });
    connect(controller, &WebController::fullScreenRequested, this, [this](bool on) {
        logger::logd(QStringLiteral("Contains fullscreen element: ") + (on ? QStringLiteral("true") : QStringLiteral("false")));
        if (QWidget* top = window()) on ? top->showFullScreen() : top->showNormal();
    });
    // The decision travels as an int through _onPermissionRequested(), whose declaration does
    // without the engine's enum, and is cast back here to the same value.
    controller->setPermissionHandler(
        [this](const QUrl& origin, const QString& kind, std::function<void(WebPermissionDecision)> reply) {
            _onPermissionRequested(origin, kind, [reply](int decision) {
                reply(static_cast<WebPermissionDecision>(decision));
            });
        });
    controller->setBackgroundColor(Qt::transparent);
    controller->denyPopups();
    controller->load(QUrl(_url));
    compositeView();
}

// The tests go from least to most known: no check yet, no engine, no controller yet, browser
// ready. The second test may dereference _enabled only because the first has ruled out an empty
// one.
void WindowsWebViewPage::compositeView() {
    QWidget* next = nullptr;
    if (!_enabled) {
        next = webPageCentred(makeWebBusyIndicator(nullptr), this);
    } else if (!*_enabled) {
        next = new WebViewDisabledPanel(this);
    } else if (!_controller) {
        auto* box = new QWidget(this);
        auto* column = new QVBoxLayout(box);
        column->addStretch(1);
        auto* text = new QLabel(QStringLiteral("Initializing"), box);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addWidget(makeWebBusyIndicator(box), 0, Qt::AlignHCenter);
        column->addStretch(1);
        next = box;
    } else {
        next = _controller->view();
    }
    // The placeholders are new widgets on each call, so this matches only when the browser view is
    // already showing.
    if (_body->currentWidget() == next) return;
    QWidget* old = _body->currentWidget();
    _body->addWidget(next);
    _body->setCurrentWidget(next);
    // The replaced placeholder is thrown away, but the controller's own view is not deleted here.
    // Removal comes after the new widget is current, so the body is not left blank in between.
    if (old && (!_controller || old != _controller->view())) {
        _body->removeWidget(old);
        old->deleteLater();
    }
}

// Can be called after any state change: a part is added only while it is missing, so repeated
// calls do not stack up buttons or indicators.
void WindowsWebViewPage::buildAppBar() {
    if (!_bar->leading()) _bar->setLeading(QStringLiteral("×"), QStringLiteral("Close"), [this] { popRoute(this); });
    _bar->setTitle(shownTitle());
    if (_loading && !_loadingIndicator) {
        _loadingIndicator = makeWebBusyIndicator(_bar);
        _bar->addAction(_loadingIndicator);
    } else if (!_loading && _loadingIndicator) {
        delete _loadingIndicator;
        // This is a plain pointer; left set, it would keep the next load from getting an
        // indicator.
        _loadingIndicator = nullptr;
    }
    if (!_version.isEmpty() && !_infoButton) {
        _infoButton = SimplePageBar::barButton(QStringLiteral("ⓘ"), QStringLiteral("WebView version"), [this] {
            if (_controller) _controller->openDevTools();
            ConfirmDialogRequest request;
            request.message = QStringLiteral("WebView version ") + _version;
            request.withCancel = false;
            // Dropping the task does not cancel it; the dialog carries on by itself.
            static_cast<void>(showWebPageDialog(std::move(request), {}));
        });
        _bar->addAction(_infoButton);
    }
}

void WindowsWebViewPage::_onPermissionRequested(const QUrl&, const QString& kind, std::function<void(int)> reply) {
    ConfirmDialogRequest request;
    request.title = QStringLiteral("WebView permission requested");
    request.message = QStringLiteral("WebView has requested permission '") + kind + QLatin1Char('\'');
    request.cancelText = QStringLiteral("Deny");
    request.confirmText = QStringLiteral("Allow");
    static_cast<void>(showWebPageDialog(std::move(request), [reply](DialogOutcome outcome) {
        // Only an explicit choice becomes Allow or Deny. With no dialog host, for example, the
        // outcome is Dismissed and the reply is NoDecision.
        const WebPermissionDecision decision = outcome == DialogOutcome::Confirmed   ? WebPermissionDecision::Allow
                                               : outcome == DialogOutcome::Cancelled ? WebPermissionDecision::Deny
                                                                                     : WebPermissionDecision::NoDecision;
        reply(static_cast<int>(decision));
    }));
}

void WindowsWebViewPage::_showError(const QString& code, const QString& message) {
    ConfirmDialogRequest request;
    request.title = QStringLiteral("Error");
    request.message = QStringLiteral("Code: ") + code + QStringLiteral("\nMessage: ") + message;
    request.confirmText = QStringLiteral("Continue");
    request.withCancel = false;
    static_cast<void>(showWebPageDialog(std::move(request), {}));
}

bool WindowsWebViewPage::isWeChatReturnPage(const QUrl& url) {
    // The configured page, over https; over http only where the page is a
    // local server standing in (the only http host the settings accept).
    const QUrl expected(WeChatAuthHelper::returnPageUrl());
    const QString scheme = expected.scheme().toLower() == QLatin1String("http") &&
                                   HostPolicy::isLoopbackHost(expected.host())
                               ? QStringLiteral("http")
                               : QStringLiteral("https");
    // The port must match as written: an address that spells out 443 gives 443, one that leaves it
    // out gives -1, and the two differ. The query is not compared, since it carries the sign-in's
    // values.
    return url.isValid() && url.scheme().compare(scheme, Qt::CaseInsensitive) == 0 &&
           url.host().compare(expected.host(), Qt::CaseInsensitive) == 0 && url.port() == expected.port() &&
           url.userInfo().isEmpty() && url.path() == expected.path();
}

// An address without a code or without a state returns false and leaves the page open, so a later
// address can still complete the sign-in.
bool WindowsWebViewPage::_checkWeChatAuth(const QUrl& url) {
    if (_closing || !isWeChatReturnPage(url)) return false;
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (code.isEmpty() || state.isEmpty()) return false;
    // Set before the event goes out, so another address change while the page is closing cannot
    // send it twice.
    _closing = true;
    // The log names the step only and leaves out the code and the state.
    logger::logd(QStringLiteral("Web page: sign-in return reached"));
    // Listeners get the code first and the state second, and the event is sent before the route is
    // popped.
    EventBus::instance().sendEvent(EventNames::wechatAuthCallback, QStringList{code, state});
    popRoute(this);
    return true;
}
